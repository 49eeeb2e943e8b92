// printf-style formatting into an owned string: a small stack buffer for the usual short
// line, then heap buffers of doubling size, up to a fixed ceiling beyond which text is cut.
#include <cstdio>
#include <memory>

#include "overlay/Overlay.h"

std::string FormatWithAttempts(const FormatStep& step)
{
    char first[FormatFirstBufferSize];
    const int needed = step(first, sizeof first);
    if (needed < 0)
        return std::string();
    if (std::size_t(needed) < sizeof first)
        return std::string(first, std::size_t(needed));

    // Each heap buffer holds `limit` characters and the terminating zero. The loop ends when
    // the text fits or the limit has reached the ceiling; what does not fit then is cut.
    for (std::size_t limit = FormatFirstHeapLimit;; limit *= 2) {
        std::unique_ptr<char[]> buffer(new char[limit + 1]);
        const int length = step(buffer.get(), limit + 1);
        if (length < 0)
            return std::string();
        if (std::size_t(length) <= limit || limit >= FormatLimitCap) {
            const std::size_t kept = std::size_t(length) <= limit ? std::size_t(length) : limit;
            return std::string(buffer.get(), kept);
        }
    }
}

std::string FormatText(const char* format, va_list args)
{
    if (!format)
        return std::string();
    // Every attempt formats from its own copy, so the caller's list is never consumed.
    return FormatWithAttempts([&](char* buffer, std::size_t size) {
        va_list copy;
        va_copy(copy, args);
        const int length = std::vsnprintf(buffer, size, format, copy);
        va_end(copy);
        return length;
    });
}

std::string FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    return text;
}

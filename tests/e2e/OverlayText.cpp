// Glyph templates from the platform layer's font lists, and cell-by-cell reading of text
// lines in screenshots.
#include "tests/e2e/OverlayText.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Platform.h"
#include "tests/support/GlTestContext.h"

namespace {

// Both ends count, which gives 95 templates. The position code - FirstCode ties the order sent by
// the child to the glyph table, so 'A' (65) is entry 33.
constexpr int FirstCode = 32;
constexpr int LastCode = 126;
constexpr int CanvasWidth = 64;
constexpr int CanvasHeight = 64;
// With the baseline on row 40 of 64, a glyph has 40 rows above it and 24 from it downwards.
constexpr int PenX = 8;
constexpr int PenBaseline = 40;

// A write to a pipe may take only part of the data, so the loop goes on from where the last one
// stopped until nothing is left.
bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= size_t(n);
    }
    return true;
}

// Runs in the child: the font lists in a hidden window, each glyph drawn alone and read back.
int RenderTemplates(int fd)
{
    GlTestContext gl(CanvasWidth, CanvasHeight);
    if (!gl.Ok())
        return 2;
    const GLuint base = glGenLists(256);
    TEXTMETRIC metrics{};
    if (!UseFontBitmaps(gl.dc, 0, 256, base) || !GetTextMetrics(gl.dc, &metrics))
        return 3;
    // The parent unpacks these four ints in this same order before it can tell how large a cell
    // is, so they go ahead of the glyphs.
    const int header[4] = {metrics.tmHeight, metrics.tmAscent, metrics.tmDescent,
                           metrics.tmAveCharWidth};
    // A height of at most 40 keeps the cell's top row from going negative, and an advance of at
    // most 56 keeps its right edge on the canvas.
    if (metrics.tmHeight <= 0 || metrics.tmHeight > PenBaseline || metrics.tmAveCharWidth <= 0 ||
        PenX + metrics.tmAveCharWidth > CanvasWidth)
        return 4;
    if (!WriteAll(fd, header, sizeof header))
        return 5;

    glViewport(0, 0, CanvasWidth, CanvasHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit is one pixel and y counts downwards, so the pen position below is given in rows
    // from the top.
    glOrtho(0, CanvasWidth, CanvasHeight, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 1);
    // The buffers are not swapped here, so the glyph has to be read from the back buffer it was
    // drawn into.
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<std::uint8_t> pixels(CanvasWidth * CanvasHeight * 3);
    const int top = PenBaseline - metrics.tmAscent;
    for (int code = FirstCode; code <= LastCode; ++code) {
        glClear(GL_COLOR_BUFFER_BIT);
        // The raster position takes over the colour current when it is set, so the colour must
        // come first.
        glColor3f(1, 1, 1);
        glRasterPos2i(PenX, PenBaseline);
        glCallList(base + GLuint(code));
        glFinish();
        glReadPixels(0, 0, CanvasWidth, CanvasHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        std::vector<std::uint8_t> cell(size_t(metrics.tmAveCharWidth * metrics.tmHeight));
        for (int row = 0; row < metrics.tmHeight; ++row)
            for (int col = 0; col < metrics.tmAveCharWidth; ++col) {
                // With an ascent of 13, for example, top is 27 and the cell's first row is GL row
                // 36.
                const int glRow = CanvasHeight - 1 - (top + row);  // GL rows count upwards
                const std::uint8_t* p = &pixels[(size_t(glRow) * CanvasWidth + PenX + col) * 3];
                cell[size_t(row * metrics.tmAveCharWidth + col)] = p[0] > 127 ? 1 : 0;
            }
        if (!WriteAll(fd, cell.data(), cell.size()))
            return 6;
    }
    glDeleteLists(base, 256);
    return 0;
}

bool IsInk(Rgb p, Ink ink)
{
    if (ink == Ink::White)
        return p.r >= 250 && p.g >= 250 && p.b >= 250;
    return p.r <= 60 && p.g <= 60 && p.b <= 60;
}

// Best glyph for the cell whose top-left pixel is (x, top); '\0' when the cell lies outside.
char ReadCell(const Picture& picture, const OverlayFont& font, int x, int top, Ink ink, long* cost,
              bool* empty)
{
    const int w = font.advance, h = font.height;
    // Only a cell that lies wholly inside is read. The '\0' tells ReadLineFrom to stop, and cost
    // and empty are then left unset.
    if (x < 0 || top < 0 || x + w > picture.width || top + h > picture.height)
        return '\0';
    std::vector<std::uint8_t> seen(size_t(w * h));
    int inked = 0;
    for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
            const bool on = IsInk(picture.At(x + col, top + row), ink);
            seen[size_t(row * w + col)] = on ? 1 : 0;
            inked += on ? 1 : 0;
        }
    *empty = inked == 0;
    // A cell without ink is a space at no cost, with no need to compare it with the glyphs.
    if (inked == 0) {
        *cost = 0;
        return ' ';
    }
    long best = -1;
    char bestChar = '?';
    for (int code = FirstCode; code <= LastCode; ++code) {
        const std::vector<std::uint8_t>& glyph = font.glyphs[size_t(code - FirstCode)];
        long differ = 0;
        for (size_t i = 0; i < seen.size(); ++i)
            differ += seen[i] != glyph[i] ? 1 : 0;
        // The strict comparison leaves a tie with the lower code.
        if (best < 0 || differ < best) {
            best = differ;
            bestChar = char(code);
        }
    }
    *cost = best;
    return bestChar;
}

ReadText ReadLineFrom(const Picture& picture, const OverlayFont& font, int x0, int baseline,
                      Ink ink)
{
    ReadText result;
    result.x = x0;
    result.baseline = baseline;
    const int top = baseline - font.ascent;
    int emptyRun = 0;
    for (int x = x0;; x += font.advance) {
        long cost = 0;
        bool empty = false;
        const char ch = ReadCell(picture, font, x, top, ink, &cost, &empty);
        if (ch == '\0')
            break;
        result.text += ch;
        result.mismatches += cost;
        // Any inked cell starts the count again, so up to five blanks in a row stay inside the
        // text.
        emptyRun = empty ? emptyRun + 1 : 0;
        if (emptyRun >= 6)  // the overlay never leaves this many blanks inside a line
            break;
    }
    while (!result.text.empty() && result.text.back() == ' ')
        result.text.pop_back();
    return result;
}

}  // namespace

bool LoadOverlayFont(const std::string& displayName, OverlayFont* font, std::string* error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "pipe failed";
        return false;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The child only writes and the parent only reads, so each closes the end it does not use.
        close(fds[0]);
        setenv("DISPLAY", displayName.c_str(), 1);
        const int status = RenderTemplates(fds[1]);
        close(fds[1]);
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // process.
        _exit(status);
    }
    // While the parent held a write end open, read would never report the end of the data.
    close(fds[1]);
    std::string bytes;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(60))
            break;
        // The short wait brings the loop back to its 60-second limit even when the child sends
        // nothing.
        if (poll(&p, 1, 200) <= 0)
            continue;
        char buffer[4096];
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        bytes.append(buffer, size_t(got));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // The message carries the raw wait status, not the exit code: on Linux a return of 3 from
    // RenderTemplates shows as 768.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || bytes.size() < 4 * sizeof(int)) {
        *error = "the font template process failed with status " + std::to_string(status);
        return false;
    }
    int header[4];
    std::memcpy(header, bytes.data(), sizeof header);
    font->height = header[0];
    font->ascent = header[1];
    font->descent = header[2];
    font->advance = header[3];
    const size_t cell = size_t(font->height * font->advance);
    const size_t count = LastCode - FirstCode + 1;
    // A 9 x 15 font, for example, has 135 bytes a cell, so 16 + 95 * 135 = 12841 bytes must have
    // come.
    if (bytes.size() != sizeof header + count * cell) {
        *error = "the font template process sent " + std::to_string(bytes.size()) + " bytes";
        return false;
    }
    font->glyphs.assign(count, std::vector<std::uint8_t>(cell));
    for (size_t i = 0; i < count; ++i)
        std::memcpy(font->glyphs[i].data(), bytes.data() + sizeof header + i * cell, cell);
    return true;
}

ReadText ReadLineAt(const Picture& picture, const OverlayFont& font, int x0, int baseline, int dx,
                    int dy, Ink ink)
{
    ReadText best;
    // An untouched result has 0 mismatches, which no candidate could beat, so the first one is
    // taken whatever its cost.
    bool any = false;
    for (int y = baseline - dy; y <= baseline + dy; ++y)
        for (int x = x0 - dx; x <= x0 + dx; ++x) {
            ReadText candidate = ReadLineFrom(picture, font, x, y, ink);
            // The right place explains the ink with the fewest mismatching pixels; among
            // equally good places the one that reads more glyphs wins.
            if (!any || candidate.mismatches < best.mismatches ||
                (candidate.mismatches == best.mismatches &&
                 candidate.text.size() > best.text.size())) {
                best = candidate;
                any = true;
            }
        }
    return best;
}

std::vector<std::string> ReadOverlay(const Picture& picture, const OverlayFont& font, int count)
{
    std::vector<std::string> lines;
    // The overlay's pixel projection maps ClientHeight - 1 units onto ClientHeight rows.
    const double scale = picture.height > 1 ? double(picture.height) / (picture.height - 1) : 1.0;
    for (int line = 1; line <= count; ++line) {
        const int guess = int(std::lround(line * font.height * scale));
        lines.push_back(ReadLineAt(picture, font, 0, guess, 0, 2, Ink::White).text);
    }
    return lines;
}

// In a picture 360 rows high this tries baselines 352 to 356 and left edges 4 to 6, 15 places in
// all.
std::string ReadFrameRateLine(const Picture& picture, const OverlayFont& font)
{
    return ReadLineAt(picture, font, 5, picture.height - 6, 1, 2, Ink::White).text;
}

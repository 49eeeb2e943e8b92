// Back-buffer read-back and the screenshot file: the image library encodes the PNG in memory,
// and the bytes reach the disk through a temporary file in the target's folder that is renamed
// over the target only once every write, the sync and the close have succeeded.
#include "app/Screenshot.h"

#include "files/DataFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <GL/gl.h>
#include <IL/il.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FramePixels ReadBackBuffer(int width, int height)
{
    FramePixels pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgb.resize(std::size_t(width) * std::size_t(height) * 3);

    GLint readBuffer = GL_BACK;
    GLint packAlignment = 4;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glReadBuffer(GLenum(readBuffer));
    return pixels;
}

bool EncodePng(const FramePixels& pixels, std::vector<unsigned char>* bytes)
{
    bytes->clear();
    if (pixels.width <= 0 || pixels.height <= 0 ||
        pixels.rgb.size() != std::size_t(pixels.width) * std::size_t(pixels.height) * 3)
        return false;
    // Room for the worst case: every row stored uncompressed with its filter byte, deflate's
    // block headers, libpng's chunk framing and the file's fixed chunks.
    const std::size_t raw = std::size_t(pixels.height) * (std::size_t(pixels.width) * 3 + 1);
    const std::size_t room = raw + raw / 64 + 4096;
    if (room > std::size_t(0xFFFFFFFFu))
        return false;
    while (ilGetError() != IL_NO_ERROR) {
    }
    ILuint image = 0;
    ilGenImages(1, &image);
    ilBindImage(image);
    // The image library's default origin is the lower left, as OpenGL's rows come; it turns
    // the rows over when it encodes, and the file's first row is the top.
    bool ok = ilTexImage(ILuint(pixels.width), ILuint(pixels.height), 1, 3, IL_RGB,
                         IL_UNSIGNED_BYTE, const_cast<std::uint8_t*>(pixels.rgb.data())) == IL_TRUE;
    if (ok) {
        bytes->resize(room);
        const ILuint size = ilSaveL(IL_PNG, bytes->data(), ILuint(room));
        // A lump too small still reports the bytes it took; only the error state tells.
        ok = size > 0 && size <= room && ilGetError() == IL_NO_ERROR;
        bytes->resize(ok ? size : 0);
    }
    ilBindImage(0);
    ilDeleteImages(1, &image);
    return ok;
}

namespace {

std::string Reason(int error) { return std::strerror(error); }

// Writes all of `size` bytes, going on after interruptions; false with errno set otherwise.
bool WriteAll(int fd, const unsigned char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t wrote = write(fd, data, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = EIO;
            return false;
        }
        data += wrote;
        size -= std::size_t(wrote);
    }
    return true;
}

}  // namespace

bool WriteFileReplacing(const std::string& path, const std::vector<unsigned char>& bytes,
                        std::string* error)
{
    if (path.empty() || path.find('\0') != std::string::npos) {
        *error = "no usable file name";
        return false;
    }
    // The target is looked at, never opened: a FIFO would block the open, a device would take
    // the bytes. A symbolic link is followed, so the file it names is the one replaced.
    std::string target = path;
    struct stat info;
    if (lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr);
        if (resolved) {
            target = resolved;
            std::free(resolved);
        } else if (errno != ENOENT) {
            *error = Reason(errno);
            return false;
        }
    }
    if (stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            *error = NotRegularFile(info.st_mode);
            return false;
        }
    } else if (errno != ENOENT) {
        *error = Reason(errno);
        return false;
    }

    const std::size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string temporary =
        (slash == std::string::npos ? std::string() : folder) + ".furdemo-XXXXXX";
    const int fd = mkostemp(&temporary[0], O_CLOEXEC);
    if (fd < 0) {
        *error = Reason(errno);
        return false;
    }
    // mkostemp makes the file for its owner only; the screenshot gets what a new file gets.
    const mode_t mask = umask(0);
    umask(mask);
    bool ok =
        fchmod(fd, 0666 & ~mask) == 0 && WriteAll(fd, bytes.data(), bytes.size()) && fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        *error = Reason(saved);
    }
    return ok;
}

bool WritePng(const std::string& path, const FramePixels& pixels, std::string* error)
{
    std::vector<unsigned char> bytes;
    if (!EncodePng(pixels, &bytes)) {
        *error = "the picture could not be encoded as PNG";
        return false;
    }
    return WriteFileReplacing(path, bytes, error);
}

/*
 * Reads a file whole into memory under a size limit, refusing whatever is not a regular file. The
 * path is checked before opening, and the opened descriptor is checked again, since the path may
 * lead elsewhere by then. Both the reported size and the bytes actually read are held to the
 * limit. A fault leaves the text empty, and the descriptor is closed whether or not the read
 * succeeded.
 */
#include "engine/input_file.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

std::optional<std::string> notRegular(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "a named pipe, not a file";
    if (!S_ISREG(st.st_mode)) return "a device or socket, not a file";
    return std::nullopt;
}

std::string withError(const char* what, int error) {
    return std::string(what) + " (" + std::strerror(error) + ")";
}

} // namespace

std::optional<InputFileFault> readInputFile(const std::filesystem::path& file, std::size_t limit,
                                            std::string_view what, std::string& text) {
    text.clear();
    const std::string tooLarge = "larger than " + std::to_string(limit >> 20) + " MB, so not " +
                                 (what.empty() ? "one" : "a " + std::string(what));
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        // Saved first, as building the message may change errno. Only ENOENT here marks the file
        // as missing.
        const int e = errno;
        return InputFileFault{withError("cannot be opened", e), e == ENOENT};
    }
    if (auto kind = notRegular(st)) return InputFileFault{*kind};
    // Not blocking, should a named pipe take the file's place in between.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return InputFileFault{withError("cannot be opened", errno)};
    std::optional<std::string> reason =
        ::fstat(fd, &st) != 0 ? withError("cannot be read", errno) : notRegular(st);
    // Rejects early, before reading anything; a file of exactly limit bytes still passes.
    if (!reason && static_cast<std::uintmax_t>(st.st_size) > limit) reason = tooLarge;
    char buffer[16384];
    while (!reason) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = withError("cannot be read", errno);
        } else if (n == 0) {
            break;
        } else {
            text.append(buffer, static_cast<std::size_t>(n));
            // It grows as it is read.
            if (text.size() > limit) reason = tooLarge;
        }
    }
    ::close(fd);
    if (!reason) return std::nullopt;
    text.clear();
    return InputFileFault{*reason};
}

} // namespace engine

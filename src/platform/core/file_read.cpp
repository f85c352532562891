/*
 * Reads a whole file into a string under a byte limit. Both public functions hand over to
 * ReadBounded, which opens the file, checks its kind and reported size, then collects chunks in a
 * local string until end of file. Failures leave through Fail, which sets the error text and
 * returns false in one step.
 */
#include "platform/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace tess {

namespace {

// Closes the descriptor on every way out.
class FileHandle {
public:
    // Takes over the descriptor; a negative one from a failed open is accepted, and the destructor
    // then skips the close.
    explicit FileHandle(int fd) : fd_(fd) {}
    // A copy would close the same descriptor a second time, perhaps after the system had reused
    // its number.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

bool Fail(std::string& error, std::string why) {
    error = std::move(why);
    return false;
}

// Reads errno, so it has to run straight after the failed system call, before another call can
// overwrite it.
bool FailWithSystemReason(std::string& error) {
    return Fail(error, "cannot be read: " + std::generic_category().message(errno));
}

bool ReadBounded(const std::filesystem::path& path, std::size_t limit, bool regularOnly,
                 std::string& text, std::string& error) {
    // Opening a pipe nobody writes to would otherwise wait forever; regular files read the
    // same either way.
    const int flags = O_RDONLY | O_CLOEXEC | (regularOnly ? O_NONBLOCK : 0);
    const FileHandle file(::open(path.c_str(), flags));
    if (file.Get() < 0) return FailWithSystemReason(error);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) return FailWithSystemReason(error);
    // Tested before the regular-file check so that a folder gets its own message in both modes.
    if (S_ISDIR(info.st_mode)) return Fail(error, "is a folder, not a file");
    if (regularOnly && !S_ISREG(info.st_mode)) return Fail(error, "is not a regular file");
    const std::string tooLarge = "file is larger than " + std::to_string(limit) + " bytes";
    // The size a regular file reports saves reading it; devices and pipes report none, so
    // the bound is also kept while reading.
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > limit)
        return Fail(error, tooLarge);
    std::string read;
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        const ::ssize_t got = ::read(file.Get(), chunk.data(), chunk.size());
        if (got < 0) {
            // A signal arrived before any data was read; nothing is lost, so the read is tried
            // again.
            if (errno == EINTR) continue;
            return FailWithSystemReason(error);
        }
        if (got == 0) break;
        // Checked before appending, so the collected text never exceeds the limit. With a limit of
        // 10, a file of exactly 10 bytes passes and an eleventh byte is refused.
        if (read.size() + static_cast<std::size_t>(got) > limit) return Fail(error, tooLarge);
        read.append(chunk.data(), static_cast<std::size_t>(got));
    }
    text = std::move(read);
    return true;
}

}  // namespace

bool ReadFileBounded(const std::filesystem::path& path, std::size_t limit, std::string& text,
                     std::string& error) {
    return ReadBounded(path, limit, false, text, error);
}

bool ReadRegularFileBounded(const std::filesystem::path& path, std::size_t limit, std::string& text,
                            std::string& error) {
    return ReadBounded(path, limit, true, text, error);
}

}  // namespace tess

#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace tess::test {

// A fresh folder under the system's temp folder, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tess_prefs_XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Makes a file or folder read-only for this process while it lives: its write permission
// bits are cleared, and where that does not stop the process (root) the file system's
// immutable flag is set. Ok() is false where neither can be done.
class ReadOnly {
public:
    explicit ReadOnly(std::filesystem::path path) : path_(std::move(path)) {
        struct stat info {};
        if (::stat(path_.c_str(), &info) != 0) return;
        mode_ = info.st_mode & 07777;
        ::chmod(path_.c_str(), mode_ & ~0222);
        if (::access(path_.c_str(), W_OK) != 0) {
            ok_ = true;
            return;
        }
        immutable_ = SetImmutable(true);
        ok_ = immutable_ && ::access(path_.c_str(), W_OK) != 0;
    }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;
    ~ReadOnly() {
        if (immutable_) SetImmutable(false);
        ::chmod(path_.c_str(), mode_);
    }
    bool Ok() const { return ok_; }

private:
    bool SetImmutable(bool on) const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    std::filesystem::path path_;
    mode_t mode_ = 0;
    bool immutable_ = false;
    bool ok_ = false;
};

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::uint32_t BigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Counts the transactions in an SQLite write-ahead log since it was last
// reset: a frame whose "database size after commit" field is set ends one
// transaction. Frames from before a reset carry other salts and end the count.
inline int CountWalCommits(const std::filesystem::path& wal) {
    constexpr std::size_t kHeader = 32;
    constexpr std::size_t kFrameHeader = 24;
    const std::string bytes = ReadFile(wal);
    if (bytes.size() < kHeader) return 0;
    const std::size_t page_size = BigEndian32(bytes, 8);
    const std::uint32_t salt1 = BigEndian32(bytes, 16);
    const std::uint32_t salt2 = BigEndian32(bytes, 20);
    int commits = 0;
    for (std::size_t at = kHeader; at + kFrameHeader + page_size <= bytes.size();
         at += kFrameHeader + page_size) {
        if (BigEndian32(bytes, at + 8) != salt1 || BigEndian32(bytes, at + 12) != salt2) break;
        if (BigEndian32(bytes, at + 4) != 0) ++commits;
    }
    return commits;
}

}  // namespace tess::test

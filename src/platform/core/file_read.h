#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tess {

// Content, layout, script and server configuration files are small; anything past this is a
// mistake (or a device such as /dev/zero) and is refused rather than read whole.
inline constexpr std::size_t kDefaultFileReadLimit = std::size_t{32} * 1024 * 1024;

// Reads the whole of `path` into `text`, in chunks, and gives up as soon as more than `limit`
// bytes have arrived, so a file that never ends costs at most `limit` bytes. False with the
// reason in `error` ("file is larger than N bytes", "is a folder", "cannot be read: ...");
// callers put the file's name in front as they show it. `text` is untouched on failure.
bool ReadFileBounded(const std::filesystem::path& path, std::size_t limit, std::string& text,
                     std::string& error);
// The same for files that must be plain files (content): a device, a pipe or a folder is
// refused ("is not a regular file") before a byte is read, and opening never waits on a pipe.
bool ReadRegularFileBounded(const std::filesystem::path& path, std::size_t limit, std::string& text,
                            std::string& error);

}  // namespace tess

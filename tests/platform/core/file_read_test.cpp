/*
 * Checks two functions that read a file into a string under a byte limit. Both accept a file of
 * exactly the limit, refuse one that is a byte longer, and refuse folders. They differ on devices:
 * one reads until it reaches the bound, the other takes regular files only. The files, the pipe
 * and the link that the tests make live in a temporary folder.
 */
#include "platform/core/file_read.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace tess {
namespace {

namespace fs = std::filesystem;

class FileReadTest : public ::testing::Test {
protected:
    FileReadTest() {
        std::string pattern = (fs::temp_directory_path() / "tess_read_XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern then holds the real name. If it
        // fails, dir_ stays empty and the destructor removes nothing.
        if (mkdtemp(pattern.data())) dir_ = pattern;
    }
    ~FileReadTest() override {
        // With an error code remove_all reports a failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    fs::path File(const std::string& name, std::size_t bytes) const {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path;
    }

    fs::path dir_;
};

TEST_F(FileReadTest, ReadsUpToTheBoundAndRefusesPastIt) {
    struct Case {
        std::size_t bytes;
        std::size_t limit;
        bool ok;
    };
    // Sizes sit on the bound and one byte past it: 16 of 16 is read, 17 of 16 is refused. An empty
    // file counts as a success.
    const Case cases[] = {{0, 16, true}, {16, 16, true}, {17, 16, false}, {200000, 200000, true},
                          {200001, 200000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes, bound " + std::to_string(c.limit));
        const fs::path path = File("f" + std::to_string(c.bytes), c.bytes);
        for (const auto read : {ReadFileBounded, ReadRegularFileBounded}) {
            // A marker that shows whether a refused read touched the output.
            std::string text = "before";
            std::string error;
            EXPECT_EQ(read(path, c.limit, text, error), c.ok);
            if (c.ok) {
                EXPECT_EQ(text.size(), c.bytes);
            } else {
                EXPECT_EQ(error, "file is larger than " + std::to_string(c.limit) + " bytes");
                EXPECT_EQ(text, "before");
            }
        }
    }
}

TEST_F(FileReadTest, EndlessDeviceStopsAtTheBound) {
    std::string text;
    std::string error;
    EXPECT_FALSE(ReadFileBounded("/dev/zero", 100000, text, error));
    EXPECT_EQ(error, "file is larger than 100000 bytes");
    // The bytes read before the bound was reached are not handed out.
    EXPECT_TRUE(text.empty());
}

TEST_F(FileReadTest, ContentReadsRefuseAnythingButPlainFiles) {
    const fs::path pipe = dir_ / "pipe";
    // Opening a pipe for reading normally waits for a writer, so a plain open would hang the test.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path link = dir_ / "zero.json";
    fs::create_symlink("/dev/zero", link);
    struct Case {
        fs::path path;
        const char* error;
    };
    const Case cases[] = {
        {"/dev/zero", "is not a regular file"},
        {link, "is not a regular file"},
        // Nobody writes to it: opening must not wait.
        {pipe, "is not a regular file"},
        {dir_, "is a folder, not a file"},
        {dir_ / "missing", "cannot be read: No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string text;
        std::string error;
        EXPECT_FALSE(ReadRegularFileBounded(c.path, 1024, text, error));
        EXPECT_EQ(error, c.error);
    }
    std::string text;
    std::string error;
    // The reader that accepts devices still refuses a folder, with the same message.
    EXPECT_FALSE(ReadFileBounded(dir_, 1024, text, error));
    EXPECT_EQ(error, "is a folder, not a file");
}

}  // namespace
}  // namespace tess

/*
 * Exercises the run log on real files inside a temporary folder that the fixture makes and
 * deletes. The tests open a log through the runner options or directly, write through it, then
 * read the file back from disk to compare. They cover the numbered older logs, the split between
 * file and error stream, appending, and a data folder that cannot be made. Lines carry a
 * timestamp, so most checks look for the end of a line instead of comparing whole files.
 */
#include "app/runner/run_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "app/runner/headless_runner.h"

namespace tess {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RunLog : public ::testing::Test {
protected:
    RunLog() {
        // mkdtemp overwrites the X characters in place, so it needs a writable string that keeps
        // the final name. On failure dir_ stays empty, which the destructor tests before deleting
        // anything.
        std::string pattern = (fs::temp_directory_path() / "tess_run_log_XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        options_.dataDir = (dir_ / "data").string();
    }
    ~RunLog() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // One run's log: opens the file and writes `text` as an info line.
    void Run(const std::string& text) {
        std::ostringstream err;
        auto file = OpenRunLog(options_, err);
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_TRUE(file) << err.str();
        file->Write({Log::Level::Info, text});
    }

    fs::path Data() const { return options_.dataDir; }

    fs::path dir_;
    RunnerOptions options_;
};

TEST_F(RunLog, KeepsTheLastThreeRunsBesideThisOne) {
    // Five runs with three kept beside the newest: run 5 has the plain name, run 2 ends at .3, and
    // run 1 is gone.
    for (const char* run : {"run 1", "run 2", "run 3", "run 4", "run 5"}) Run(run);
    const struct {
        const char* file;
        const char* run;
    } expected[] = {{"tessmara.log", "run 5"},
                    {"tessmara.log.1", "run 4"},
                    {"tessmara.log.2", "run 3"},
                    {"tessmara.log.3", "run 2"}};
    for (const auto& e : expected) {
        const std::string text = ReadAll(Data() / e.file);
        EXPECT_NE(text.find(std::string(" ") + e.run + "\n"), std::string::npos)
            << e.file << ": " << text;
        // Looks for a second "run" after the first one; finding none proves that the file holds a
        // single run and was not appended to.
        EXPECT_EQ(text.find("run", text.find("run") + 1), std::string::npos)
            << e.file << ": " << text;
    }
    EXPECT_FALSE(fs::exists(Data() / "tessmara.log.4"));
}

TEST_F(RunLog, FileTakesEveryLineAndStderrTheErrors) {
    std::ostringstream err;
    auto file = OpenRunLog(options_, err);
    ASSERT_TRUE(file);
    Log log;
    // Logged before the file is attached, yet expected in both outputs, so attaching must also
    // hand over the earlier lines.
    log.Error("before the file");
    std::ostringstream echo;
    AttachRunLog(log, *file, echo);
    log.Info("plain line");
    log.Error("broken thing");
    // The log file is still open here, so this also needs written lines to reach the disk at once.
    const std::string text = ReadAll(Data() / kLogFileName);
    EXPECT_NE(text.find("Z error: before the file\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Z plain line\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Z error: broken thing\n"), std::string::npos) << text;
    EXPECT_EQ(echo.str(), "tessmara: error: before the file\ntessmara: error: broken thing\n");
}

TEST_F(RunLog, AppendKeepsWhatTheFileHad) {
    const fs::path server_log = dir_ / "server.log";
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // log opens the file.
    std::ofstream(server_log) << "earlier\n";
    std::string error;
    auto file = LogFile::Open(server_log, LogFile::Start::Append, 0, error);
    ASSERT_TRUE(file) << error;
    file->Write({Log::Level::Info, "later"});
    const std::string text = ReadAll(server_log);
    EXPECT_EQ(text.rfind("earlier\n", 0), 0u) << text;
    EXPECT_NE(text.find("Z later\n"), std::string::npos) << text;
}

TEST_F(RunLog, UnusableDataFolderStopsTheRunSayingWhy) {
    // A plain file where the folder should be: no folder can be made there, even as root.
    std::ofstream(dir_ / "plain") << "x";
    for (const fs::path& data : {dir_ / "plain", dir_ / "plain" / "sub"}) {
        SCOPED_TRACE(data.string());
        options_.dataDir = data.string();
        options_.headless = true;
        options_.frames = 1;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunHeadless(options_, out, err), kExitFailure);
        EXPECT_EQ(
            err.str().rfind("tessmara: the data folder " + data.string() + " cannot be used: ", 0),
            0u)
            << err.str();
    }
}

}  // namespace
}  // namespace tess

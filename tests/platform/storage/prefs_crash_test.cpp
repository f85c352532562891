#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/storage/prefs_test_support.h"
#include "platform/storage/sql_database.h"

namespace tess {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every frame rewrites all slots with its number and adds one key of its own,
// so a reopened store shows both whether a frame is whole and which frames exist.
// A frame's text (about 2.5 MB) is larger than SQLite's page cache, so pages
// reach the disk while the transaction is still open: a store without an
// atomic commit is torn by a kill at almost any moment, not only mid-COMMIT.
constexpr int kIntSlots = 300;
constexpr int kTextSlots = 600;
constexpr std::size_t kTextSize = 4000;
constexpr int kMaxFrames = 100000;

std::string SlotKey(int slot) {
    return "Slot" + std::to_string(slot);
}
std::string TextKey(int slot) {
    return "Text" + std::to_string(slot);
}
std::string FrameKey(int frame) {
    return "Frame" + std::to_string(frame);
}
std::string TextOf(int frame) {
    return std::string(kTextSize, 'f') + std::to_string(frame);
}

// Runs in the forked child until it is killed; reports each committed frame.
[[noreturn]] void RunWriteStorm(const fs::path& file, int report_fd) {
    Log log;
    auto prefs = Prefs::Open(file, log);
    const int first = prefs->GetInt("LastFrame", -1) + 1;
    for (int frame = first; frame < first + kMaxFrames; ++frame) {
        for (int slot = 0; slot < kIntSlots; ++slot) prefs->SetInt(SlotKey(slot), frame);
        for (int slot = 0; slot < kTextSlots; ++slot)
            prefs->SetString(TextKey(slot), TextOf(frame));
        prefs->SetInt(FrameKey(frame), frame);
        prefs->SetInt("LastFrame", frame);
        if (!prefs->Commit()) _exit(2);
        if (write(report_fd, &frame, sizeof frame) != sizeof frame) _exit(3);
    }
    _exit(0);
}

// Starts a storm and kills it with SIGKILL once `frames` commits were reported,
// `fraction` of a frame's duration (as measured between the last two reports)
// into the next frame. Returns the last frame reported as committed, -1 for none.
int StormAndKill(const fs::path& file, int frames, double fraction) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        ADD_FAILURE() << "fork failed";
        return -1;
    }
    if (child == 0) {
        close(fds[0]);
        RunWriteStorm(file, fds[1]);
    }
    close(fds[1]);
    int last = -1;
    int frame = 0;
    auto previous = Clock::now();
    auto frame_time = Clock::duration::zero();
    for (int received = 0; received < frames && read(fds[0], &frame, sizeof frame) == sizeof frame;
         ++received) {
        const auto now = Clock::now();
        frame_time = now - previous;
        previous = now;
        last = frame;
    }
    std::this_thread::sleep_for(std::chrono::duration_cast<Clock::duration>(frame_time * fraction));
    kill(child, SIGKILL);
    // Reports written before the kill landed are commits too.
    while (read(fds[0], &frame, sizeof frame) == sizeof frame) last = frame;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the storm ended on its own, status " << status;
    return last;
}

std::string IntegrityCheck(const fs::path& file) {
    auto db = SqlDatabase::Open(file, nullptr);
    if (!db) return "cannot open";
    auto check = db->Prepare("PRAGMA integrity_check");
    return check && check->Step() ? check->ColumnText(0) : db->LastError();
}

TEST(PrefsCrashTest, KillDuringWriteStormLosesNoCommittedFrame) {
    test::TempDir dir;
    const fs::path file = dir.Path() / "prefs.db";
    // Several storms on the same store, killed at different points of a frame.
    struct Kill {
        int frames;
        double fraction;
    };
    for (const Kill kill : {Kill{2, 0.0}, Kill{2, 0.3}, Kill{3, 0.5}, Kill{2, 0.7}, Kill{3, 0.9}}) {
        SCOPED_TRACE("killed " + std::to_string(kill.fraction) + " into the frame after " +
                     std::to_string(kill.frames) + " reported frames");
        const int reported = StormAndKill(file, kill.frames, kill.fraction);
        ASSERT_GE(reported, 0);

        EXPECT_EQ(IntegrityCheck(file), "ok");
        Log log;
        const auto prefs = Prefs::Open(file, log);
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;

        // The kill may land after a commit and before its report.
        const int committed = prefs->GetInt("LastFrame", -1);
        EXPECT_TRUE(committed == reported || committed == reported + 1)
            << "reported " << reported << ", store holds " << committed;
        for (int frame = 0; frame <= committed; ++frame)
            ASSERT_EQ(prefs->GetInt(FrameKey(frame), -1), frame) << "frame " << frame;
        EXPECT_FALSE(prefs->HasKey(FrameKey(committed + 1)));
        for (int slot = 0; slot < kIntSlots; ++slot)
            ASSERT_EQ(prefs->GetInt(SlotKey(slot), -1), committed) << SlotKey(slot);
        for (int slot = 0; slot < kTextSlots; ++slot)
            ASSERT_EQ(prefs->GetString(TextKey(slot), ""), TextOf(committed)) << TextKey(slot);
    }
}

}  // namespace
}  // namespace tess

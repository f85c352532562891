// 10,000 preference writes in one frame and one Commit, side by side with one
// raw SQLite transaction that inserts the same rows through SqlDatabase into a
// table of the same shape with the same journal settings. Prints the median
// ratio of the two commit times over several rounds, and the write rate of the
// in-memory Set calls for scale.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/core/log.h"
#include "platform/storage/prefs.h"
#include "platform/storage/sql_database.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kWrites = 10000;
constexpr int kRounds = 9;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Raw {
    std::unique_ptr<tess::SqlDatabase> db;
    std::optional<tess::SqlDatabase::Statement> insert;
};

Raw OpenRaw(const fs::path& file) {
    Raw raw{tess::SqlDatabase::Open(file, nullptr), std::nullopt};
    raw.db->Exec("PRAGMA journal_mode=WAL");
    raw.db->Exec("PRAGMA synchronous=NORMAL");
    raw.db->Exec(
        "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
        "value) WITHOUT ROWID");
    raw.insert =
        raw.db->Prepare("INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)");
    return raw;
}

double RawTransaction(Raw& raw, const std::vector<std::string>& keys, int round) {
    const auto start = Clock::now();
    raw.db->Exec("BEGIN IMMEDIATE");
    for (int i = 0; i < kWrites; ++i) {
        raw.insert->Bind(1, std::string_view(keys[i]))
            .Bind(2, std::int64_t{0})
            .Bind(3, std::int64_t{round * kWrites + i})
            .Run();
        raw.insert->Reset();
    }
    raw.db->Exec("COMMIT");
    return SecondsSince(start);
}

struct PrefsRound {
    double set_seconds;
    double commit_seconds;
};

PrefsRound PrefsFrame(tess::Prefs& prefs, const std::vector<std::string>& keys, int round) {
    const auto start = Clock::now();
    for (int i = 0; i < kWrites; ++i) prefs.SetInt(keys[i], round * kWrites + i);
    const double set_seconds = SecondsSince(start);
    const auto commit_start = Clock::now();
    prefs.Commit();
    return {set_seconds, SecondsSince(commit_start)};
}

}  // namespace

int main() {
    std::string pattern = (fs::temp_directory_path() / "tess_bench_prefs_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path dir = pattern;

    std::vector<std::string> keys;
    for (int i = 0; i < kWrites; ++i) keys.push_back("PlayerBought" + std::to_string(i));

    std::vector<double> ratios;
    std::vector<double> write_rates;
    std::vector<double> frame_rates;
    {
        tess::Log log;
        auto prefs = tess::Prefs::Open(dir / "prefs.db", log);
        Raw raw = OpenRaw(dir / "raw.db");
        // Round 0 warms both files up (first inserts grow the tables) and is not counted.
        for (int round = 0; round <= kRounds; ++round) {
            double raw_seconds = 0;
            PrefsRound ours{};
            // Alternate which goes first so neither always runs on a warmer cache.
            if (round % 2 == 0) {
                raw_seconds = RawTransaction(raw, keys, round);
                ours = PrefsFrame(*prefs, keys, round);
            } else {
                ours = PrefsFrame(*prefs, keys, round);
                raw_seconds = RawTransaction(raw, keys, round);
            }
            if (round == 0) continue;
            ratios.push_back(ours.commit_seconds / raw_seconds);
            write_rates.push_back(kWrites / ours.set_seconds);
            frame_rates.push_back(kWrites / (ours.set_seconds + ours.commit_seconds));
        }
        if (!log.Lines().empty()) std::printf("log: %s\n", log.Lines().back().text.c_str());
    }
    std::error_code ec;
    fs::remove_all(dir, ec);

    std::printf("bench_prefs: %d writes in one frame, then one Commit; %d rounds\n", kWrites,
                kRounds);
    std::printf("  Set calls: median %.3g writes/s (in memory, before Commit)\n",
                Median(write_rates));
    std::printf("  Set calls plus Commit: median %.3g writes/s\n", Median(frame_rates));
    std::printf(
        "  Commit / raw SQLite transaction of the same rows: median ratio %.2f (min %.2f, max "
        "%.2f)\n",
        Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}

/*
 * Writes a list of bone poses as text and reads it back. Each pose becomes position, colon, Euler
 * angles and a semicolon, as in "1.00,2.00,3.00:0.00,90.00,0.00;". Values keep two decimals, so
 * finer detail is lost. Reading is all or nothing: one bad entry rejects the whole text.
 */
#include "player/bones_data.h"

#include <array>

#include "platform/core/format.h"

namespace tess {

namespace {

void AppendTriple(std::string& out, const Vector3& v) {
    out += FormatFixed(v.x, 2);
    out += ',';
    out += FormatFixed(v.y, 2);
    out += ',';
    out += FormatFixed(v.z, 2);
}

// Three numbers separated by ",", nothing more.
bool ParseTriple(std::string_view text, Vector3& out) {
    std::array<float, 3> values{};
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t comma = text.find(',');
        const bool last = i + 1 == values.size();
        // A comma must follow the first two numbers but not the third, so "1,2" fails on the
        // second pass and "1,2,3,4" on the third.
        if (last != (comma == std::string_view::npos)) return false;
        if (!ParseFloat(text.substr(0, comma), values[i])) return false;
        if (!last) text.remove_prefix(comma + 1);
    }
    out = {values[0], values[1], values[2]};
    return true;
}

bool ParseEntry(std::string_view entry, BonePose& out) {
    const std::size_t colon = entry.find(':');
    if (colon == std::string_view::npos) return false;
    return ParseTriple(entry.substr(0, colon), out.Position) &&
           ParseTriple(entry.substr(colon + 1), out.Euler);
}

}  // namespace

std::string FormatBonesData(std::span<const BonePose> poses) {
    std::string out;
    for (const BonePose& pose : poses) {
        AppendTriple(out, pose.Position);
        out += ':';
        AppendTriple(out, pose.Euler);
        out += ';';
    }
    return out;
}

std::optional<std::vector<BonePose>> ParseBonesData(std::string_view text, std::size_t maxEntries) {
    std::vector<BonePose> poses;
    while (!text.empty()) {
        const std::size_t end = text.find(';');
        const std::string_view entry = text.substr(0, end);
        // Checked before parsing, so a limit of 2 rejects the text at its third entry.
        if (poses.size() == maxEntries) return std::nullopt;
        BonePose pose;
        if (!ParseEntry(entry, pose)) return std::nullopt;
        poses.push_back(pose);
        // The final semicolon is optional. Empty text skips the loop and gives an empty list, not
        // a failure.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return poses;
}

}  // namespace tess

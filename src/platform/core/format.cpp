#include "platform/core/format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace tess {
namespace {

// Room for any double in fixed notation: sign, 309 integer digits, point and
// the largest allowed number of decimals.
constexpr int kMaxDecimals = 99;
using FixedBuffer = std::array<char, 1 + 309 + 1 + kMaxDecimals + 8>;

// Explicit rather than std::nearbyint so the result does not hang on the
// floating-point environment's rounding mode either.
double RoundHalfEven(double value) {
    const double floor = std::floor(value);
    const double fraction = value - floor;  // exact for every finite double
    if (fraction > 0.5) return floor + 1.0;
    if (fraction < 0.5) return floor;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

std::string ToFixed(double value, int decimals) {
    FixedBuffer buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

std::string GroupThousands(std::string_view digits) {
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    std::string text = negative ? "-" : "";
    text.reserve(digits.size() + digits.size() / 3 + 1);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

std::string TwoDigitsAtLeast(std::int64_t value) {
    std::array<char, 24> buffer;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), result.ptr);
    if (text.size() < 2) text.insert(0, 2 - text.size(), '0');
    return text;
}

// from_chars takes "-" but not "+"; game strings and typed input may carry either.
bool StripPlus(std::string_view& text) {
    if (text.empty() || text.front() != '+') return true;
    text.remove_prefix(1);
    return !text.empty() && text.front() != '-';
}

}  // namespace

std::string FormatN0(double value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    const double rounded = RoundHalfEven(value);
    if (rounded == 0.0) return "0";
    return GroupThousands(ToFixed(rounded, 0));
}

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    return ToFixed(value, std::clamp(decimals, 0, kMaxDecimals));
}

std::string FormatMinSec(double seconds) {
    // About 31 million years: keeps the conversion to an integer defined for
    // any input, infinity included.
    constexpr double kLongest = 1e15;
    if (!(seconds > 0.0)) return "00:00";
    const auto whole = static_cast<std::int64_t>(std::min(seconds, kLongest));
    return TwoDigitsAtLeast(whole / 60) + ":" + TwoDigitsAtLeast(whole % 60);
}

bool ParseInt(std::string_view text, int& out) {
    if (!StripPlus(text)) return false;
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool ParseFloat(std::string_view text, float& out) {
    if (!StripPlus(text)) return false;
    float value = 0.0f;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

}  // namespace tess

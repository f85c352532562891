#pragma once

#include <string>
#include <string_view>

namespace tess {

// Number texts shown to the player and numbers read back from game strings.
// None of these consult the process locale: a comma-decimal system setting
// must not change what the HUD shows or how a stored string parses.

// Whole number with "," every three digits ("-1,234,567"); the value is first
// rounded to the nearest integer, ties to the even neighbour. Zero (also a
// negative value that rounds to zero) is a plain "0".
std::string FormatN0(double value);

// `decimals` digits after a "." and no grouping ("45.60"), rounded as printf's
// "%.*f" does. `decimals` is clamped to [0, 99].
std::string FormatFixed(double value, int decimals);

// Whole minutes and seconds, two digits each at least ("01:15", "123:05");
// the fraction of a second is dropped. Negative and NaN show "00:00".
std::string FormatMinSec(double seconds);

// Optional "+" or "-" and decimal digits, nothing else (no spaces, no
// trailing text), in range of the type. `out` is left alone on failure.
bool ParseInt(std::string_view text, int& out);
// Decimal with "." (exponent allowed, "1e3"); rejects NaN, infinity and values
// out of float range. `out` is left alone on failure.
bool ParseFloat(std::string_view text, float& out);

}  // namespace tess

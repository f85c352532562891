#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tess {

// The server regions of the settings' list, by index ("TheServer" -> "regionString").
inline constexpr std::array<std::string_view, 7> kRegionCodes = {"eu", "asia", "au",  "za",
                                                                 "us", "sa",   "Auto"};

// The region code of a list index; "" for an index outside the list.
std::string RegionForServerIndex(int index);

// The fixed region a connection asks for: "" (the best one) for "Auto" and for no choice.
std::string FixedRegionFor(std::string_view regionString);

}  // namespace tess

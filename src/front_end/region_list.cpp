/*
 * Turns a list index into a region code, and a stored region into the one to request. Index 6
 * gives "Auto", which FixedRegionFor makes empty.
 */
#include "front_end/region_list.h"

namespace tess {

std::string RegionForServerIndex(int index) {
    if (index < 0 || index >= static_cast<int>(kRegionCodes.size())) return {};
    return std::string(kRegionCodes[static_cast<std::size_t>(index)]);
}

std::string FixedRegionFor(std::string_view regionString) {
    return regionString == "Auto" ? std::string() : std::string(regionString);
}

}  // namespace tess

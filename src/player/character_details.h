#pragma once

#include <string>

namespace tess {

// The slow facts a character's details message carries, as last sent. The match time and
// the send time change every frame and are left out: a change here is what makes the
// details worth sending again.
struct CharacterDetails {
    std::string Name;
    int WhichModel = 0;
    int WhichBackBling = 0;
    std::string PartData;
    int TKills = 0;
    bool operator==(const CharacterDetails&) const = default;
};

}  // namespace tess

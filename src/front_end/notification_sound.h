#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/fields.h"

namespace tess {

// Named interface sounds ("Select", "Success", "Error", "Notification").
class NotificationSound final : public Behaviour {
public:
    struct Sounds {
        std::string TheName;
        std::string TheSound;  // clip name
        void VisitFields(FieldVisitor& v);
    };

    bool UsesFrameCallbacks() const override { return false; }
    void VisitFields(FieldVisitor& v) override;

    // Plays the clip of the entries named `Which` on the AudioSource of this object; one
    // source plays one clip, so of several entries the last is the one heard.
    void PlaySound(std::string_view Which);

    std::vector<Sounds> TheSounds;
    std::string LastPlayed;  // clip name of the last sound played
};

}  // namespace tess

/*
 * Turns a plain name into a shared clip or controller, reading and parsing its JSON file on the
 * first request and answering later ones from a map. Controller parsing calls back into the clip
 * lookup, so controllers that name the same clip share one object. Successes and failures are both
 * stored with their message and are not retried, so a file corrected on disk is not picked up by
 * the same library.
 */
#include "platform/animation/animation_library.h"

#include "platform/animation/animation_json.h"
#include "platform/core/file_read.h"

namespace tess {

namespace {
constexpr std::size_t kMaxNameLength = 64;
}  // namespace

// Dots and slashes fail, so "walk" becomes clips/walk.json while "../walk" never reaches the disk.
bool AnimationLibrary::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

bool AnimationLibrary::ReadFile(const std::filesystem::path& path, std::string& text, std::string& error) const {
    if (ReadRegularFileBounded(path, kDefaultFileReadLimit, text, error)) return true;
    error = path.string() + ": " + error;
    return false;
}

std::shared_ptr<const AnimationClip> AnimationLibrary::Clip(std::string_view name, std::string& error) {
    if (const auto it = clips_.find(name); it != clips_.end()) {
        // Overwrites the caller's string on a hit too, so a message left from an earlier call does
        // not linger.
        error = it->second.error;
        return it->second.value;
    }
    Entry<AnimationClip> entry;
    if (!IsValidName(name)) {
        entry.error = "clip name '" + std::string(name) + "' is not a plain name";
    } else {
        const auto path = root_ / "clips" / (std::string(name) + ".json");
        std::string text;
        if (ReadFile(path, text, entry.error)) {
            entry.value = ParseAnimationClip(text, name, path.string(), entry.error);
        }
    }
    error = entry.error;
    // Copied before the entry is moved into the map, because the move would leave its pointer
    // null.
    auto value = entry.value;
    clips_.emplace(std::string(name), std::move(entry));
    return value;
}

std::shared_ptr<const AnimatorController> AnimationLibrary::Controller(std::string_view name, std::string& error) {
    if (const auto it = controllers_.find(name); it != controllers_.end()) {
        error = it->second.error;
        return it->second.value;
    }
    Entry<AnimatorController> entry;
    if (!IsValidName(name)) {
        entry.error = "controller name '" + std::string(name) + "' is not a plain name";
    } else {
        const auto path = root_ / "controllers" / (std::string(name) + ".json");
        std::string text;
        if (ReadFile(path, text, entry.error)) {
            // A clip that fails here stays in the clip map, so the next controller naming it gets
            // the same message without another read.
            const ClipResolver clips = [this](std::string_view clipName, std::string& why) {
                return Clip(clipName, why);
            };
            entry.value = ParseAnimatorController(text, name, path.string(), clips, entry.error);
        }
    }
    error = entry.error;
    auto value = entry.value;
    controllers_.emplace(std::string(name), std::move(entry));
    return value;
}

}  // namespace tess

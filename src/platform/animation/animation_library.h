#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator_controller.h"

namespace tess {

// Loads clips and controllers from a content folder and keeps them, so that every animator
// of a kind shares one controller and its clips:
//   <root>/controllers/<name>.json, <root>/clips/<name>.json.
// Names are plain words (letters, digits, '_' and '-'), never paths.
class AnimationLibrary {
public:
    explicit AnimationLibrary(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Root() const { return root_; }

    // Null with a message naming the file and the item on failure; a failure is remembered
    // so that a hundred animators of a broken kind read the file once.
    std::shared_ptr<const AnimatorController> Controller(std::string_view name, std::string& error);
    std::shared_ptr<const AnimationClip> Clip(std::string_view name, std::string& error);

    static bool IsValidName(std::string_view name);

private:
    template <class T>
    struct Entry {
        std::shared_ptr<const T> value;
        std::string error;
    };

    bool ReadFile(const std::filesystem::path& path, std::string& text, std::string& error) const;

    std::filesystem::path root_;
    std::map<std::string, Entry<AnimatorController>, std::less<>> controllers_;
    std::map<std::string, Entry<AnimationClip>, std::less<>> clips_;
};

}  // namespace tess

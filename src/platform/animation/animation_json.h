#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator_controller.h"

namespace tess {

// Readers of the clip and controller files (format in docs/animation.md). Both are strict:
// an unknown field, a value of the wrong type, a key out of order or outside the clip, a
// transition to a missing state or a condition on an undeclared parameter fails the whole
// file with one message that starts with `label` (the file) and names the item.

std::shared_ptr<AnimationClip> ParseAnimationClip(std::string_view text, std::string_view clipName,
                                                  std::string_view label, std::string& error);

// Finds a clip by the name a state gives; on failure returns null and says why.
using ClipResolver = std::function<std::shared_ptr<const AnimationClip>(std::string_view clipName,
                                                                        std::string& error)>;

std::shared_ptr<AnimatorController> ParseAnimatorController(std::string_view text,
                                                            std::string_view controllerName,
                                                            std::string_view label,
                                                            const ClipResolver& clips,
                                                            std::string& error);

}  // namespace tess

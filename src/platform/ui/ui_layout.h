#pragma once

#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/ui_behaviour.h"
#include "platform/ui/ui_rect.h"

namespace tess {

class Canvas;
class GameObject;

// One layout pass over every live canvas: the UI objects in drawing order with their screen
// rectangles. Cheap enough to rebuild whenever asked; nothing keeps pointers past the frame.
class UiLayout {
public:
    // `canvases`: the live canvases in the order they came live.
    static UiLayout Build(const std::vector<Canvas*>& canvases, Vector2 screen,
                          const UiRect& safeArea);

    const std::vector<UiNode>& Nodes() const { return nodes_; }
    const UiNode* Find(const GameObject& object) const;
    // The topmost object at `point` that stops the pointer, on a canvas whose raycaster is
    // on, inside every scroll view around it; null when the point is over no UI.
    const UiNode* Hit(Vector2 point) const;

private:
    void Visit(GameObject& object, const UiNode& node);
    UiRect ChildRect(GameObject& child, const UiNode& parent) const;

    Vector2 screen_;
    UiRect safeArea_;
    std::vector<UiNode> nodes_;
    std::unordered_map<const GameObject*, std::size_t> index_;
};

// Whether any live UI component of `object` stops the pointer.
bool BlocksPointer(const GameObject& object);

}  // namespace tess

/*
 * Turns the canvas hierarchy into a flat list of nodes with screen rectangles. Build starts from
 * the outermost canvases in sorting order, and Visit walks down depth first, deriving each child's
 * rectangle, clip, canvas and raycast flag from its parent's node. Parents therefore come before
 * their children and later siblings after earlier ones; Hit reads the list backwards to find what
 * is on top, and Find looks objects up through an index.
 */
#include "platform/ui/ui_layout.h"

#include <algorithm>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/safe_area.h"
#include "platform/ui/scroll_view.h"

namespace tess {

namespace {

template <class T>
T* LiveComponent(const GameObject& object) {
    T* c = object.GetComponent<T>();
    return c && c->IsActiveAndEnabled() ? c : nullptr;
}

bool HasCanvasAbove(const GameObject& object) {
    for (const Transform* t = object.GetTransform().Parent(); t; t = t->Parent()) {
        if (t->Object().GetComponent<Canvas>()) return true;
    }
    return false;
}

std::vector<GameObject*> ActiveChildren(const GameObject& object) {
    std::vector<GameObject*> out;
    for (const Transform* child : object.GetTransform().Children()) {
        GameObject& o = child->Object();
        if (o.ActiveInHierarchy() && !o.DestroyPending()) out.push_back(&o);
    }
    return out;
}

// Keeps a null for an object without a RectTransform, so entry i still belongs to object i.
std::vector<const RectTransform*> RectsOf(const std::vector<GameObject*>& objects) {
    std::vector<const RectTransform*> out;
    out.reserve(objects.size());
    for (const GameObject* o : objects) out.push_back(o->GetComponent<RectTransform>());
    return out;
}

}  // namespace

bool BlocksPointer(const GameObject& object) {
    for (const auto& component : object.Components()) {
        const auto* ui = dynamic_cast<const UiBehaviour*>(component.get());
        if (ui && ui->IsAlive() && !ui->DestroyPending() && ui->IsActiveAndEnabled() &&
            ui->BlocksPointer())
            return true;
    }
    return false;
}

UiLayout UiLayout::Build(const std::vector<Canvas*>& canvases, Vector2 screen,
                         const UiRect& safeArea) {
    UiLayout layout;
    layout.screen_ = screen;
    layout.safeArea_ = safeArea;
    std::vector<Canvas*> roots;
    for (Canvas* canvas : canvases) {
        // A nested canvas is reached by the walk from its outer one; starting from it too would
        // list its objects twice.
        if (!HasCanvasAbove(canvas->Object())) roots.push_back(canvas);
    }
    // Stable, so equal orders keep the order of the input: 1, 0, 1 becomes the 0, then the first
    // 1, then the second.
    std::stable_sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortingOrder < b->sortingOrder;
    });
    const UiRect full{0.0f, 0.0f, screen.x, screen.y};
    for (Canvas* canvas : roots) {
        UiNode node;
        node.object = &canvas->Object();
        node.canvas = canvas;
        node.rect = full;
        node.clip = full;
        node.scale = canvas->ScaleFactor(screen);
        node.raycast = canvas->raycasterEnabled;
        layout.Visit(canvas->Object(), node);
    }
    return layout;
}

void UiLayout::Visit(GameObject& object, const UiNode& node) {
    // Stores a position rather than a pointer, since nodes_ may reallocate as the walk appends.
    index_[&object] = nodes_.size();
    nodes_.push_back(node);

    const std::vector<GameObject*> children = ActiveChildren(object);
    std::vector<UiRect> arranged;
    if (const LayoutGroup* group = LiveComponent<LayoutGroup>(object))
        arranged = group->Arrange(node.rect, RectsOf(children), node.scale);
    const ScrollView* scroll = LiveComponent<ScrollView>(object);

    for (std::size_t i = 0; i < children.size(); ++i) {
        GameObject& child = *children[i];
        UiNode next = node;
        next.object = &child;
        if (const Canvas* nested = child.GetComponent<Canvas>()) {
            // A disabled nested canvas drops its whole subtree; i still advances, so arranged
            // stays in step with children.
            if (!nested->Enabled()) continue;
            next.canvas = nested;
            next.raycast = nested->raycasterEnabled;
        }
        next.rect = arranged.empty() ? ChildRect(child, node) : arranged[i];
        // The child's own group may change its rectangle before the child is visited, so its
        // children are laid out against the fitted one.
        if (const LayoutGroup* inner = LiveComponent<LayoutGroup>(child))
            next.rect = inner->Fit(next.rect, RectsOf(ActiveChildren(child)), node.scale);
        if (scroll) {
            // The last test matters when both sides are null: an unset content must not match a
            // child without a RectTransform.
            if (scroll->content.Get() == child.GetComponent<RectTransform>() && scroll->content)
                next.rect = scroll->PlaceContent(node.rect, next.rect);
            // Intersecting with the inherited clip lets nested scroll views only narrow it, and
            // descendants receive it through the copied node.
            next.clip = UiRect::Intersect(node.clip, node.rect);
        }
        Visit(child, next);
    }
}

UiRect UiLayout::ChildRect(GameObject& child, const UiNode& parent) const {
    if (LiveComponent<SafeArea>(child)) return safeArea_;
    if (const RectTransform* rect = child.GetComponent<RectTransform>())
        return rect->ComputeRect(parent.rect, parent.scale);
    return parent.rect;
}

const UiNode* UiLayout::Find(const GameObject& object) const {
    const auto it = index_.find(&object);
    return it == index_.end() ? nullptr : &nodes_[it->second];
}

const UiNode* UiLayout::Hit(Vector2 point) const {
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        if (!it->raycast || !it->clip.Contains(point) || !it->rect.Contains(point)) continue;
        if (BlocksPointer(*it->object)) return &*it;
    }
    return nullptr;
}

}  // namespace tess

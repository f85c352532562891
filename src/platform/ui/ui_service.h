#pragma once

#include <optional>
#include <vector>

#include "platform/core/engine_object.h"
#include "platform/core/engine_service.h"
#include "platform/core/math.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_rect.h"

namespace tess {

class Canvas;
class Dropdown;
class EngineContext;
class GameObject;
class InputField;
class InputService;
class UiBehaviour;
class UiDrawList;

// The UI of one running game: the screen it lays out on, pointer routing to widgets, the
// keyboard focus of input fields, the open dropdown, and the draw list the window's renderer
// executes. Each frame, after the behaviours' Update, it reads the frame's input from the
// input service (by then every service, the window's included, has delivered its events):
// the mouse's left button (unless the cursor is locked, or the mouse stands in for a finger)
// and every touch are pointers; the wheel scrolls; typed text and editing keys go to the
// focused input field. Headless it runs the same way on injected input.
class UiService final : public EngineService {
public:
    explicit UiService(EngineContext& context);

    void AfterUpdate() override;

    // ---- Screen ----------------------------------------------------------------------
    // Pixels of the drawable; headless 1280x720. The safe area is the whole screen unless
    // set (it is kept inside the screen).
    void SetScreenSize(Vector2 pixels);
    void SetSafeArea(const UiRect& pixels);
    Vector2 ScreenSize() const { return screen_; }
    UiRect SafeArea() const;

    UiLayout Layout() const;
    // Called by canvases as they go live and stop being live.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(const Canvas& canvas);
    std::vector<Canvas*> LiveCanvases() const;
    // The object's rectangle in screen pixels, if it is laid out on a live canvas.
    std::optional<UiRect> ScreenRectOf(const GameObject& object) const;

    // ---- Pointer over the UI -----------------------------------------------------------
    // The topmost UI object at a screen point that stops the pointer (on a canvas whose
    // raycaster is on), or the open dropdown when the point is on its list.
    GameObject* ObjectAt(Vector2 screen) const;
    bool IsPointerOverUi(Vector2 screen) const { return ObjectAt(screen) != nullptr; }
    // At the mouse position (false without an input service).
    bool IsPointerOverUi() const;

    // ---- Pointer events (fed from the input service; tests may call them directly) ---
    void PointerDown(int pointerId, Vector2 position);
    void PointerMove(int pointerId, Vector2 position);
    void PointerUp(int pointerId, Vector2 position, bool cancelled = false);
    void Scroll(Vector2 position, Vector2 steps);
    void Hover(Vector2 position);

    // ---- Keyboard focus --------------------------------------------------------------
    InputField* FocusedField() const;
    // True while an input field takes the keys: game controls should not act on them.
    bool WantsKeyboard() const { return FocusedField() != nullptr; }
    void Focus(InputField* field);
    void Unfocus(const InputField* field);

    // ---- Dropdown list shown over everything ------------------------------------------
    void SetOpenDropdown(Dropdown* dropdown);
    Dropdown* OpenDropdown() const;

    // ---- Drawing -----------------------------------------------------------------------
    void BuildDrawList(UiDrawList& out) const;

private:
    struct Press {
        int pointerId = -1;
        Ref<UiBehaviour> handler;
        Vector2 pressPosition;
        Vector2 lastPosition;
    };

    void ReadPointers(InputService& input);
    void ReadKeyboard(InputService& input);
    Press* FindPress(int pointerId);
    bool CloseOpenDropdown(const UiLayout& layout, Vector2 position);
    UiPointerEvent EventFor(const UiBehaviour& handler, const Press& press, Vector2 position,
                            const UiLayout& layout) const;
    bool HandOverToScroll(Press& press, Vector2 position, const UiLayout& layout);

    EngineContext& context_;
    Vector2 screen_{1280.0f, 720.0f};
    std::optional<UiRect> safeArea_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Press> presses_;
    Ref<UiBehaviour> hovered_;
    Ref<InputField> focused_;
    Ref<Dropdown> openDropdown_;
    Vector2 lastMouse_;
};

// The context's UI service, or nullptr.
UiService* UiOf(const EngineContext& context);

// The first live UI component from `object` up through its parents that takes the pointer:
// where a press on `object` goes.
UiBehaviour* FindPointerHandler(GameObject* object);

}  // namespace tess

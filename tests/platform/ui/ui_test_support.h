#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_components.h"
#include "platform/ui/ui_service.h"

namespace tess {

// A context with the UI service on a 1280x720 screen and helpers that build widgets in code.
// Canvases use a 1280x720 reference, so canvas units are pixels unless a test resizes.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        RegisterUiComponents(context.Registry());
        AddUiService(context);
        ui = UiOf(context);
        ui->SetScreenSize({1280.0f, 720.0f});
    }

    GameObject& MakeCanvas(const std::string& name, int sortingOrder = 0) {
        GameObject& object = context.CreateObject(name);
        object.AddComponent<Canvas>().sortingOrder = sortingOrder;
        return object;
    }

    // An object under `parent` pinned at `anchor` (its pivot too) with `size` and `position`.
    GameObject& MakeRect(const std::string& name, GameObject& parent, Vector2 anchor, Vector2 size,
                         Vector2 position = {}) {
        GameObject& object = context.CreateObject(name, &parent.GetTransform());
        object.AddComponent<RectTransform>().PinTo(anchor, size, position);
        return object;
    }

    template <class W>
    W& Make(const std::string& name, GameObject& parent, Vector2 anchor, Vector2 size,
            Vector2 position = {}) {
        return MakeRect(name, parent, anchor, size, position).AddComponent<W>();
    }

    void Tap(Vector2 at, int pointer = 7) {
        ui->PointerDown(pointer, at);
        ui->PointerUp(pointer, at);
    }

    EngineContext context;
    UiService* ui = nullptr;
};

}  // namespace tess

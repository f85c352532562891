#include "platform/ui/ui_renderer.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/engine_context.h"
#include "platform/ui/ui_draw_list.h"
#include "platform/ui/ui_fonts.h"
#include "platform/ui/ui_service.h"
#include "platform/ui/ui_text_layout.h"

namespace tess {

namespace {

constexpr float kTau = 6.28318530718f;

ImU32 ToImColor(Color c) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a)));
}

// UI pixels (bottom-left origin, window units) to ImGui's drawable pixels (top-left origin).
struct ScreenMap {
    float uiHeight = 720.0f;
    Vector2 scale{1.0f, 1.0f};

    ImVec2 Point(float x, float y) const { return {x * scale.x, (uiHeight - y) * scale.y}; }
    ImVec2 TopLeft(const UiRect& r) const { return Point(r.x, r.YMax()); }
    ImVec2 BottomRight(const UiRect& r) const { return Point(r.XMax(), r.y); }
    // A rectangle in drawable pixels with y growing downwards (for text layout).
    UiRect Drawable(const UiRect& r) const {
        const ImVec2 tl = TopLeft(r);
        return {tl.x, tl.y, r.width * scale.x, r.height * scale.y};
    }
};

void DrawPie(ImDrawList& dl, ImVec2 centre, float radius, float fraction, ImU32 color) {
    // Clockwise from the top; filled in halves so every filled path stays convex.
    const float start = -0.25f * kTau;
    const float end = start + Clamp01(fraction) * kTau;
    for (float from = start; from < end; from += 0.5f * kTau) {
        const float to = std::min(end, from + 0.5f * kTau);
        dl.PathLineTo(centre);
        dl.PathArcTo(centre, radius, from, to);
        dl.PathFillConvex(color);
    }
}

void DrawText(ImDrawList& dl, const UiDrawCommand& command, const ScreenMap& map,
              const UiFonts& fonts) {
    // Lay out in drawable pixels, so fonts are picked at the size they will show at.
    UiDrawCommand scaled = command;
    scaled.rect = map.Drawable(command.rect);
    scaled.fontSize = command.fontSize * map.scale.y;
    for (TextRun& run : scaled.runs) run.size *= map.scale.y;
    const TextLayout layout = LayOutText(scaled, fonts);
    for (const PlacedText& piece : layout.pieces) {
        const TextRun& run = scaled.runs[piece.run];
        ImFont* font = fonts.Pick(run.bold, run.italic, piece.sizePx);
        if (!font) continue;
        dl.AddText(font, piece.sizePx, ImVec2(scaled.rect.x + piece.x, scaled.rect.y + piece.top),
                   ToImColor(run.color), piece.text.data(), piece.text.data() + piece.text.size());
    }
    if (layout.hasCaret) {
        const float x = scaled.rect.x + layout.caretX;
        const float y = scaled.rect.y + layout.caretTop;
        dl.AddLine(ImVec2(x, y), ImVec2(x, y + layout.caretHeight), ToImColor(command.color),
                   std::max(1.0f, map.scale.y));
    }
}

void DrawPolygon(ImDrawList& dl, const UiDrawCommand& command, const ScreenMap& map) {
    std::vector<ImVec2> points;
    points.reserve(command.points.size());
    for (const Vector2& p : command.points) points.push_back(map.Point(p.x, p.y));
    dl.AddConvexPolyFilled(points.data(), static_cast<int>(points.size()),
                           ToImColor(command.color));
}

void DrawLine(ImDrawList& dl, const UiDrawCommand& command, const ScreenMap& map) {
    if (command.points.size() != 2) return;
    const Vector2 a = command.points[0];
    const Vector2 b = command.points[1];
    dl.AddLine(map.Point(a.x, a.y), map.Point(b.x, b.y), ToImColor(command.color),
               command.thickness * map.scale.y);
}

void Execute(ImDrawList& dl, const UiDrawList& list, const ScreenMap& map, const UiFonts& fonts) {
    for (const UiDrawCommand& c : list.Commands()) {
        switch (c.kind) {
            case UiDrawCommand::Kind::Rect:
                dl.AddRectFilled(map.TopLeft(c.rect), map.BottomRight(c.rect), ToImColor(c.color),
                                 c.rounding * map.scale.y);
                break;
            case UiDrawCommand::Kind::Frame:
                dl.AddRect(map.TopLeft(c.rect), map.BottomRight(c.rect), ToImColor(c.color),
                           c.rounding * map.scale.y, 0, c.thickness * map.scale.y);
                break;
            case UiDrawCommand::Kind::Circle: {
                const Vector2 centre = c.rect.Center();
                dl.AddCircleFilled(map.Point(centre.x, centre.y),
                                   0.5f * std::min(c.rect.width, c.rect.height) * map.scale.y,
                                   ToImColor(c.color));
                break;
            }
            case UiDrawCommand::Kind::Pie: {
                const Vector2 centre = c.rect.Center();
                DrawPie(dl, map.Point(centre.x, centre.y),
                        0.5f * std::min(c.rect.width, c.rect.height) * map.scale.y, c.fraction,
                        ToImColor(c.color));
                break;
            }
            case UiDrawCommand::Kind::Text:
                DrawText(dl, c, map, fonts);
                break;
            case UiDrawCommand::Kind::PushClip:
                dl.PushClipRect(map.TopLeft(c.rect), map.BottomRight(c.rect), true);
                break;
            case UiDrawCommand::Kind::PopClip:
                dl.PopClipRect();
                break;
            case UiDrawCommand::Kind::Polygon:
                DrawPolygon(dl, c, map);
                break;
            case UiDrawCommand::Kind::Line:
                DrawLine(dl, c, map);
                break;
        }
    }
}

}  // namespace

struct UiRenderer::State {
    SDL_Window* window = nullptr;
    UiFonts fonts;  // outlives the context, which draws from its atlas
    ImGuiContext* imgui = nullptr;
    bool backendsReady = false;
    bool drawnOnce = false;  // the backend's device objects, font texture included, exist
    UiDrawList list;
};

UiRenderer::UiRenderer(SDL_Window* window, void* glContext) : state_(std::make_unique<State>()) {
    state_->window = window;
    IMGUI_CHECKVERSION();
    state_->imgui = ImGui::CreateContext(state_->fonts.Atlas());
    ImGui::SetCurrentContext(state_->imgui);
    ImGuiIO& io = ImGui::GetIO();
    // Nothing of ImGui's own is saved, and it never touches the cursor: the input layer owns
    // the cursor's lock and visibility.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    const bool sdl = window && ImGui_ImplSDL2_InitForOpenGL(window, glContext);
    const bool gl = sdl && ImGui_ImplOpenGL3_Init("#version 330 core");
    state_->backendsReady = sdl && gl;
    if (sdl && !gl) ImGui_ImplSDL2_Shutdown();
}

UiRenderer::~UiRenderer() {
    ImGui::SetCurrentContext(state_->imgui);
    if (state_->backendsReady) {
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }
    ImGui::DestroyContext(state_->imgui);
}

bool UiRenderer::ProcessEvent(const SDL_Event& event) {
    // ImGui keeps its own view of the devices current; the widget model itself reads the
    // input service, so every event still goes there and nothing is claimed here.
    if (!state_->backendsReady) return false;
    ImGui::SetCurrentContext(state_->imgui);
    ImGui_ImplSDL2_ProcessEvent(&event);
    return false;
}

void UiRenderer::Draw(EngineContext& context, int drawableWidth, int drawableHeight) {
    if (!state_->backendsReady || drawableWidth <= 0 || drawableHeight <= 0) return;
    ImGui::SetCurrentContext(state_->imgui);
    ImGuiIO& io = ImGui::GetIO();
    // A rebuilt atlas is uploaded here once the backend has its device objects: its NewFrame
    // makes the texture only along with them, the first time.
    if (state_->fonts.Ensure(drawableHeight, context.GetLog()) && state_->drawnOnce) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }

    // The UI lays out in window pixels, the ones pointer positions come in; drawing scales
    // them to the drawable (they differ on high-density displays).
    int windowWidth = drawableWidth, windowHeight = drawableHeight;
    SDL_GetWindowSize(state_->window, &windowWidth, &windowHeight);
    if (windowWidth <= 0 || windowHeight <= 0) {
        windowWidth = drawableWidth;
        windowHeight = drawableHeight;
    }
    ScreenMap map;
    map.uiHeight = static_cast<float>(windowHeight);
    map.scale = {static_cast<float>(drawableWidth) / windowWidth,
                 static_cast<float>(drawableHeight) / windowHeight};

    ImGui_ImplOpenGL3_NewFrame();
    state_->drawnOnce = true;
    ImGui_ImplSDL2_NewFrame();
    io.DisplaySize = ImVec2(static_cast<float>(drawableWidth), static_cast<float>(drawableHeight));
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    ImGui::NewFrame();
    state_->list.Clear();
    if (UiService* ui = UiOf(context)) {
        ui->SetScreenSize({static_cast<float>(windowWidth), static_cast<float>(windowHeight)});
        ui->BuildDrawList(state_->list);
    }
    Execute(*ImGui::GetBackgroundDrawList(), state_->list, map, state_->fonts);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

}  // namespace tess

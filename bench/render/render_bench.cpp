// The renderer on a street view of OnlineWorld against an empty scene, in one run, in a
// 1280x720 window (run it under Xvfb with Mesa's software GL: bench/render/run.sh).
// Prints the city view's draw calls, triangles and instances per frame and its frame time
// as a ratio to the empty scene's.
//
//   bench_render [--frames N] [--screenshot FILE] [--view street|park|harbour|underwater]
//   [--water-type N]
//
// --view and --water-type only change what the screenshot shows (documentation pictures);
// the figures always come from the street view.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "match/game_components.h"
#include "platform/core/application.h"
#include "platform/core/engine_context.h"
#include "platform/core/game_object.h"
#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/storage/prefs_service.h"
#include "platform/window/window_service.h"

namespace {

using namespace tess;
using Clock = std::chrono::steady_clock;

struct Measure {
    double secondsPerFrame = 0.0;
    RenderStats stats;
};

Measure Frames(EngineContext& context, WindowService& window, int frames) {
    for (int i = 0; i < 5; ++i) context.RunFrames(1);  // warm-up: uploads, first compiles
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < frames; ++i) context.RunFrames(1);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {seconds / frames, window.Stats()};
}

// Behind the first spawn point at eye height, looking down the street it faces.
bool PlaceStreetView(EngineContext& context, Transform& camera) {
    const GameObject* spawn = context.Find("Spawn_0");
    if (!spawn) return false;
    const Transform& at = spawn->GetTransform();
    camera.SetPosition(at.Position() - at.Forward() * 6.0f + Vector3::Up() * 3.0f);
    camera.SetRotation(Quaternion::Euler(8.0f, at.EulerAngles().y, 0.0f));
    return true;
}

// Elevated views over the park and the harbour, for pictures of the whole city.
void PlaceNamedView(const std::string& view, Transform& camera) {
    if (view == "park") {
        camera.SetPosition({-124, 125, 30});  // above the street between the two park blocks
        camera.SetRotation(Quaternion::Euler(38, 0, 0));
    } else if (view == "harbour") {
        camera.SetPosition({60, 45, -430});
        camera.SetRotation(Quaternion::Euler(18, 200, 0));
    } else if (view == "underwater") {
        camera.SetPosition({60, -3, -600});
        camera.SetRotation(Quaternion::Euler(-5, 180, 0));
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 60;
    std::string screenshot, view = "street";
    int waterType = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--frames")) frames = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--screenshot")) screenshot = argv[i + 1];
        if (!std::strcmp(argv[i], "--view")) view = argv[i + 1];
        if (!std::strcmp(argv[i], "--water-type")) waterType = std::atoi(argv[i + 1]);
    }
    EngineOptions options;
    options.memoryOnlyPrefs = true;
    Engine engine(options);
    EngineContext& context = engine.Context();
    InstallGame(context, engine.Content());
    WindowOptions windowOptions;
    windowOptions.vsync = false;
    windowOptions.resizable = false;
    std::string error;
    WindowService* window = AddWindowService(context, windowOptions, error);
    if (!window) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    window->SetPacing(false);
    if (auto* prefs = context.Service<PrefsService>())
        prefs->Store().SetInt("WaterType", waterType);

    if (!context.LoadSceneNow("Boot", false, &error)) {
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        return 1;
    }
    GameObject& cameraObject = context.CreateObject("BenchCamera");
    context.DontDestroyOnLoad(cameraObject);
    cameraObject.AddComponent<Camera>().farClipPlane = 1500.0f;
    const Measure empty = Frames(context, *window, frames);

    if (!context.LoadSceneNow("OnlineWorld", false, &error) ||
        !PlaceStreetView(context, cameraObject.GetTransform())) {
        std::fprintf(stderr, "bench_render: OnlineWorld: %s\n", error.c_str());
        return 1;
    }
    const Measure city = Frames(context, *window, frames);
    PlaceNamedView("park", cameraObject.GetTransform());
    const Measure overview = Frames(context, *window, frames);
    Application* app = context.Service<Application>();
    if (!app) app = &context.AddService(std::make_unique<Application>());
    app->SetQualityLevel(0);
    const Measure lowest = Frames(context, *window, frames);
    app->SetQualityLevel(Application::kQualityLevelCount - 1);
    if (!screenshot.empty()) {
        if (view == "street") PlaceStreetView(context, cameraObject.GetTransform());
        PlaceNamedView(view, cameraObject.GetTransform());
        window->CaptureNextFrame(screenshot);
        context.RunFrames(1);
    }

    std::printf("renderer, OnlineWorld street view, 1280x720, %d frames each (%s)\n", frames,
                window->Window().GlVersion().c_str());
    std::printf("  city view: %zu draw calls (%zu of them shadow), %zu triangles, %zu instances\n",
                city.stats.drawCalls, city.stats.shadowDrawCalls, city.stats.triangles,
                city.stats.instances);
    std::printf(
        "  elevated view over the park: %zu draw calls, %zu triangles, %zu "
        "instances\n",
        overview.stats.drawCalls, overview.stats.triangles, overview.stats.instances);
    std::printf(
        "  the same at the lowest quality: %zu draw calls (%zu of them shadow), %zu triangles, "
        "%zu instances; frame time lowest / finest quality: %.2f\n",
        lowest.stats.drawCalls, lowest.stats.shadowDrawCalls, lowest.stats.triangles,
        lowest.stats.instances, lowest.secondsPerFrame / overview.secondsPerFrame);
    std::printf("  empty scene: %zu draw calls\n", empty.stats.drawCalls);
    std::printf(
        "  frame time, street view / empty scene: %.2f; over the park / empty scene: %.2f\n",
        city.secondsPerFrame / empty.secondsPerFrame,
        overview.secondsPerFrame / empty.secondsPerFrame);
    std::printf("  goal: at most 100 draw calls: %s\n",
                city.stats.drawCalls <= 100 ? "met" : "NOT met");
    return 0;
}

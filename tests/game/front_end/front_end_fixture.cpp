/*
 * Runs the real game with its front end inside a test and gives tests a player's view of it: load
 * a scene, let time pass, tap and type, then read texts, scenes, prefs and log lines. All of it
 * works on the one engine context that the fixture owns. Helpers that can fail record a gtest
 * failure with the reason and also return false, so a caller can stop with ASSERT_TRUE. Waiting
 * comes in two kinds, by game time and by wall clock.
 */
#include "game/front_end/front_end_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "front_end/front_end_components.h"
#include "match/game_components.h"
#include "match/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/network/network_session.h"
#include "platform/storage/prefs_service.h"
#include "platform/ui/ui_driver.h"

namespace tess {

namespace {

// With an empty path the prefs stay in memory, so such a test starts without stored values and
// leaves none behind.
EngineOptions OptionsFor(const std::filesystem::path& dataDir) {
    EngineOptions options;
    options.dataDir = dataDir;
    options.memoryOnlyPrefs = dataDir.empty();
    return options;
}

// Searches scene by scene, each root before its children, and returns the first match, so with
// duplicate names the earlier one wins. Null if there is none.
GameObject* FindByName(const EngineContext& context, std::string_view name) {
    for (const Scene* scene : context.LoadedScenes()) {
        for (GameObject* root : scene->RootObjects()) {
            if (root->Name() == name) return root;
            if (Transform* found = root->GetTransform().FindDeep(name)) return &found->Object();
        }
    }
    return nullptr;
}

}  // namespace

FrontEndFixture::FrontEndFixture(const std::filesystem::path& dataDir)
    : engine_(std::make_unique<Engine>(OptionsFor(dataDir))) {
    InstallGame(Context(), engine_->Content());
    InstallFrontEnd(Context());
}

FrontEndFixture::~FrontEndFixture() = default;

Prefs& FrontEndFixture::GetPrefs() {
    return Context().Service<PrefsService>()->Store();
}

NetworkSession& FrontEndFixture::Session() {
    return *Context().Service<NetworkSession>();
}

bool FrontEndFixture::Boot() {
    std::string error;
    // The first entry of the build list is the start scene, as in a normal launch.
    const bool loaded = Context().LoadSceneNow(Context().BuildScenes().at(0), false, &error);
    EXPECT_TRUE(loaded) << error;
    return loaded;
}

bool FrontEndFixture::LoadScene(std::string_view name) {
    std::string error;
    const bool loaded = Context().LoadSceneNow(name, false, &error);
    EXPECT_TRUE(loaded) << error;
    return loaded;
}

void FrontEndFixture::RunSeconds(double seconds) {
    Context().RunSeconds(seconds);
}

// Counts game time, which runs as fast as frames can be computed. The condition is tested before
// the deadline, so one that holds already costs no frame, and one met by the very last frame still
// counts.
bool FrontEndFixture::RunUntil(const std::function<bool()>& done, double maxSeconds) {
    const double end = Context().Time().Time() + maxSeconds;
    while (!done()) {
        if (Context().Time().Time() >= end) return false;
        Context().RunFrames(1);
    }
    return true;
}

// For results that depend on real time, such as a connect timeout. Game time goes on during the
// wait, so timers in the scene may run out meanwhile.
bool FrontEndFixture::RunUntilReal(const std::function<bool()>& done, double maxRealSeconds) {
    const auto end =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        Context().RunFrames(1);
        // Gives other threads time to work and keeps the loop from burning through thousands of
        // frames while it waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool FrontEndFixture::RunUntilScene(std::string_view name, double maxSeconds) {
    return RunUntil([&] { return ActiveScene() == name; }, maxSeconds);
}

bool FrontEndFixture::RunUntilMatchSetUp(double maxSeconds) {
    const bool setUp = RunUntil(
        [&] {
            // There is no hub until the match scene has made one, so null means not ready yet and
            // not a failure.
            const GameManager* hub = GameManager::Instance(Context());
            return hub && hub->Init;
        },
        maxSeconds);
    // One extra frame lets the rest of the scene react to the finished set-up. It runs after a
    // timeout too, but the result was fixed before it.
    Context().RunFrames(1);
    return setUp;
}

std::string FrontEndFixture::ActiveScene() const {
    const Scene* scene = engine_->Context().ActiveScene();
    // Without an active scene the name is empty, so RunUntilScene simply keeps waiting.
    return scene ? scene->Name() : std::string();
}

bool FrontEndFixture::Tap(std::string_view widget) {
    std::string error;
    const bool tapped = TapWidget(Context(), widget, &error);
    EXPECT_TRUE(tapped) << "tap " << widget << ": " << error;
    return tapped;
}

bool FrontEndFixture::Type(std::string_view field, std::string_view text, bool submit) {
    std::string error;
    const bool typed = TypeIntoField(Context(), field, text, submit, &error);
    EXPECT_TRUE(typed) << "type into " << field << ": " << error;
    return typed;
}

std::string FrontEndFixture::TextOf(std::string_view widget) const {
    return WidgetText(engine_->Context(), widget);
}

// False for a hidden object and for a name that doesn't exist, so a misspelt name passes an
// EXPECT_FALSE. An active object under an inactive parent counts as hidden.
bool FrontEndFixture::Shown(std::string_view name) const {
    const GameObject* object = FindByName(engine_->Context(), name);
    return object && object->ActiveInHierarchy();
}

// The whole line must match, unlike LogContaining, which looks for a part of it.
int FrontEndFixture::LogCount(std::string_view line) const {
    int count = 0;
    for (const Log::Line& each : engine_->Context().GetLog().Lines())
        count += each.text == line ? 1 : 0;
    return count;
}

// Counts lines and not occurrences: a line that holds the text twice adds one.
int FrontEndFixture::LogContaining(std::string_view text) const {
    int count = 0;
    for (const Log::Line& line : engine_->Context().GetLog().Lines())
        count += line.text.find(text) != std::string::npos ? 1 : 0;
    return count;
}

// Test name and process id keep tests that run in parallel apart. Two folders in one test need
// different names, since the constructor empties its path first.
TempFolder::TempFolder(std::string_view name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = std::filesystem::temp_directory_path() /
            ("tess-" + std::string(name) + "-" + std::string(info ? info->name() : "test") + "-" +
             std::to_string(::getpid()));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    // The overload with an error code doesn't throw on a failed removal, which in a destructor
    // would end the whole test run.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace tess

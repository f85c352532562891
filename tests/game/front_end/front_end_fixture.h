#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/engine_context.h"
#include "platform/engine.h"
#include "platform/net/net_settings.h"
#include "platform/storage/prefs.h"

namespace tess {

class NetworkSession;

// One start of the game headless, from the real content: the engine set-up with the match
// and the front end installed. With a data folder the preferences are the real store in
// it, so a second fixture on the same folder is the next start of the same player.
class FrontEndFixture {
public:
    explicit FrontEndFixture(const std::filesystem::path& dataDir = {});
    ~FrontEndFixture();

    EngineContext& Context() { return engine_->Context(); }
    Prefs& GetPrefs();
    NetworkSession& Session();

    // Loads the boot scene (build index 0) as the game's start does.
    bool Boot();
    bool LoadScene(std::string_view name);
    void RunSeconds(double seconds);
    // Runs frames until `done` holds; false when `maxSeconds` of game time pass first.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds);
    bool RunUntilScene(std::string_view name, double maxSeconds);
    // Until the match hub has finished its set-up (and one frame more, for the overlays).
    bool RunUntilMatchSetUp(double maxSeconds = 10.0);
    // For waits on a network: frames paced in real time, until `done` or `maxRealSeconds`.
    bool RunUntilReal(const std::function<bool()>& done, double maxRealSeconds);
    // The active scene's name, "" when none.
    std::string ActiveScene() const;

    // The player's hand on the UI: taps and typing through the UI service. A failed one
    // fails the test with the reason.
    bool Tap(std::string_view widget);
    bool Type(std::string_view field, std::string_view text, bool submit = false);
    std::string TextOf(std::string_view widget) const;
    // Whether the named object exists and is shown (active in the hierarchy).
    bool Shown(std::string_view name) const;
    // Log lines equal to `line`, and lines containing `text`.
    int LogCount(std::string_view line) const;
    int LogContaining(std::string_view text) const;

private:
    std::unique_ptr<Engine> engine_;
};

// A fresh, empty folder under the test temporary folder, removed by the destructor.
class TempFolder {
public:
    explicit TempFolder(std::string_view name);
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace tess

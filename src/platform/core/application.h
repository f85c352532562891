#pragma once

#include <string_view>

#include "platform/core/engine_service.h"

namespace tess {

class EngineContext;

// What kind of machine the game runs on; the control scheme's default follows it.
enum class DeviceKind { Desktop, Handheld, Console };

// Facts about the running application and the requests game code makes of it as a whole:
// the build's version, the device kind, quitting and the graphics quality level (which the
// window applies). A run loop stops once a quit was asked for.
class Application final : public EngineService {
public:
    // Entries of the quality list, from the cheapest (0) to the finest.
    static constexpr int kQualityLevelCount = 6;

    std::string_view Version() const { return TESS_VERSION; }

    DeviceKind Device() const { return device_; }
    void SetDevice(DeviceKind device) { device_ = device; }

    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    int QualityLevel() const { return qualityLevel_; }
    // Clamped to the quality list.
    void SetQualityLevel(int level);

private:
    DeviceKind device_ = DeviceKind::Desktop;
    bool quitRequested_ = false;
    int qualityLevel_ = kQualityLevelCount - 1;
};

// The context's application service, or nullptr.
Application* ApplicationOf(const EngineContext& context);

}  // namespace tess

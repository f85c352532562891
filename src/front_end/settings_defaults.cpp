#include "front_end/settings_defaults.h"

#include <string>

#include "platform/storage/prefs.h"

namespace tess {

namespace {

constexpr int kStartingAmmo[] = {30, 3, 15};

}  // namespace

int DefaultInputType(DeviceKind device) {
    switch (device) {
        case DeviceKind::Handheld:
            return 2;
        case DeviceKind::Console:
            return 1;
        case DeviceKind::Desktop:
            break;
    }
    return 0;
}

bool EnsureSettingsDefaults(Prefs& prefs, DeviceKind device) {
    if (prefs.GetInt("SettingsFirstStart", 0) != 0) return false;
    prefs.SetInt("SettingsFirstStart", 1);
    prefs.SetFloat("SoundVolume", 1.0f);
    prefs.SetFloat("MusicVolume", 0.2f);
    prefs.SetInt("QualityLevel", 1);
    prefs.SetFloat("SensX", 1.0f);
    prefs.SetFloat("SensY", 1.0f);
    prefs.SetFloat("AimSensX", 1.0f);
    prefs.SetFloat("AimSensY", 1.0f);
    prefs.SetInt("InputType", DefaultInputType(device));
    for (int i = 0; i < 3; ++i) prefs.SetInt("Ammo" + std::to_string(i), kStartingAmmo[i]);
    prefs.SetInt("Vibration", 0);
    prefs.SetInt("ShowPing", 0);
    prefs.SetInt("ShowFps", 0);
    prefs.SetInt("TheServer", 0);
    prefs.SetString("regionString", "");
    prefs.SetInt("WaterType", 0);
    return true;
}

}  // namespace tess

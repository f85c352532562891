/*
 * Fills a preference store with starting values, at most once per store. The flag
 * "SettingsFirstStart" decides whether anything runs; past it, each key is written only where the
 * store has none, and the device kind picks the control scheme.
 */
#include "front_end/settings_defaults.h"

#include <string>

#include "platform/storage/prefs.h"

namespace tess {

namespace {

// Entry i goes to the key "Ammo" + i, so Ammo1 starts at 3. The loop that reads this runs to a
// fixed 3 and must change along with the array.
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
    // A missing flag reads as 0, which counts as a first start.
    if (prefs.GetInt("SettingsFirstStart", 0) != 0) return false;
    prefs.SetInt("SettingsFirstStart", 1);
    // A value stored before the defaults were ever written (by the shop, say) is kept.
    const auto setFloat = [&](std::string_view key, float value) {
        if (!prefs.HasKey(key)) prefs.SetFloat(key, value);
    };
    const auto setInt = [&](std::string_view key, int value) {
        if (!prefs.HasKey(key)) prefs.SetInt(key, value);
    };
    setFloat("SoundVolume", 1.0f);
    setFloat("MusicVolume", 0.2f);
    setInt("QualityLevel", 1);
    setFloat("SensX", 1.0f);
    setFloat("SensY", 1.0f);
    setFloat("AimSensX", 1.0f);
    setFloat("AimSensY", 1.0f);
    setInt("InputType", DefaultInputType(device));
    for (int i = 0; i < 3; ++i) setInt("Ammo" + std::to_string(i), kStartingAmmo[i]);
    setInt("Vibration", 0);
    setInt("ShowPing", 0);
    setInt("ShowFps", 0);
    setInt("TheServer", 0);
    if (!prefs.HasKey("regionString")) prefs.SetString("regionString", "");
    setInt("WaterType", 0);
    return true;
}

}  // namespace tess

#pragma once

#include "platform/core/application.h"

namespace tess {

class Prefs;

// The control scheme a device starts with: 2 Touch on a hand-held device, 1 Controller on a
// console, 0 KBM otherwise.
int DefaultInputType(DeviceKind device);

// Writes the settings' first-start values, the shop's starting ammunition ("Ammo" + i)
// included, and marks them written ("SettingsFirstStart" = 1); a key that already holds a
// value keeps it. Does nothing once they are written, so every screen that reads a setting
// (settings, shop, inventory) may call it first. True when it wrote them now.
bool EnsureSettingsDefaults(Prefs& prefs, DeviceKind device);

}  // namespace tess

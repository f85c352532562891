#pragma once

#include <iosfwd>

#include "app/runner/runner_options.h"

namespace tess {

// Whether a window can open here (an X11 or Wayland display is named).
bool HasDisplay();

// Runs the game in a window: the same start as the headless run, at real time with vsync
// and 60 fps pacing, until the window closes (or --frames / --seconds pass). With
// --screenshot it steps --frames fixed frames, writes the last one as a PNG and exits.
// Exit status 1 when the window or the screenshot fails, 2 for usage errors.
int RunWindowed(const RunnerOptions& options, std::ostream& out, std::ostream& err);

}  // namespace tess

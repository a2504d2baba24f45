// Shortening of paths and texts with "..." to fit a pixel width, and the
// debugger test.
#pragma once
#include "platform/ui/TextMetrics.h"

namespace qv {

// One step of shortening a folder path that ends in a delimiter:
// "/home/ann/Pictures/" becomes "/.../ann/Pictures/", then "/.../Pictures/".
void DropFirstFolder(String& folder);
// Path shortened to fit the window's outer width less margin and the width
// of extraText: folders go first, then the drive, and only then is the end
// cut. Without a window (or its font) the path comes back unchanged.
String FitPathToWidth(HWND window, const String& path, int margin, const String& extraText);
// The same against any measure, for callers and tests that have one.
String FitPathToWidth(TWindowTextMeter* meter, const String& path, int margin,
                      const String& extraText);
// Text cut at the end so that text + "..." fits maxWidth; trailing blanks,
// commas and full stops go before "..." is appended. Both fitting routines
// cut whole UTF-8 characters.
String FitTextToWidth(TCanvas& canvas, const String& text, int maxWidth);
// True when a debugger is attached to this process.
bool RunningUnderDebugger();

}  // namespace qv

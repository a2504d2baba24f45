// The saver's run state: the run mode, the host's window and what a Linux
// screen-saver host asked for, fixed once at start-up from the command line
// (src/app/ScreenSaverUtils.h) and read by the show and the dialog.
#pragma once
#include <cstdint>

#include "platform/core/Types.h"

namespace qv {

// The run modes, in this order (the values are stored as one byte).
enum TSaverMode : std::uint8_t { smChangePassword, smPreview, smConfigure, smSaver };

// The run mode; smConfigure until the command line has been read.
extern TSaverMode SaverMode;
// The window id given on the command line; 0 = none or not a number.
extern HWND ParentWindow;

// True when the show runs inside a host's window (ParentWindow), which the
// host owns with its input and lifetime: no window of our own, no grab, no
// password check, no single-instance guard.
extern bool HostedMode;

// Settings a host's own dialog may set on the command line (XScreenSaver's
// writes them from quorlune.xml); each one given replaces the stored one for
// this show only. -1 = not given. The options and their ranges are those of
// SettingsTable.h.
struct THostSettings {
  std::int32_t Speed = -1;              // --speed 1..1000
  std::int32_t StretchMode = -1;        // --stretch 0..2
  std::int32_t UpdateFrequency = -1;    // --minutes 0..10000
  std::int32_t DisplayInSequence = -1;  // --in-order 1, --random 0
  std::int32_t ShowQuindleInfo = -1;    // --info 1, --no-info 0
  bool operator==(const THostSettings&) const = default;
};

// The settings of the host's command line, in hosted mode.
extern THostSettings HostSettings;

// True when the host's window came with --window-id: a settings preview,
// which always shows the show as its own, never one monitor's part of a
// desktop-wide show.
extern bool HostedPreview;

}  // namespace qv

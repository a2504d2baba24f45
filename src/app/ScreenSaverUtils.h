// The run mode and the host's window, both fixed by the command line once at
// start-up and read by the rest of the program.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Types.h"

namespace qv {

// The run modes, in this order (the values are stored as one byte).
enum TSaverMode : std::uint8_t { smChangePassword, smPreview, smConfigure, smSaver };

// The run mode; smConfigure until ParseCommandLine has run.
extern TSaverMode SaverMode;
// The window id given on the command line; 0 = none or not a number.
extern HWND ParentWindow;

// What a command line selects.
struct TSaverCommand {
  TSaverMode Mode = smConfigure;
  HWND Parent = 0;
  bool operator==(const TSaverCommand&) const = default;
};

// The command-line grammar alone: switches a, c, l, p, s after "/" or "-",
// the window id after ":" or as the second argument. args excludes the
// program name.
TSaverCommand ParseSaverArguments(const std::vector<String>& args);

// Sets SaverMode and ParentWindow from the process command line; in
// smChangePassword it ends by changing the password, which ends the process.
void ParseCommandLine();

// ---- The Linux screen-saver hosts' own protocol
// XScreenSaver (and the hosts that follow its hack protocol) start a saver
// with their own options and hand it a window to draw in. Those options are
// read before the Windows switches; a command line without them keeps the
// Windows meaning.

// True when the show runs inside a host's window (ParentWindow), which the
// host owns with its input and lifetime: no window of our own, no grab, no
// password check, no single-instance guard.
extern bool HostedMode;

// Settings a host's own dialog may set on the command line (XScreenSaver's
// writes them from quorlune.xml); each one given replaces the stored one for
// this show only. -1 = not given. The options and their ranges are those of
// SettingsTable.h.
struct THostSettings {
  std::int32_t Speed = -1;            // --speed 1..1000
  std::int32_t StretchMode = -1;      // --stretch 0..2
  std::int32_t UpdateFrequency = -1;  // --minutes 0..10000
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

struct THostCommand {
  enum TKind { hcNone, hcHosted, hcHelp, hcVersion, hcError };
  TKind Kind = hcNone;
  // hcHosted: the window to draw in; 0 = the root window.
  HWND Window = 0;
  // hcHosted: the window came with --window-id (a preview pane).
  bool Preview = false;
  THostSettings Settings;
  // hcError: what was wrong, for the user.
  String Error;
  bool operator==(const THostCommand&) const = default;
};

// Reads the hosts' options: --root / -root (the window of
// XSCREENSAVER_WINDOW, else the root window), --window-id ID / -window-id ID
// (decimal or hexadecimal), the standard options a host may pass to any
// saver (-fps, -install, -visual NAME, -mono, -pair, with one or two
// dashes), which are accepted and ignored, the settings of THostSettings,
// --help (also -h and -help) and --version. Without --root or
// --window-id, the command line is a host's only when it has nothing but
// standard options and screensaverWindow (XSCREENSAVER_WINDOW, nullptr when
// unset) is set. args excludes the program name.
THostCommand ParseHostArguments(const std::vector<String>& args, const char* screensaverWindow);

// The text --help prints.
String HostUsage();

// The line --version prints: the display name and the version.
String VersionText();

// Reads the process command line and environment as ParseHostArguments;
// in hosted mode sets SaverMode (smSaver), ParentWindow, HostedMode and
// HostedPreview.
THostCommand ParseHostCommandLine();

// Replaces what ParseCommandLine runs in smChangePassword (normally
// ChangePasswordOfThisSystem, which never returns), so tests can run the whole
// routine in-process. An empty routine restores the normal one.
void SetChangePasswordRoutineForTesting(std::function<void()> routine);

}  // namespace qv

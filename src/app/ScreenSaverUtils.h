// The command lines that fix the run state (saver/RunState.h) once at
// start-up: the Windows screen-saver switches and the Linux hosts' options.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Types.h"
#include "saver/RunState.h"

namespace qv {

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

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

// Replaces what ParseCommandLine runs in smChangePassword (normally
// ChangeScreenSaverPassword, which never returns), so tests can run the whole
// routine in-process. An empty routine restores the normal one.
void SetChangePasswordRoutineForTesting(std::function<void()> routine);

}  // namespace qv

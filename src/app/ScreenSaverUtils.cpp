/*
 * Turns the program's arguments into a run mode and a window for the show. ParseSaverArguments
 * reads Windows-style switches (/s, /p 1234, /c:1234), and ParseHostArguments reads a screen-saver
 * host's options together with the XSCREENSAVER_WINDOW value. Both are pure and return a command.
 * ParseCommandLine and ParseHostCommandLine feed them the process arguments and write the results
 * into the shared globals: SaverMode and ParentWindow always, plus HostedMode, HostSettings and
 * HostedPreview for a host. In change-password mode, ParseCommandLine runs a routine that tests
 * can replace, or the system's own when none is set.
 */
#include "app/ScreenSaverUtils.h"

#include <cstdlib>

#include "platform/core/SysUtils.h"
#include "platform/core/System.h"
#include "saver/ScreenSaverPassword.h"
#include "saver/SettingsTable.h"

namespace qv {

namespace {

// A function-local static, so it is empty until a test installs a routine; while empty,
// ParseCommandLine falls back to the system's own change-password step.
std::function<void()>& ChangePasswordRoutine() {
  static std::function<void()> routine;
  return routine;
}

// Only the letters A to Z change; other bytes stay as they are.
String LowerAscii(String text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace

TSaverCommand ParseSaverArguments(const std::vector<String>& args) {
  TSaverCommand command;  // smConfigure, no window
  if (args.empty()) return command;

  // For example, "/P" is lowered to "/p", and then "p" is left after the prefix is dropped.
  String s = LowerAscii(args[0]);
  // "/" and then "-" are dropped separately, so /s, -s and /-s all give "s";
  // a lone "/" or "-" stays.
  if (s.size() > 1 && s[0] == '/') s.erase(0, 1);
  if (s.size() > 1 && s[0] == '-') s.erase(0, 1);

  // Only the first letter counts, so "/scr" gives the saver and "/configure" gives configure.
  switch (s.empty() ? '\0' : s[0]) {
    case 'a':
      command.Mode = smChangePassword;
      break;
    case 'c':
      command.Mode = smConfigure;
      break;
    case 'l':
    case 'p':
      command.Mode = smPreview;
      break;
    case 's':
      command.Mode = smSaver;
      break;
    default:
      break;  // any other letter: configure
  }

  String handleText;
  // "/c:1234" leaves s = "c:1234", so the text after the colon is used. "/p 1234" takes the second
  // argument. A lone "/s" tries "s", which fails to convert and gives window 0.
  if (s.size() >= 3 && s[1] == ':')
    handleText = s.substr(2);  // "/c:1234"
  else if (args.size() >= 2)
    handleText = args[1];  // "/p 1234"
  else
    handleText = s;  // normally not a number
  // The window id is the 32-bit value bit for bit; a failed conversion is 0.
  command.Parent = static_cast<HWND>(TryStrToInt(handleText).value_or(0));
  return command;
}

void ParseCommandLine() {
  // ParseSaverArguments alone decides the mode: an empty argument list comes back as configure
  // with no window.
  SaverMode = smConfigure;
  std::vector<String> args;
  for (int i = 1; i <= ParamCount(); ++i) args.push_back(ParamStr(i));
  TSaverCommand command = ParseSaverArguments(args);
  SaverMode = command.Mode;
  ParentWindow = command.Parent;
  if (SaverMode == smChangePassword) {
    if (ChangePasswordRoutine())
      ChangePasswordRoutine()();
    else
      ChangePasswordOfThisSystem();
  }
}

namespace {

// The option without its one or two leading dashes; empty when it has none.
String HostOptionName(const String& arg) {
  // Both "-root" and "--root" give "root". A bare "--" has only two characters, so it falls to the
  // one-dash rule and gives "-".
  if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-') return arg.substr(2);
  if (arg.size() > 1 && arg[0] == '-') return arg.substr(1);
  return String();
}

// A window id as hosts write it: decimal, or hexadecimal after 0x or 0X,
// digits of either case. 0 when it is none.
HWND WindowIdOf(const String& text) {
  std::optional<std::int32_t> value = TryStrToInt(text);
  // Zero, negative and unconvertible texts all give 0, the value callers treat as "no window".
  return value && *value > 0 ? static_cast<HWND>(*value) : 0;
}

// The settings a host may give, each with its field.
struct THostOption {
  const TSettingInfo* Setting;
  // A pointer to member lets one loop write whichever THostSettings field the matched option
  // names.
  std::int32_t THostSettings::*Field;
};
constexpr THostOption kHostOptions[] = {
    {&SpeedSetting, &THostSettings::Speed},
    {&StretchModeSetting, &THostSettings::StretchMode},
    {&UpdateFrequencySetting, &THostSettings::UpdateFrequency},
    {&DisplayInSequenceSetting, &THostSettings::DisplayInSequence},
    {&ShowQuindleInfoSetting, &THostSettings::ShowQuindleInfo},
};

const THostOption* HostOptionNamed(const String& name) {
  for (const THostOption& option : kHostOptions) {
    const TSettingInfo& setting = *option.Setting;
    // A name matches either the option's on-name or its off-name; settings without an off-name
    // have a null HostOffOption, which is checked first.
    if (name == setting.HostOption || (setting.HostOffOption && name == setting.HostOffOption))
      return &option;
  }
  return nullptr;
}

}  // namespace

THostCommand ParseHostArguments(const std::vector<String>& args, const char* screensaverWindow) {
  THostCommand command;
  bool root = false, onlyStandard = true;
  HWND windowId = 0;
  // Arguments are read in order, and help, version or the first error returns at once, so
  // whichever comes first wins.
  for (size_t i = 0; i < args.size(); ++i) {
    const String name = HostOptionName(args[i]);
    // "-h" alone: "/h" keeps its Windows meaning (the dialog).
    if (name == "help" || args[i] == "-h") {
      command.Kind = THostCommand::hcHelp;
      return command;
    }
    if (name == "version") {
      command.Kind = THostCommand::hcVersion;
      return command;
    }
    if (name == "root") {
      root = true;
    } else if (name == "window-id") {
      if (i + 1 >= args.size() || (windowId = WindowIdOf(args[i + 1])) == 0) {
        command.Kind = THostCommand::hcError;
        command.Error = "--window-id needs a window id, such as 0x2A00007 or 44040199";
        return command;
      }
      ++i;
    } else if (name == "visual") {
      ++i;  // the visual's name; the window's own visual is used
    } else if (const THostOption* option = HostOptionNamed(name)) {
      const TSettingInfo& setting = *option->Setting;
      std::int32_t& field = command.Settings.*option->Field;
      if (setting.Type == TSettingType::stBoolean) {
        // A boolean option takes no value: the on-name stores 1, the off-name 0, and a later one
        // overrides an earlier one.
        field = name == setting.HostOption ? 1 : 0;
        continue;
      }
      std::optional<std::int32_t> value =
          i + 1 < args.size() ? TryStrToInt(args[i + 1]) : std::nullopt;
      // A missing, non-numeric or out-of-range value ends the parse with an error naming the
      // option's own range from its setting.
      if (!value || *value < setting.Low || *value > setting.High) {
        command.Kind = THostCommand::hcError;
        command.Error = "--" + name + " needs a number from " + IntToStr(setting.Low) + " to " +
                        IntToStr(setting.High);
        return command;
      }
      field = *value;
      ++i;
    } else if (name != "fps" && name != "install" && name != "mono" && name != "pair") {
      onlyStandard = false;
    }
  }
  const bool fromEnvironment = screensaverWindow && *screensaverWindow && onlyStandard;
  // Without --root, --window-id or a usable environment window, a default command is returned and
  // the Windows switches are left to ParseCommandLine.
  if (!root && windowId == 0 && !fromEnvironment) return THostCommand();  // the Windows switches

  command.Kind = THostCommand::hcHosted;
  // --window-id marks a preview and takes priority over the environment. --root with no
  // XSCREENSAVER_WINDOW leaves Window 0, the root window.
  if (windowId != 0) {
    command.Window = windowId;
    command.Preview = true;
  } else if (screensaverWindow && *screensaverWindow) {
    command.Window = WindowIdOf(screensaverWindow);
    if (command.Window == 0) {
      command.Kind = THostCommand::hcError;
      command.Error = String("XSCREENSAVER_WINDOW names no window: \"") + screensaverWindow + "\"";
    }
  }
  return command;
}

String HostUsage() {
  return "Quindle Vorlune Screen Saver: a panorama show of your photos.\n"
         "\n"
         "usage: quorlune [--root | --window-id ID]    run inside a screen-saver host's window\n"
         "       quorlune /s                           the show over every monitor\n"
         "       quorlune /p ID                        paint the preview into window ID\n"
         "       quorlune [/c]                         the settings dialog\n"
         "       quorlune /a                           how to change the password\n"
         "       quorlune --help | -h | --version\n"
         "\n"
         "--root draws into the window in XSCREENSAVER_WINDOW, or the root window;\n"
         "ids are decimal or hexadecimal (0x...). -fps, -install, -visual NAME, -mono\n"
         "and -pair are accepted and ignored.\n"
         "\n"
         "Under a host, these replace the saved settings for the show:\n"
         "  --speed " +
         IntToStr(SpeedSetting.Low) + ".." + IntToStr(SpeedSetting.High) +
         "  --stretch 0|1|2 (none, fast, quality)  --minutes " +
         IntToStr(UpdateFrequencySetting.Low) + ".." + IntToStr(UpdateFrequencySetting.High) +
         "\n"
         "  --in-order | --random  --info | --no-info\n"
         "See quorlune(6).\n";
}

String VersionText() { return String("Quindle Vorlune Screen Saver (quorlune) ") + QV_VERSION + "\n"; }

THostCommand ParseHostCommandLine() {
  std::vector<String> args;
  for (int i = 1; i <= ParamCount(); ++i) args.push_back(ParamStr(i));
  THostCommand command = ParseHostArguments(args, std::getenv("XSCREENSAVER_WINDOW"));
  // Only a hosted command writes the globals, and it forces saver mode, whatever Windows switches
  // were also given.
  if (command.Kind == THostCommand::hcHosted) {
    SaverMode = smSaver;
    ParentWindow = command.Window;
    HostedMode = true;
    HostSettings = command.Settings;
    HostedPreview = command.Preview;
  }
  return command;
}

void SetChangePasswordRoutineForTesting(std::function<void()> routine) {
  // Replaces the routine that ParseCommandLine runs in change-password mode; an empty function
  // restores the system's own.
  ChangePasswordRoutine() = std::move(routine);
}

}  // namespace qv

#include "app/ScreenSaverUtils.h"

#include "app/ScreenSaverPassword.h"
#include "platform/core/SysUtils.h"
#include "platform/core/System.h"

namespace qv {

TSaverMode SaverMode = smConfigure;
HWND ParentWindow = 0;

namespace {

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

  String s = LowerAscii(args[0]);
  // "/" and then "-" are dropped separately, so /s, -s and /-s all give "s";
  // a lone "/" or "-" stays.
  if (s.size() > 1 && s[0] == '/') s.erase(0, 1);
  if (s.size() > 1 && s[0] == '-') s.erase(0, 1);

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
      ChangeScreenSaverPassword();
  }
}

void SetChangePasswordRoutineForTesting(std::function<void()> routine) {
  ChangePasswordRoutine() = std::move(routine);
}

}  // namespace qv

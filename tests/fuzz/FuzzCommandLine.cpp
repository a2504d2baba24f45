// The command line a host passes, as any argument vector (the input split at
// NUL bytes): ParseCommandLine always ends with a run mode and a window id,
// agrees with the grammar on its own, and, for the host's own "/x" switches,
// with the grammar written out below. The integer conversion it uses is held
// against a plain reference on every argument.
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "ReferenceRules.h"
#include "app/ScreenSaverUtils.h"
#include "platform/core/SysUtils.h"
#include "platform/core/System.h"

namespace {

int gPasswordChanges = 0;

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The host's grammar for a first argument: switch letter, then the window
// id after ":" or as the second argument.
qv::TSaverCommand ReferenceCommand(const std::vector<std::string>& args) {
  qv::TSaverCommand command;
  std::string s = Lower(args[0]);
  if (s.size() > 1 && s[0] == '/') s.erase(0, 1);
  if (s.size() > 1 && s[0] == '-') s.erase(0, 1);
  const char letter = s.empty() ? '\0' : s[0];
  if (letter == 'a') command.Mode = qv::smChangePassword;
  if (letter == 'l' || letter == 'p') command.Mode = qv::smPreview;
  if (letter == 's') command.Mode = qv::smSaver;
  const std::string handle = s.size() >= 3 && s[1] == ':' ? s.substr(2)
                             : args.size() >= 2           ? args[1]
                                                          : s;
  command.Parent = static_cast<qv::HWND>(qvfuzz::ReferenceStrToInt(handle).value_or(0));
  return command;
}

void CheckConversion(const std::string& text) {
  const std::optional<std::int32_t> value = qv::TryStrToInt(text);
  QV_FUZZ_CHECK(value == qvfuzz::ReferenceStrToInt(text));
  bool raised = false;
  try {
    QV_FUZZ_CHECK(qv::StrToInt(text) == value);
  } catch (const qv::EConvertError&) {
    raised = true;
  }
  QV_FUZZ_CHECK(raised == !value.has_value());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  qv::SetChangePasswordRoutineForTesting([] { ++gPasswordChanges; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args;
  if (size > 0) args = qvfuzz::SplitAtNul(data, size);
  for (const std::string& arg : args) CheckConversion(arg);

  std::vector<char*> argv{const_cast<char*>("quorlune")};
  for (std::string& arg : args) argv.push_back(arg.data());
  qv::SetCommandLine(static_cast<int>(argv.size()), argv.data());
  gPasswordChanges = 0;
  qv::ParseCommandLine();

  QV_FUZZ_CHECK(qv::SaverMode <= qv::smSaver);
  QV_FUZZ_CHECK(gPasswordChanges == (qv::SaverMode == qv::smChangePassword ? 1 : 0));
  const qv::TSaverCommand command = qv::ParseSaverArguments(args);
  QV_FUZZ_CHECK(command.Mode == qv::SaverMode && command.Parent == qv::ParentWindow);
  if (args.empty()) {
    QV_FUZZ_CHECK(command == qv::TSaverCommand{});
    return 0;
  }
  // Options of other hosts begin with "-"; the host's own switches with "/".
  bool ownSwitches = args[0].starts_with('/');
  for (size_t i = 1; i < args.size(); ++i) ownSwitches = ownSwitches && !args[i].starts_with('-');
  if (ownSwitches) QV_FUZZ_CHECK(command == ReferenceCommand(args));
  return 0;
}

#include "saver/ScreenSaverPassword.h"

#include <cstdlib>

#include "platform/core/MessageBox.h"
#include "platform/core/Registry.h"
#include "platform/core/System.h"
#include "saver/RunState.h"

// The system libraries' entry points use the system's calling convention.
#if defined(_WIN32)
#define QV_SYSTEM_CALL __stdcall
#else
#define QV_SYSTEM_CALL
#endif

namespace qv {

namespace {

using VerifyScreenSavePwdFn = std::int32_t(QV_SYSTEM_CALL*)(HWND window);
using PwdChangePasswordFn = std::int32_t(QV_SYSTEM_CALL*)(const char* provider, HWND window,
                                                          std::int32_t reserved1,
                                                          std::int32_t reserved2);

std::function<void(int)>& ProcessEnd() {
  static std::function<void(int)> end;
  return end;
}

[[noreturn]] void EndProcess(int exitCode) {
  if (ProcessEnd()) ProcessEnd()(exitCode);
  std::exit(exitCode);
}

// Releases a loaded library on every way out.
class TLoadedLibrary {
 public:
  explicit TLoadedLibrary(const String& fullPath) : FModule(LoadLibrary(fullPath)) {}
  ~TLoadedLibrary() {
    if (FModule) FreeLibrary(FModule);
  }
  TLoadedLibrary(const TLoadedLibrary&) = delete;
  TLoadedLibrary& operator=(const TLoadedLibrary&) = delete;
  bool Loaded() const { return FModule != nullptr; }
  void* Entry(const char* name) const { return GetProcAddress(FModule, name); }

 private:
  HMODULE FModule;
};

// Whether the desktop settings ask for a password. A value stored as text
// (some systems keep it so) is read as integer text; one that cannot be read
// at all counts as on, so the verification library still decides.
bool PasswordProtectionOn(TRegistry& reg) {
  if (!reg.ValueExists(UsePasswordValue)) return false;
  try {
    if (reg.GetDataType(UsePasswordValue) == TRegDataType::rdInteger)
      return reg.ReadInteger(UsePasswordValue) != 0;
    return TryStrToInt(reg.ReadString(UsePasswordValue)).value_or(1) != 0;
  } catch (const std::exception&) {
    return true;
  }
}

}  // namespace

bool VerifyScreenSaverPassword(HWND window) {
  TRegistry reg(KEY_ALL_ACCESS);
  if (!reg.OpenKey(DesktopRegistryKey, false)) return true;
  if (!PasswordProtectionOn(reg)) return true;

  bool result = true;
  try {
    TLoadedLibrary library(SystemFolder() + VerifyLibraryName);
    if (!library.Loaded()) return true;
    auto verify = reinterpret_cast<VerifyScreenSavePwdFn>(library.Entry(VerifyEntryName));
    // The library shows its own dialog; only the low byte of its answer counts.
    if (verify && (verify(window) & 0xFF) == 0) result = false;
  } catch (...) {
    // A check that cannot run lets the show close.
  }
  return result;
}

void ChangeScreenSaverPassword() {
  const String folder = SystemFolder();
  try {
    TLoadedLibrary library(folder + ChangeLibraryName);
    if (!library.Loaded())
      throw Exception("Could not load library " + folder + "MPR.DLL - " +
                      " The password cannot be changed");
    auto change = reinterpret_cast<PwdChangePasswordFn>(library.Entry(ChangeEntryName));
    if (!change)
      throw Exception("Libarary " + folder + "MPR.DLL does not " +
                      "contain PwdChangePasswordA used to set the password!");
    const auto window = static_cast<HWND>(StrToInt(ParamStr(2)));
    change(PasswordProviderName, window, 0, 0);
  } catch (const std::exception& e) {
    MessageBox(ParentWindow, e.what(), PasswordBoxCaption, MB_ICONERROR);
  } catch (...) {
    MessageBox(ParentWindow, String(), PasswordBoxCaption, MB_ICONERROR);
  }
  EndProcess(0);
}

void ExplainScreenLockerPassword() {
  MessageBox(ParentWindow, ScreenLockerPasswordNote, ScreenLockerNoteCaption, MB_ICONINFORMATION);
  EndProcess(0);
}

void ChangePasswordOfThisSystem() {
#if defined(_WIN32)
  ChangeScreenSaverPassword();
#else
  ExplainScreenLockerPassword();
#endif
}

void SetProcessEndForTesting(std::function<void(int exitCode)> end) {
  ProcessEnd() = std::move(end);
}

}  // namespace qv

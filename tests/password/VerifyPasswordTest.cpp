// The password check before the show closes: only an explicit refusal of
// the verification library keeps the show open, and the library is loaded
// only when the desktop settings ask for a password.
#include <gtest/gtest.h>

#include <functional>

#include "PasswordTestSupport.h"
#include "saver/ScreenSaverPassword.h"

namespace qv::test {
namespace {

constexpr HWND kWindow = 0x2A0001;

struct VerifyCase {
  const char* name;
  std::function<void(TRegistry&)> desktop;  // null: no "Control Panel\Desktop" key at all
  const char* systemFolder;
  bool mayClose;
  bool libraryLoaded;  // and released again
  bool libraryCalled;
};

void Protection(TRegistry& reg, std::int32_t value) { reg.WriteInteger(UsePasswordValue, value); }

class VerifyPasswordTest : public PasswordTest, public ::testing::WithParamInterface<VerifyCase> {};

TEST_P(VerifyPasswordTest, AnswersAsTheLibraryAndTheDesktopSettingsSay) {
  const VerifyCase& c = GetParam();
  if (c.desktop) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(DesktopRegistryKey, true));
    c.desktop(reg);
  }
  UseSystemFolder(c.systemFolder);

  EXPECT_EQ(VerifyScreenSaverPassword(kWindow), c.mayClose);
  if (c.libraryCalled) {
    // The library got the display window's own handle.
    EXPECT_EQ(Log(VerifyLog).value_or(""), std::to_string(kWindow) + "\n");
  } else {
    EXPECT_EQ(Log(VerifyLog), std::nullopt) << "the library must not be asked";
  }
  if (c.libraryLoaded) {
    EXPECT_EQ(Log(LoadLog).value_or(""), "loaded\nreleased\n");
  } else {
    EXPECT_EQ(Log(LoadLog), std::nullopt) << "nothing may be loaded";
  }
}

// "no" refuses, so every case that answers true with "no" proves that the
// library was not asked at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyPasswordTest,
    ::testing::Values(
        // name, desktop settings, system folder, may close, loaded, called
        VerifyCase{"NoDesktopKey", nullptr, "no", true, false, false},
        VerifyCase{"NoValue", [](TRegistry& reg) { reg.WriteString("Wallpaper", "x"); }, "no", true,
                   false, false},
        VerifyCase{"ValueZero", [](TRegistry& reg) { Protection(reg, 0); }, "no", true, false,
                   false},
        VerifyCase{"RefusingLibrary", [](TRegistry& reg) { Protection(reg, 1); }, "no", false, true,
                   true},
        VerifyCase{"AcceptingLibrary", [](TRegistry& reg) { Protection(reg, 1); }, "yes", true,
                   true, true},
        VerifyCase{"AnyNonZeroValue", [](TRegistry& reg) { Protection(reg, -5); }, "no", false,
                   true, true},
        VerifyCase{"MissingLibrary", [](TRegistry& reg) { Protection(reg, 1); }, "empty", true,
                   false, false},
        VerifyCase{"LibraryWithoutEntry", [](TRegistry& reg) { Protection(reg, 1); }, "noentry",
                   true, true, false},
        // Some systems keep the value as text: it is read as integer text, and
        // text that is no number counts as on, so the library still decides.
        VerifyCase{"TextOne", [](TRegistry& reg) { reg.WriteString(UsePasswordValue, "1"); }, "no",
                   false, true, true},
        VerifyCase{"TextZero", [](TRegistry& reg) { reg.WriteString(UsePasswordValue, "0"); }, "no",
                   true, false, false},
        VerifyCase{"TextNoNumber", [](TRegistry& reg) { reg.WriteString(UsePasswordValue, "on"); },
                   "no", false, true, true}),
    [](const ::testing::TestParamInfo<VerifyCase>& info) { return info.param.name; });

}  // namespace
}  // namespace qv::test

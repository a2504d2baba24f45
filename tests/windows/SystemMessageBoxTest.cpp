// Without a handler of its own the program's message box is the system's:
// a helper thread finds the box, reads its text and presses a button, as a
// user would. Needs a display (the Windows test script starts one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "platform/core/MessageBox.h"
#include "WinTestSupport.h"

namespace qv {
namespace {

// The system's dialog class, and the id of a message box's text.
constexpr const char* kDialogClass = "#32770";
constexpr int kTextId = 0xFFFF;

struct TSeenBox {
  std::string Text;
  bool Found = false;
};

// Waits up to ten seconds for the box captioned caption, then presses the
// button with buttonId.
std::thread Answer(const std::string& caption, int buttonId, TSeenBox& seen) {
  return std::thread([caption, buttonId, &seen] {
    for (int i = 0; i < 200; ++i) {
      if (::HWND box = FindWindowA(kDialogClass, caption.c_str())) {
        char text[256] = {};
        GetDlgItemTextA(box, kTextId, text, sizeof text);
        seen.Text = text;
        seen.Found = true;
        ::HWND button = GetDlgItem(box, buttonId);
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(button));
        return;
      }
      ::Sleep(50);
    }
  });
}

// Wine shows windows only with an X server; Windows always has a display.
bool HaveDisplay() {
  const bool underWine =
      GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
  const char* display = std::getenv("DISPLAY");
  return !underWine || (display && *display);
}

TEST(Win32MessageBox, TheSystemsBoxShowsTheTextAndGivesTheButtonPressed) {
  if (!HaveDisplay()) GTEST_SKIP() << "Wine without an X server shows no windows";
  struct TCase {
    std::uint32_t Flags;
    int Button;
  };
  for (const TCase& c : {TCase{MB_YESNO | MB_ICONQUESTION, IDNO}, TCase{MB_YESNO, IDYES},
                         TCase{MB_OKCANCEL | MB_ICONWARNING, IDCANCEL},
                         TCase{MB_OK | MB_ICONERROR, IDOK}}) {
    SCOPED_TRACE(c.Flags);
    const std::string caption = "Quindle test " + std::to_string(c.Flags);
    TSeenBox seen;
    std::thread user = Answer(caption, c.Button, seen);
    const int answer = MessageBox(0, "Delete the picture?", caption, c.Flags);
    user.join();
    EXPECT_TRUE(seen.Found);
    EXPECT_EQ(seen.Text, "Delete the picture?");
    EXPECT_EQ(answer, c.Button);
  }
}

}  // namespace
}  // namespace qv

// The system's message box on a real screen: found by its caption, modal,
// answering Enter and Escape as the system the program was made for does.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PrivateDisplay.h"
#include "platform/core/MessageBox.h"
#include "platform/ui/Controls.h"
#include "support/Poll.h"
#include "support/Process.h"

namespace qv {
namespace {

// Finds the box by its caption from another connection and presses keys.
void AnswerBox(const std::string& caption, std::vector<std::string> keys,
               std::atomic<bool>& found) {
  test::XDisplay display(test::PrivateServer().DisplayName());
  auto window = display.WaitForWindow({.Title = caption}, std::chrono::seconds(20));
  found = window.has_value();
  if (!window) return;
  for (const auto& key : keys) {
    test::Process xdotool("xdotool", {"key", key}, {{"DISPLAY", display.Name()}});
    xdotool.WaitForExit(std::chrono::seconds(20));
  }
}

TEST(MessageDialogTest, BoxIsFoundByCaptionAndAnswersKeys) {
  TApplication application;
  struct {
    std::uint32_t flags;
    std::vector<std::string> keys;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONERROR, {"Return"}, IDOK},
      {MB_OK | MB_ICONERROR, {"Escape"}, IDOK},  // Escape answers OK when OK stands alone
      {MB_OKCANCEL | MB_ICONWARNING, {"Return"}, IDOK},
      {MB_OKCANCEL | MB_ICONWARNING, {"Escape"}, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, {"Return"}, IDYES},
      {MB_YESNO | MB_ICONQUESTION, {"Tab", "Return"}, IDNO},
      {MB_YESNO | MB_ICONQUESTION, {"Escape", "Tab", "Return"}, IDNO},  // Escape does nothing
      {MB_OK | MB_ICONINFORMATION, {"space"}, IDOK},
  };
  int index = 0;
  for (const auto& c : cases) {
    std::string caption = "Probe box " + std::to_string(++index);
    std::atomic<bool> found{false};
    std::thread answerer(AnswerBox, caption, c.keys, std::ref(found));
    int answer = MessageBox(0, "The folder, /tmp/@x&y, does not exist.", caption, c.flags);
    answerer.join();
    EXPECT_TRUE(found) << caption;
    EXPECT_EQ(answer, c.answer) << caption;
    test::XDisplay display(test::PrivateServer().DisplayName());
    EXPECT_TRUE(display.FindWindows({.Title = caption}).empty()) << "box still open";
  }
}

// Over the show's window, which covers the screen and holds the keyboard,
// the box is on top and gets the keys; afterwards the show's window has the
// keyboard again.
TEST(MessageDialogTest, BoxOverTheShowWindowGetsTheKeys) {
  TApplication application;
  TForm* form = nullptr;
  application.CreateForm(form);
  form->BorderStyle(TFormBorderStyle::bsNone);
  form->FormStyle(TFormStyle::fsStayOnTop);
  form->SetBounds(0, 0, test::kScreenWidth, test::kScreenHeight);
  int keys = 0;
  form->OnKeyDown = [&](TObject*, std::uint16_t&, TShiftState) { ++keys; };
  form->Show();

  std::atomic<bool> found{false};
  std::thread answerer(AnswerBox, "Over the show", std::vector<std::string>{"Return"},
                       std::ref(found));
  int answer =
      MessageBox(0, "/pictures/broken.jpg cannot be read", "Over the show", MB_OK | MB_ICONERROR);
  answerer.join();
  EXPECT_TRUE(found);
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(keys, 0);  // the Return went to the box

  test::XDisplay display(test::PrivateServer().DisplayName());
  EXPECT_EQ(display.FocusWindow(), form->Handle());
  test::Process xdotool("xdotool", {"key", "x"}, {{"DISPLAY", display.Name()}});
  EXPECT_TRUE(test::WaitUntil(
      [&] {
        application.ProcessMessages();
        return keys == 1;
      },
      std::chrono::seconds(10)));
}

}  // namespace
}  // namespace qv

// The system's message box on a real screen: found by its caption, modal,
// answering Enter and Escape as the system the program was made for does.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PrivateDisplay.h"
#include "platform/core/MessageBox.h"
#include "platform/ui/Forms.h"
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

}  // namespace
}  // namespace qv

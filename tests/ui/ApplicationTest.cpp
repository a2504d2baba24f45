// The application object: start-up order, the message loop and the main
// form, the application window's style, the default error report.
#include <gtest/gtest.h>

#include <algorithm>

#include "PrivateDisplay.h"
#include "platform/ui/Controls.h"
#include "support/MessageBoxRecorder.h"
#include "support/Poll.h"

namespace qv {
namespace {

using test::TestDisplay;

class ProbeForm : public TForm {
 public:
  ProbeForm() {
    Caption = "probe form";
    OnCreate = [this](TObject*) { ++Creates; };
    OnShow = [this](TObject*) { ++Shows; };
  }
  int Creates = 0;
  int Shows = 0;
};

// A terminate request during start-up lets start-up finish, then ends the
// loop before any form is shown, whether or not the show-main-form flag
// was cleared and wherever in start-up it came.
TEST(ApplicationTest, TerminateDuringStartUpEndsLoopBeforeAnyFormIsShown) {
  enum When { BeforeCreate, InOnCreate };
  struct {
    When when;
    bool clearShowFlag;
  } cases[] = {{BeforeCreate, true}, {BeforeCreate, false}, {InOnCreate, true}};
  for (const auto& c : cases) {
    TApplication application;
    application.Title = "probe";
    if (c.when == BeforeCreate) {
      if (c.clearShowFlag) application.ShowMainForm = false;
      application.Terminate();
      EXPECT_FALSE(application.Terminated());  // the caller goes on
    }
    application.Initialize();
    ProbeForm* form = nullptr;
    application.CreateForm(form);
    if (c.when == InOnCreate) {
      // As the preview does from its creation handler.
      application.ShowMainForm = false;
      application.Terminate();
    }
    EXPECT_EQ(form->Creates, 1);
    application.Run();
    EXPECT_TRUE(application.Terminated());
    EXPECT_EQ(form->Shows, 0);
    EXPECT_EQ(form->Handle(), 0u);
    EXPECT_TRUE(TestDisplay().FindWindows({.Title = "probe form"}).empty());
  }
}

// The first form is the main form: closing it ends the loop; closing
// another form does not; a refused close query keeps the form open.
TEST(ApplicationTest, ClosingTheMainFormEndsTheLoop) {
  TApplication application;
  ProbeForm* mainForm = nullptr;
  ProbeForm* otherForm = nullptr;
  application.CreateForm(mainForm);
  application.CreateForm(otherForm);
  EXPECT_EQ(application.MainForm(), mainForm);
  int queries = 0;
  mainForm->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++queries > 1; };
  otherForm->Caption = "other form";

  std::vector<std::string> steps;
  TTimer timer(mainForm);
  timer.Interval(10);
  timer.OnTimer = [&](TObject*) {
    switch (steps.size()) {
      case 0:
        steps.push_back(TestDisplay().Viewable(mainForm->Handle()) ? "main shown" : "main hidden");
        otherForm->Show();
        otherForm->Show();  // already visible: no second OnShow
        otherForm->Close();
        steps.push_back(otherForm->Visible() ? "other open" : "other closed");
        break;
      case 2:
        mainForm->Close();  // refused
        steps.push_back(mainForm->Visible() ? "refused" : "closed early");
        break;
      case 3:
        mainForm->Close();
        steps.push_back(mainForm->Visible() ? "still open" : "closed");
        break;
      default:
        break;
    }
  };
  timer.Enabled(true);
  application.Run();
  EXPECT_EQ(steps, (std::vector<std::string>{"main shown", "other closed", "refused", "closed"}));
  EXPECT_EQ(mainForm->Shows, 1);
  EXPECT_EQ(otherForm->Shows, 1);
  EXPECT_EQ(queries, 2);
  EXPECT_TRUE(application.Terminated());
}

// SetWindowLong(GWL_EXSTYLE) replaces the whole style: afterwards the
// application window carries exactly the tool-window style, and the window
// manager sees exactly the skip-taskbar and skip-pager states.
TEST(ApplicationTest, ApplicationWindowCarriesExactlyTheToolWindowStyle) {
  const std::int32_t before[] = {0, WS_EX_APPWINDOW, WS_EX_APPWINDOW | WS_EX_TOPMOST,
                                 WS_EX_TOOLWINDOW | WS_EX_TOPMOST, WS_EX_TOOLWINDOW};
  for (std::int32_t previous : before) {
    TApplication application;
    application.Title = "styled application";
    HWND window = application.Handle();
    ASSERT_NE(window, 0u);
    SetWindowLong(window, GWL_EXSTYLE, previous);
    EXPECT_EQ(GetWindowLong(window, GWL_EXSTYLE), previous);
    EXPECT_EQ(SetWindowLong(window, GWL_EXSTYLE, WS_EX_TOOLWINDOW), previous);
    EXPECT_EQ(GetWindowLong(window, GWL_EXSTYLE), WS_EX_TOOLWINDOW);
    auto states = TestDisplay().AtomProperty(window, "_NET_WM_STATE");
    std::sort(states.begin(), states.end());
    EXPECT_EQ(states,
              (std::vector<std::string>{"_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_SKIP_TASKBAR"}))
        << "previous style " << previous;
    EXPECT_FALSE(TestDisplay().Viewable(window));  // hidden, as it should stay
    EXPECT_EQ(TestDisplay().Title(window), "styled application");
  }
  EXPECT_EQ(GetWindowLong(0, GWL_EXSTYLE), 0);
  EXPECT_EQ(SetWindowLong(0x7FFFFFF0, GWL_EXSTYLE, WS_EX_TOOLWINDOW), 0);  // no such window
}

// An error escaping an event handler goes to the default report: the
// error's text, captioned with the title, an error box; the loop goes on.
TEST(ApplicationTest, EscapingErrorsGoToTheDefaultReport) {
  TApplication application;
  application.Title = "Probe Title";
  test::MessageBoxRecorder boxes;
  ProbeForm* form = nullptr;
  application.CreateForm(form);
  int ticks = 0;
  TTimer timer(form);
  timer.Interval(5);
  timer.OnTimer = [&](TObject*) {
    if (++ticks == 1) throw Exception("the picture cannot be read");
    if (ticks == 3) form->Close();
  };
  timer.Enabled(true);
  form->OnShow = [](TObject*) { throw std::runtime_error("show failed"); };
  application.Run();
  EXPECT_EQ(ticks, 3);  // the timer ran on after the error
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].Text, "show failed");
  EXPECT_EQ(boxes.Boxes()[1].Text, "the picture cannot be read");
  for (const auto& box : boxes.Boxes()) {
    EXPECT_EQ(box.Caption, "Probe Title");
    EXPECT_EQ(box.Flags, MB_OK | MB_ICONERROR);
  }
}

}  // namespace
}  // namespace qv

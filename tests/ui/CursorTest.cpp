// The pointer over the program's windows: hidden while the display count is
// below zero, the hourglass while the screen cursor says so, at once even
// inside a handler that blocks the loop.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "Pump.h"
#include "platform/ui/Controls.h"
// Xlib last: its macros clash with GoogleTest's names.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace qv {
namespace {

// The cursor image the server shows now: its pixels (ARGB), empty when it
// cannot be read.
std::vector<unsigned long> CursorImage(Display* display) {
  XSync(display, False);
  XFixesCursorImage* image = XFixesGetCursorImage(display);
  if (!image) return {};
  std::vector<unsigned long> pixels(
      image->pixels, image->pixels + static_cast<size_t>(image->width) * image->height);
  XFree(image);
  return pixels;
}

bool Invisible(const std::vector<unsigned long>& pixels) {
  for (unsigned long p : pixels)
    if ((p >> 24) & 0xFF) return false;
  return true;
}

TEST(CursorTest, DisplayCountAndHourglassTakeEffectAtOnce) {
  TApplication application;
  TForm* form = nullptr;
  application.CreateForm(form);
  form->BorderStyle(TFormBorderStyle::bsNone);
  form->FormStyle(TFormStyle::fsStayOnTop);
  form->SetBounds(0, 0, test::kScreenWidth, test::kScreenHeight);
  form->Show();
  Display* display = XOpenDisplay(test::PrivateServer().DisplayName().c_str());
  ASSERT_NE(display, nullptr);
  int eventBase, errorBase;
  ASSERT_TRUE(XFixesQueryExtension(display, &eventBase, &errorBase));
  test::Xdotool({"mousemove", "200", "200"});
  application.ProcessMessages();
  const auto normal = CursorImage(display);
  ASSERT_FALSE(normal.empty());
  EXPECT_FALSE(Invisible(normal));

  // Checked inside a handler: no loop runs between the call and the check.
  std::vector<std::string> steps;
  TTimer timer(form);
  timer.Interval(1);
  timer.OnTimer = [&](TObject*) {
    timer.Enabled(false);
    auto now = [&] { return CursorImage(display); };
    EXPECT_EQ(ShowCursor(false), -1);
    steps.push_back(Invisible(now()) ? "hidden" : "shown");
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    steps.push_back(Invisible(now()) ? "hidden" : "shown");
    EXPECT_EQ(ShowCursor(true), 0);
    steps.push_back(now() == normal ? "normal" : "other");
    Screen->Cursor(TCursor::crHourGlass);
    auto hourglass = now();
    steps.push_back(!Invisible(hourglass) && hourglass != normal ? "hourglass" : "no hourglass");
    Screen->Cursor(TCursor::crDefault);
    steps.push_back(now() == normal ? "normal" : "other");
  };
  timer.Enabled(true);
  ASSERT_TRUE(test::PumpUntil([&] { return steps.size() == 5; }));
  EXPECT_EQ(steps, (std::vector<std::string>{"hidden", "hidden", "normal", "hourglass", "normal"}));
  XCloseDisplay(display);
}

}  // namespace
}  // namespace qv

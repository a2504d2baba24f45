// The fitting routines measured with a real font under a real X server.
#include <gtest/gtest.h>

#include "PrivateDisplay.h"
#include "lib/QWindowsFuncs.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TextMetrics.h"
// Xlib last: its macros clash with GoogleTest's names.
#include <X11/Xlib.h>

namespace qv {
namespace {

TEST(TextFittingTest, FitTextToWidthCutsToTheLongestFittingText) {
  TApplication application;
  auto canvas = CreateFontCanvas(TFont{"Tahoma", 13, false, 0});
  ASSERT_TRUE(canvas);
  const String text = "Panorama of the harbour at dawn, seen from the lighthouse";
  int full = canvas->TextWidth(text);
  EXPECT_EQ(FitTextToWidth(*canvas, text, full), text);  // fits as it is
  for (int maxWidth : {full - 1, full / 2, 120, 40}) {
    String fitted = FitTextToWidth(*canvas, text, maxWidth);
    ASSERT_GE(fitted.size(), 3u) << maxWidth;
    EXPECT_EQ(fitted.substr(fitted.size() - 3), "...") << maxWidth;
    EXPECT_LE(canvas->TextWidth(fitted), maxWidth) << fitted;
    // One more character of the text would not fit.
    String kept = fitted.substr(0, fitted.size() - 3);
    ASSERT_EQ(text.compare(0, kept.size(), kept), 0) << fitted;
    String longer = text.substr(0, kept.size() + 1);
    while (!longer.empty() && (longer.back() == ' ' || longer.back() == ','))
      longer = text.substr(0, longer.size() + 1);
    EXPECT_GT(canvas->TextWidth(longer + "..."), maxWidth) << fitted;
  }
}

// A foreign window measures with the default GUI font; the path loses its
// first folders until it fits the window's outer width.
TEST(TextFittingTest, FitPathToWidthFitsTheWindowWidth) {
  TApplication application;
  Display* other = XOpenDisplay(test::PrivateServer().DisplayName().c_str());
  ASSERT_NE(other, nullptr);
  Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 220, 40, 0, 0, 0);
  XSync(other, False);
  auto meter = OpenWindowTextMeter(static_cast<HWND>(window));
  ASSERT_TRUE(meter);
  EXPECT_EQ(meter->OuterWidth(), 220);

  const String path = "/home/ann/Pictures/Holidays/2024/Norway/panorama-fjord.jpg";
  String fitted = FitPathToWidth(static_cast<HWND>(window), path, 0, "");
  EXPECT_NE(fitted, path);
  EXPECT_LE(*meter->TextExtent(fitted), 220) << fitted;
  EXPECT_NE(fitted.find("/.../"), String::npos) << fitted;
  EXPECT_EQ(fitted.substr(fitted.size() - 18), "panorama-fjord.jpg");  // the name stays whole
  // A short path fits as it is; a margin takes room away.
  EXPECT_EQ(FitPathToWidth(static_cast<HWND>(window), "/tmp/a.jpg", 0, ""), "/tmp/a.jpg");
  String withMargin = FitPathToWidth(static_cast<HWND>(window), path, 60, "");
  EXPECT_LE(*meter->TextExtent(withMargin), 160) << withMargin;

  XDestroyWindow(other, window);
  XSync(other, False);
  XCloseDisplay(other);
  // Without the window the path comes back unchanged.
  EXPECT_EQ(FitPathToWidth(static_cast<HWND>(window), path, 0, ""), path);
  EXPECT_EQ(OpenWindowTextMeter(static_cast<HWND>(window)), nullptr);
}

// A form measures with its own font.
TEST(TextFittingTest, AFormMeasuresWithItsFont) {
  TApplication application;
  TForm* form = nullptr;
  application.CreateForm(form);
  form->Font(TFont{"DejaVu Sans", 24, true, 0});
  form->SetBounds(0, 0, 300, 100);
  form->Show();
  auto meter = OpenWindowTextMeter(form->Handle());
  ASSERT_TRUE(meter);
  auto canvas = CreateFontCanvas(TFont{"DejaVu Sans", 24, true, 0});
  EXPECT_EQ(meter->TextExtent("Quindle"), canvas->TextWidth("Quindle"));
  EXPECT_EQ(meter->OuterWidth(), 300);
}

}  // namespace
}  // namespace qv

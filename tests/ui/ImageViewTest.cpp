// The picture view on a real screen: a frame reaches the screen pixel for
// pixel, through the shared-memory extension or the plain transfer, and
// while the form is locked nothing reaches it until the unlock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "PrivateDisplay.h"
#include "Pump.h"
#include "platform/ui/Controls.h"
// FLTK's connection, to wait until the server has done what was sent.
#include <FL/x.H>

namespace qv {
namespace {

using test::TestDisplay;

// A pattern in which neighbouring pixels differ in every channel.
void Paint(TIEBitmap& bitmap, int seed) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x * 7 + seed);
      row[3 * x + 1] = static_cast<std::uint8_t>(y * 5 + seed * 3);
      row[3 * x + 2] = static_cast<std::uint8_t>((x ^ y) + seed * 11);
    }
  }
}

// The screen area of the view equals the bitmap; outside it, the colour.
::testing::AssertionResult ScreenShows(const TIEBitmap& bitmap, int left, int top) {
  auto shot = TestDisplay().Capture(left, top, bitmap.Width(), bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      auto pixel = shot.Pixel(x, y);
      if (pixel[0] != row[3 * x] || pixel[1] != row[3 * x + 1] || pixel[2] != row[3 * x + 2])
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << " is " << int(pixel[0]) << " " << int(pixel[1])
               << " " << int(pixel[2]) << ", the frame has " << int(row[3 * x]) << " "
               << int(row[3 * x + 1]) << " " << int(row[3 * x + 2]);
    }
  }
  return ::testing::AssertionSuccess();
}

bool ShmExpected() {
  const char* noServerShm = std::getenv("QV_TEST_NO_SERVER_SHM");
  const char* noShm = std::getenv("QV_NO_XSHM");
  return !(noServerShm && std::strcmp(noServerShm, "1") == 0) &&
         !(noShm && std::strcmp(noShm, "1") == 0);
}

struct ViewFixture : ::testing::Test {
  TApplication application;
  TForm* form = nullptr;
  std::unique_ptr<TImageEnView> view;
  void SetUp() override {
    application.CreateForm(form);
    form->BorderStyle(TFormBorderStyle::bsNone);
    form->FormStyle(TFormStyle::fsStayOnTop);
    form->SetBounds(0, 0, test::kScreenWidth, test::kScreenHeight);
    view = std::make_unique<TImageEnView>(form);
    view->SetBounds(40, 30, 320, 200);
    view->IEBitmap().Allocate(320, 200, TIEPixelFormat::ie24RGB);
    Paint(view->IEBitmap(), 1);
    form->Show();
  }
};

TEST_F(ViewFixture, UpdatePutsTheFrameOnTheScreenPixelForPixel) {
  for (int seed : {2, 3}) {
    Paint(view->IEBitmap(), seed);
    view->Update();
    EXPECT_EQ(view->UsesSharedMemory(), ShmExpected());
    ASSERT_TRUE(test::WaitUntil([&] { return bool(ScreenShows(view->IEBitmap(), 40, 30)); },
                                std::chrono::seconds(5)))
        << ScreenShows(view->IEBitmap(), 40, 30).message();
  }
  // Where the bitmap does not reach, the view shows its background.
  view->Background = 0x00FF0000;  // blue
  view->IEBitmap().Allocate(100, 50, TIEPixelFormat::ie24RGB);
  Paint(view->IEBitmap(), 4);
  view->Update();
  ASSERT_TRUE(test::WaitUntil([&] { return bool(ScreenShows(view->IEBitmap(), 40, 30)); },
                              std::chrono::seconds(5)));
  EXPECT_EQ(TestDisplay().Capture(40 + 319, 30 + 199, 1, 1).Pixel(0, 0),
            (std::array<std::uint8_t, 3>{0, 0, 255}));
}

TEST_F(ViewFixture, ALockedFormShowsTheFrameOnlyAtTheUnlock) {
  view->Update();
  ASSERT_TRUE(test::WaitUntil([&] { return bool(ScreenShows(view->IEBitmap(), 40, 30)); },
                              std::chrono::seconds(5)));
  auto before = TestDisplay().Capture(40, 30, 320, 200);

  ASSERT_TRUE(LockWindowUpdate(form->Handle()));
  EXPECT_FALSE(LockWindowUpdate(12345));  // one window at a time
  Paint(view->IEBitmap(), 9);
  view->Update();
  XSync(fl_display, False);  // whatever was sent has been drawn
  EXPECT_EQ(TestDisplay().Capture(40, 30, 320, 200).Pixels, before.Pixels);

  ASSERT_TRUE(LockWindowUpdate(0));
  ASSERT_TRUE(test::WaitUntil([&] { return bool(ScreenShows(view->IEBitmap(), 40, 30)); },
                              std::chrono::seconds(5)));
}

// Keys go to the visible view (it has the focus), clicks too.
TEST_F(ViewFixture, TheVisibleViewTakesKeysAndClicks) {
  std::vector<TObject*> senders;
  form->OnKeyDown = [&](TObject* s, std::uint16_t&, TShiftState) { senders.push_back(s); };
  view->OnKeyDown = form->OnKeyDown;
  view->OnClick = [&](TObject* s) { senders.push_back(s); };
  test::Xdotool({"key", "d"});
  ASSERT_TRUE(test::PumpUntil([&] { return senders.size() == 1; }));
  EXPECT_EQ(senders.back(), view.get());
  view->Visible(false);
  test::Xdotool({"key", "d"});
  ASSERT_TRUE(test::PumpUntil([&] { return senders.size() == 2; }));
  EXPECT_EQ(senders.back(), form);
  view->Visible(true);
  test::Xdotool({"mousemove", "100", "100", "click", "1"});
  ASSERT_TRUE(test::PumpUntil([&] { return senders.size() == 3; }));
  EXPECT_EQ(senders.back(), view.get());
}

}  // namespace
}  // namespace qv

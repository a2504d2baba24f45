// The picture view on a real screen: a frame reaches the screen pixel for
// pixel, through the shared-memory extension or the plain transfer, and
// while the form is locked nothing reaches it until the unlock.
#include <gtest/gtest.h>

#include <chrono>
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

// A picture whose pixels name their column: R, G = column (16 bits), B = row.
void PaintColumns(TIEBitmap& bitmap) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* row = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x) {
      row[3 * x] = static_cast<std::uint8_t>(x & 0xFF);
      row[3 * x + 1] = static_cast<std::uint8_t>(x >> 8);
      row[3 * x + 2] = static_cast<std::uint8_t>(y * 3 + 1);
    }
  }
}

// The screen area of the view shows the picture from `column` on (read
// from the picture: reading the view's bitmap would make its deferred copy).
::testing::AssertionResult ScreenShowsWindow(const TIEBitmap& picture, int column, int left,
                                             int top, int width, int height) {
  auto shot = TestDisplay().Capture(left, top, width, height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = picture.ScanLine(y) + 3 * column;
    for (int x = 0; x < width; ++x) {
      auto pixel = shot.Pixel(x, y);
      if (pixel[0] != row[3 * x] || pixel[1] != row[3 * x + 1] || pixel[2] != row[3 * x + 2])
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << " shows column " << (pixel[0] | pixel[1] << 8)
               << " row value " << int(pixel[2]) << ", expected column " << column + x;
    }
  }
  return ::testing::AssertionSuccess();
}

// Window-sized copies of a prepared picture are shown from the picture
// held in the server, also where the picture is wider than the 32767
// columns an X pixmap can have: windows on both sides of a tile's edge and
// at the picture's end.
TEST_F(ViewFixture, WindowsOfAPictureWiderThanAPixmapShowExactly) {
  TIEBitmap picture;
  picture.Allocate(40000, 200, TIEPixelFormat::ie24RGB);
  PaintColumns(picture);
  for (int column : {0, 32446, 32447, 32448, 32767 - 320, 32767, 39680}) {
    SCOPED_TRACE(column);
    picture.CopyRectTo(view->IEBitmap(), column, 0, 0, 0, 320, 200);
    view->Update();
    ASSERT_TRUE(test::PumpUntil([&] {
      return bool(ScreenShowsWindow(picture, column, 40, 30, 320, 200));
    })) << ScreenShowsWindow(picture, column, 40, 30, 320, 200).message();
    EXPECT_TRUE(view->UsesServerPicture());
  }
}

// A new picture's first window goes on the screen at once; the pan steps
// after it wait for the display's refresh, where the latest one is shown.
TEST_F(ViewFixture, FirstWindowOfAPictureAtOnceLaterStepsAtTheRefresh) {
  TIEBitmap first, second;
  for (TIEBitmap* picture : {&first, &second}) {
    picture->Allocate(1000, 200, TIEPixelFormat::ie24RGB);
    PaintColumns(*picture);
  }
  first.ScanLine(0)[0] = 77;  // the two pictures differ
  first.CopyRectTo(view->IEBitmap(), 5, 0, 0, 0, 320, 200);
  view->Update();
  XSync(fl_display, False);
  EXPECT_TRUE(ScreenShowsWindow(first, 5, 40, 30, 320, 200));

  const auto start = std::chrono::steady_clock::now();
  second.CopyRectTo(view->IEBitmap(), 9, 0, 0, 0, 320, 200);
  view->Update();
  XSync(fl_display, False);
  EXPECT_TRUE(ScreenShowsWindow(second, 9, 40, 30, 320, 200)) << "a new picture waited";

  for (int column = 10; column <= 14; ++column) {
    second.CopyRectTo(view->IEBitmap(), column, 0, 0, 0, 320, 200);
    view->Update();
  }
  XSync(fl_display, False);
  // Within one refresh period (60 Hz here) of the last frame, a step waits.
  if (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(10)) {
    EXPECT_TRUE(ScreenShowsWindow(second, 9, 40, 30, 320, 200)) << "a step did not wait";
  }
  ASSERT_TRUE(test::PumpUntil([&] {
    return bool(ScreenShowsWindow(second, 14, 40, 30, 320, 200));
  })) << ScreenShowsWindow(second, 14, 40, 30, 320, 200).message();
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

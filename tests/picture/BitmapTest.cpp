// The picture bitmap: allocation limits, fill, canvas resize and the
// rectangle copy's clipping rules.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>
#include <functional>
#include <memory>

#include "platform/picture/IEBitmap.h"
#include "platform/picture/PictureSource.h"

namespace qv {
namespace {

// Pixel (x, y) of a test picture names its own position (x < 8192, y < 2048).
std::uint8_t High(int x, int y) { return static_cast<std::uint8_t>((x >> 8) << 3 | (y >> 8)); }
void Identify(TIEBitmap& b) {
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      std::uint8_t* p = b.ScanLine(y) + x * 3;
      p[0] = static_cast<std::uint8_t>(x & 0xFF);
      p[1] = static_cast<std::uint8_t>(y & 0xFF);
      p[2] = High(x, y);
    }
}
bool Names(const std::uint8_t* p, int x, int y) {
  return p[0] == (x & 0xFF) && p[1] == (y & 0xFF) && p[2] == High(x, y);
}
bool IsColour(const std::uint8_t* p, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return p[0] == r && p[1] == g && p[2] == b;
}

TEST(BitmapAllocate, SizesAreCheckedBeforeAllocating) {
  struct Case {
    int w, h;
    TIEPixelFormat format;
    bool throws;
    int expectW, expectH;
  } cases[] = {
      {100, 50, TIEPixelFormat::ie24RGB, false, 100, 50},
      {13, 2, TIEPixelFormat::ie1g, false, 13, 2},
      {0, 50, TIEPixelFormat::ie24RGB, false, 0, 0},
      {50, 0, TIEPixelFormat::ie24RGB, false, 0, 0},
      {50, 50, TIEPixelFormat::ienull, false, 0, 0},
      {-1, 50, TIEPixelFormat::ie24RGB, true, 0, 0},
      {50, -7, TIEPixelFormat::ie24RGB, true, 0, 0},
      {(1 << 20) + 1, 1, TIEPixelFormat::ie24RGB, true, 0, 0},
      // 3 TB: more than any machine these tests run on can give.
      {1 << 20, 1 << 20, TIEPixelFormat::ie24RGB, true, 0, 0},
      {2147483647, 2147483647, TIEPixelFormat::ie24RGB, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    TIEBitmap b;
    if (c.throws) {
      EXPECT_THROW(b.Allocate(c.w, c.h, c.format), EIEError);
      continue;
    }
    b.Allocate(c.w, c.h, c.format);
    EXPECT_EQ(b.Width(), c.expectW);
    EXPECT_EQ(b.Height(), c.expectH);
    EXPECT_EQ(b.IsEmpty(), c.expectW == 0);
    if (c.expectW == 0) {
      EXPECT_EQ(b.PixelFormat(), TIEPixelFormat::ienull);
    }
  }
}

TEST(BitmapAllocate, OneBitRowsHoldEightPixelsPerByte) {
  TIEBitmap b;
  b.Allocate(13, 2, TIEPixelFormat::ie1g);
  EXPECT_EQ(b.RowBytes(), 2u);
  b.Allocate(13, 2, TIEPixelFormat::ie24RGB);
  EXPECT_EQ(b.RowBytes(), 39u);
}

TEST(BitmapFill, ColourIsStoredRedGreenBlue) {
  TIEBitmap b;
  b.Allocate(3, 2, TIEPixelFormat::ie24RGB);
  b.Fill(0x00336699);  // 0x00BBGGRR
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_TRUE(IsColour(b.ScanLine(y) + x * 3, 0x99, 0x66, 0x33));
  b.Allocate(9, 1, TIEPixelFormat::ie1g);
  b.Fill(0xFFFFFF);
  EXPECT_EQ(b.ScanLine(0)[0], 0xFF);
  b.Fill(clBlack);
  EXPECT_EQ(b.ScanLine(0)[0], 0x00);
}

// Canvas resize: the show's centred case with the examples of the picture
// preparation, and the other alignments.
TEST(BitmapResize, CentredCanvasKeepsTheMiddleOrAddsBlackBands) {
  struct Case {
    int oldW, oldH, newW, newH;
    TIEHAlign h;
    TIEVAlign v;
    int dx, dy;  // where the old picture's top-left lands in the canvas
  } cases[] = {
      {5000, 800, 5000, 1080, TIEHAlign::iehCenter, TIEVAlign::ievCenter, 0, 140},
      {5000, 1201, 5000, 1080, TIEHAlign::iehCenter, TIEVAlign::ievCenter, 0, -60},
      {40, 30, 40, 31, TIEHAlign::iehCenter, TIEVAlign::ievCenter, 0, 0},  // odd: extra row below
      {40, 31, 40, 30, TIEHAlign::iehCenter, TIEVAlign::ievCenter, 0,
       0},  // odd: extra row cut below
      {40, 30, 40, 40, TIEHAlign::iehLeft, TIEVAlign::ievTop, 0, 0},
      {40, 30, 40, 40, TIEHAlign::iehLeft, TIEVAlign::ievBottom, 0, 10},
      {40, 30, 50, 30, TIEHAlign::iehRight, TIEVAlign::ievTop, 10, 0},
      {40, 30, 50, 30, TIEHAlign::iehCenter, TIEVAlign::ievTop, 5, 0},
      {40, 30, 30, 20, TIEHAlign::iehRight, TIEVAlign::ievBottom, -10, -10},
      {40, 30, 30, 20, TIEHAlign::iehCenter, TIEVAlign::ievCenter, -5, -5},
      {40, 30, 60, 10, TIEHAlign::iehCenter, TIEVAlign::ievCenter, 10, -10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.oldW) + "x" + std::to_string(c.oldH) + " -> " +
                 std::to_string(c.newW) + "x" + std::to_string(c.newH));
    TIEBitmap b;
    b.Allocate(c.oldW, c.oldH, TIEPixelFormat::ie24RGB);
    Identify(b);
    b.Resize(c.newW, c.newH, 0x00102030, 0, c.h, c.v);
    ASSERT_EQ(b.Width(), c.newW);
    ASSERT_EQ(b.Height(), c.newH);
    ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie24RGB);
    int wrong = 0;
    for (int y = 0; y < c.newH; ++y)
      for (int x = 0; x < c.newW; ++x) {
        const int sx = x - c.dx, sy = y - c.dy;
        const std::uint8_t* p = b.ScanLine(y) + x * 3;
        const bool inside = sx >= 0 && sx < c.oldW && sy >= 0 && sy < c.oldH;
        if (inside ? !Names(p, sx, sy) : !IsColour(p, 0x30, 0x20, 0x10)) ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(BitmapResize, EmptyPictureBecomesFillColourAndZeroSizeEmpties) {
  TIEBitmap b;
  b.Resize(4, 3, clBlack, 0, TIEHAlign::iehCenter, TIEVAlign::ievCenter);
  ASSERT_EQ(b.Width(), 4);
  EXPECT_TRUE(IsColour(b.ScanLine(2) + 9, 0, 0, 0));
  b.Resize(4, 0, clBlack, 0, TIEHAlign::iehCenter, TIEVAlign::ievCenter);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_THROW(b.Resize(-4, 3, clBlack, 0, TIEHAlign::iehCenter, TIEVAlign::ievCenter), EIEError);
}

TEST(BitmapResize, OneBitPictureStaysOneBit) {
  TIEBitmap b;
  b.Allocate(10, 2, TIEPixelFormat::ie1g);
  b.Fill(0xFFFFFF);
  b.Resize(10, 4, clBlack, 0, TIEHAlign::iehCenter, TIEVAlign::ievCenter);
  ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie1g);
  EXPECT_EQ(b.ScanLine(0)[0], 0x00);
  EXPECT_EQ(b.ScanLine(1)[0], 0xFF);
  EXPECT_EQ(b.ScanLine(2)[1] & 0xC0, 0xC0);
  EXPECT_EQ(b.ScanLine(3)[0], 0x00);
}

// The rectangle copy, rule by rule. Source 10 x 6 (pixels name their
// position), destination 8 x 5 filled with a marker colour.
TEST(BitmapCopyRect, ClippingRules) {
  struct Case {
    const char* rule;
    int srcX, srcY, dstX, dstY, w, h;
    int ex, ey, ew, eh;  // copied rectangle in the destination
    int fromX, fromY;    // its source origin
  } cases[] = {
      {"inside", 1, 1, 2, 1, 3, 2, 2, 1, 3, 2, 1, 1},
      {"1: negative destination shifts the source", 2, 1, -1, -2, 5, 4, 0, 0, 4, 2, 3, 3},
      {"1: negative destination eats the whole width", 0, 0, -10, 0, 5, 3, 0, 0, 0, 0, 0, 0},
      {"2: destination limited to the last column and row", 0, 0, 20, 9, 5, 5, 7, 4, 1, 1, 0, 0},
      {"3: negative source copies from column 0, unshifted", -4, -2, 1, 1, 3, 2, 1, 1, 3, 2, 0, 0},
      {"3: source past the end clamps to the last pixel", 50, 50, 0, 0, 4, 4, 0, 0, 1, 1, 9, 5},
      {"4: width cut at the source's right edge", 8, 0, 0, 0, 5, 2, 0, 0, 2, 2, 8, 0},
      {"4: height cut at the source's bottom edge", 0, 4, 0, 0, 2, 5, 0, 0, 2, 2, 0, 4},
      {"4: cut at the destination's right and bottom edges", 0, 0, 6, 3, 5, 5, 6, 3, 2, 2, 0, 0},
      {"zero width copies nothing", 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0},
      {"negative height copies nothing", 0, 0, 0, 0, 3, -3, 0, 0, 0, 0, 0, 0},
      {"the show's window over a wide picture", 3, 0, 0, 0, 8, 5, 0, 0, 7, 5, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rule);
    TIEBitmap src, dst;
    src.Allocate(10, 6, TIEPixelFormat::ie24RGB);
    Identify(src);
    dst.Allocate(8, 5, TIEPixelFormat::ie24RGB);
    dst.Fill(0x00ABCDEF);
    src.CopyRectTo(dst, c.srcX, c.srcY, c.dstX, c.dstY, c.w, c.h);
    int wrong = 0;
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 8; ++x) {
        const std::uint8_t* p = dst.ScanLine(y) + x * 3;
        const bool copied = x >= c.ex && x < c.ex + c.ew && y >= c.ey && y < c.ey + c.eh;
        // 6: pixels outside the rectangle keep their values.
        if (copied ? !Names(p, c.fromX + x - c.ex, c.fromY + y - c.ey)
                   : !IsColour(p, 0xEF, 0xCD, 0xAB))
          ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(BitmapCopyRect, NarrowPictureStandsAtTheLeftForScrollPositionsZeroAndMinusOne) {
  TIEBitmap src, dst;
  src.Allocate(5, 4, TIEPixelFormat::ie24RGB);
  Identify(src);
  for (int scroll : {0, -1}) {
    dst.Allocate(8, 4, TIEPixelFormat::ie24RGB);
    dst.Fill(clBlack);
    src.CopyRectTo(dst, scroll, 0, 0, 0, 8, 4);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) EXPECT_TRUE(Names(dst.ScanLine(y) + x * 3, x, y));
      for (int x = 5; x < 8; ++x) EXPECT_TRUE(IsColour(dst.ScanLine(y) + x * 3, 0, 0, 0));
    }
  }
}

// 5: only equal formats copy, and 1-bit into 24-bit as black and white.
TEST(BitmapCopyRect, PixelFormats) {
  TIEBitmap rgb, bits, empty, target;
  rgb.Allocate(4, 2, TIEPixelFormat::ie24RGB);
  Identify(rgb);
  bits.Allocate(12, 2, TIEPixelFormat::ie1g);
  bits.ScanLine(0)[0] = 0xA5;  // 1010 0101
  bits.ScanLine(0)[1] = 0xF0;
  bits.ScanLine(1)[0] = 0x0F;
  bits.ScanLine(1)[1] = 0x00;

  // 24-bit into 1-bit: nothing.
  target.Allocate(4, 2, TIEPixelFormat::ie1g);
  target.Fill(clBlack);
  rgb.CopyRectTo(target, 0, 0, 0, 0, 4, 2);
  EXPECT_EQ(target.ScanLine(0)[0], 0);
  // An empty source (no pixel format) copies nothing and does not fail.
  target.Allocate(4, 2, TIEPixelFormat::ie24RGB);
  target.Fill(0x00123456);
  empty.CopyRectTo(target, 0, 0, 0, 0, 4, 2);
  EXPECT_TRUE(IsColour(target.ScanLine(0), 0x56, 0x34, 0x12));
  // ... nor into an empty destination.
  rgb.CopyRectTo(empty, 0, 0, 0, 0, 4, 2);
  EXPECT_TRUE(empty.IsEmpty());

  // 1-bit into 24-bit: black and white, from bit 2 of the row on.
  target.Allocate(9, 2, TIEPixelFormat::ie24RGB);
  target.Fill(0x00808080);
  bits.CopyRectTo(target, 2, 0, 1, 0, 12, 2);
  const int row0[] = {1, 0, 0, 1, 0, 1, 1, 1};  // bits 2..9 of 1010 0101 1111
  const int row1[] = {0, 0, 1, 1, 1, 1, 0, 0};
  EXPECT_TRUE(IsColour(target.ScanLine(0), 0x80, 0x80, 0x80));
  for (int x = 0; x < 8; ++x) {
    std::uint8_t v0 = row0[x] ? 255 : 0, v1 = row1[x] ? 255 : 0;
    EXPECT_TRUE(IsColour(target.ScanLine(0) + (x + 1) * 3, v0, v0, v0)) << x;
    EXPECT_TRUE(IsColour(target.ScanLine(1) + (x + 1) * 3, v1, v1, v1)) << x;
  }

  // 1-bit into 1-bit at an odd bit offset keeps the bits around it.
  TIEBitmap bitsOut;
  bitsOut.Allocate(16, 1, TIEPixelFormat::ie1g);
  bitsOut.Fill(0xFFFFFF);
  bits.CopyRectTo(bitsOut, 0, 1, 3, 0, 6, 1);      // 000011 into bits 3..8
  EXPECT_EQ(bitsOut.ScanLine(0)[0], 0xE0 | 0x01);  // 111 00001
  EXPECT_EQ(bitsOut.ScanLine(0)[1], 0x80 | 0x7F);  // 1 then untouched 1111111
}

TEST(BitmapAssign, CopiesPixelsAndFormat) {
  TIEBitmap a, b;
  a.Allocate(6, 3, TIEPixelFormat::ie24RGB);
  Identify(a);
  b.Assign(a);
  ASSERT_EQ(b.Width(), 6);
  ASSERT_EQ(b.Height(), 3);
  EXPECT_EQ(std::memcmp(a.ScanLine(2), b.ScanLine(2), 18), 0);
  TIEBitmap empty;
  b.Assign(empty);
  EXPECT_TRUE(b.IsEmpty());
}

// A copy repeated from an unchanged source into an unchanged bitmap may be
// skipped; after a change to either, it is made again.
TEST(BitmapCopyRect, RepeatedCopyAfterAChangeIsMadeAgain) {
  struct Case {
    const char* name;
    std::function<void(TIEBitmap& source, TIEBitmap& dest)> between;
  } cases[] = {
      {"nothing changed", [](auto&, auto&) {}},
      {"destination filled", [](auto&, auto& d) { d.Fill(clBlack); }},
      {"destination row written", [](auto&, auto& d) { std::memset(d.ScanLine(1), 0, 30); }},
      {"source rewritten",
       [](auto& s, auto&) {
         Identify(s);
         std::memset(s.ScanLine(1), 9, 3);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIEBitmap source, dest;
    source.Allocate(4, 3, TIEPixelFormat::ie24RGB);
    Identify(source);
    dest.Allocate(10, 3, TIEPixelFormat::ie24RGB);
    dest.Fill(0xFFFFFF);
    source.CopyRectTo(dest, -1, 0, 0, 0, 10, 3);  // a narrow picture at the left
    c.between(source, dest);
    source.CopyRectTo(dest, -1, 0, 0, 0, 10, 3);
    for (int y = 0; y < 3; ++y) {
      for (int x = 0; x < 4; ++x)
        EXPECT_EQ(std::memcmp(dest.ScanLine(y) + 3 * x, source.ScanLine(y) + 3 * x, 3), 0)
            << x << "," << y;
    }
  }
}

// The picture view's bitmap takes a copy that covers it whole by noting the
// source window; whatever happens next to either bitmap, the destination
// reads as if the copy had been made at once.
TEST(BitmapDeferredCopy, ReadsAsTheCopyMadeAtOnce) {
  constexpr int kColumn = 7;  // the window's left edge in the source
  struct Case {
    const char* name;
    // Runs after the noted copy; returns what the destination must hold:
    // the source window (true) or black where it says so.
    std::function<void(std::unique_ptr<TIEBitmap>& source, TIEBitmap& dest)> after;
    std::function<bool(int x, int y)> stillWindow = [](int, int) { return true; };
  } cases[] = {
      {"nothing happens", [](auto&, auto&) {}},
      {"source rows rewritten", [](auto& s, auto&) { std::memset(s->ScanLine(2), 0, 30); }},
      {"source filled", [](auto& s, auto&) { s->Fill(clBlack); }},
      {"source allocated anew", [](auto& s, auto&) { s->Allocate(5, 5, TIEPixelFormat::ie24RGB); }},
      {"source resized",
       [](auto& s, auto&) {
         s->Resize(20, 6, clBlack, 0, TIEHAlign::iehRight, TIEVAlign::ievTop);
       }},
      {"source freed", [](auto& s, auto&) { s.reset(); }},
      {"source overwritten by a copy",
       [](auto& s, auto&) {
         TIEBitmap black;
         black.Allocate(40, 6, TIEPixelFormat::ie24RGB);
         black.Fill(clBlack);
         black.CopyRectTo(*s, 0, 0, 0, 0, 40, 6);
       }},
      {"a patch copied into the destination",
       [](auto&, auto& d) {
         TIEBitmap black;
         black.Allocate(2, 2, TIEPixelFormat::ie24RGB);
         black.Fill(clBlack);
         black.CopyRectTo(d, 0, 0, 1, 1, 2, 2);
       },
       [](int x, int y) { return !(x >= 1 && x <= 2 && y >= 1 && y <= 2); }},
      {"destination rows written and the source then changed",
       [](auto& s, auto& d) {
         std::memset(d.ScanLine(0), 0, 30);
         s->Fill(clBlack);
       },
       [](int, int y) { return y != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto source = std::make_unique<TIEBitmap>();
    source->Allocate(40, 6, TIEPixelFormat::ie24RGB);
    Identify(*source);
    TIEBitmap dest;
    dest.Internals().defersCopies = true;
    dest.Allocate(10, 6, TIEPixelFormat::ie24RGB);
    dest.Fill(0xFFFFFF);
    source->CopyRectTo(dest, kColumn, 0, 0, 0, 10, 6);
    ASSERT_EQ(dest.Internals().windowSource, &source->Internals()) << "the copy was not deferred";
    c.after(source, dest);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 10; ++x) {
        const std::uint8_t* p = dest.ScanLine(y) + 3 * x;
        if (c.stillWindow(x, y))
          EXPECT_TRUE(Names(p, x + kColumn, y)) << x << "," << y;
        else
          EXPECT_TRUE(IsColour(p, 0, 0, 0)) << x << "," << y;
      }
  }
}

// What the destination stands for can be read like pixels, and a later
// noted copy replaces the earlier one; a copy that does not cover the
// destination whole is made at once, over what the noted window showed.
TEST(BitmapDeferredCopy, ReadersSeeTheWindow) {
  TIEBitmap source, dest, out;
  source.Allocate(40, 6, TIEPixelFormat::ie24RGB);
  Identify(source);
  dest.Internals().defersCopies = true;
  dest.Allocate(10, 6, TIEPixelFormat::ie24RGB);
  source.CopyRectTo(dest, 3, 0, 0, 0, 10, 6);
  source.CopyRectTo(dest, 12, 0, 0, 0, 10, 6);
  out.Assign(dest);
  EXPECT_TRUE(Names(out.ScanLine(5) + 3 * 9, 21, 5));
  out.Allocate(10, 6, TIEPixelFormat::ie24RGB);
  dest.CopyRectTo(out, 0, 0, 0, 0, 10, 6);
  EXPECT_TRUE(Names(out.ScanLine(4), 12, 4));

  source.CopyRectTo(dest, 30, 0, 0, 2, 10, 6);  // rows 2 to 5 only
  EXPECT_EQ(dest.Internals().windowSource, nullptr);
  EXPECT_TRUE(Names(dest.ScanLine(1) + 3 * 4, 16, 1));
  EXPECT_TRUE(Names(dest.ScanLine(2) + 3 * 4, 34, 0));
  EXPECT_NE(source.Internals().contentId, dest.Internals().contentId);
}

// A picture that goes round: the window's columns run on from column 0
// past the right edge, whether the copy is made at once or noted; a picture
// no wider than the window is copied as a rectangle copy would.
TEST(BitmapWrappedCopy, ColumnsPastTheRightEdgeComeFromTheStart) {
  struct {
    const char* name;
    int sourceWidth, srcX;
    bool defers;
    std::vector<int> columns;  // of the source, per destination column; -1 = untouched
  } const cases[] = {
      {"within the picture", 12, 3, false, {3, 4, 5, 6, 7}},
      {"across the join", 12, 9, false, {9, 10, 11, 0, 1}},
      {"across the join, noted", 12, 9, true, {9, 10, 11, 0, 1}},
      {"the last column first, noted", 12, 11, true, {11, 0, 1, 2, 3}},
      {"a position before the start is taken round", 12, -2, true, {10, 11, 0, 1, 2}},
      {"a position past the end is taken round", 12, 25, false, {1, 2, 3, 4, 5}},
      {"a picture as wide as the window", 5, 3, true, {3, 4, -1, -1, -1}},
      {"a narrower picture", 3, -1, false, {0, 1, 2, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIEBitmap source, dest;
    source.Allocate(c.sourceWidth, 4, TIEPixelFormat::ie24RGB);
    Identify(source);
    dest.Internals().defersCopies = c.defers;
    dest.Allocate(5, 3, TIEPixelFormat::ie24RGB);
    dest.Fill(clBlack);
    source.CopyWrappedTo(dest, c.srcX, 1);
    if (c.defers && c.sourceWidth > 5) {
      EXPECT_EQ(dest.Internals().windowSource, &source.Internals()) << "not noted";
    }
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        const std::uint8_t* p = dest.ScanLine(y) + 3 * x;
        const int column = c.columns[static_cast<std::size_t>(x)];
        if (column < 0)
          EXPECT_TRUE(IsColour(p, 0, 0, 0)) << x << "," << y;
        else
          EXPECT_TRUE(Names(p, column, y + 1)) << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace qv

// Resampling: geometry, progress, the filters' results against a plain
// double-precision reference, and freedom from aliasing when shrinking.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "Patterns.h"
#include "PictureFiles.h"
#include "platform/picture/ImageEnProc.h"
#include "platform/picture/ResampleKernels.h"
#include "platform/picture/ResampleRows.h"

namespace qv {
namespace {

using qvgen::RgbImage;

RgbImage Resampled(const RgbImage& in, int w, int h, TResampleFilter filter) {
  TIEBitmap b;
  qvtest::FromImage(in, b);
  TImageEnProc proc;
  proc.AttachedIEBitmap(&b);
  proc.Resample(w, h, filter);
  return qvtest::ToImage(b);
}

TEST(ResampleGeometry, WidthMinusOneKeepsTheAspectRatio) {
  struct Case {
    int w, h, newW, newH, expectW, expectH;
  } cases[] = {
      {6000, 1000, -1, 1080, 6480, 1080}, {4000, 3000, -1, 1080, 1440, 1080},
      {1, 5000, -1, 1080, 1, 1080},   // 1080 / 5000 rounds to 0: at least 1
      {1000, 3, -1, 7, 2333, 7},      // integer division
      {300, 200, 150, -1, 150, 100},  // height -1 likewise
      {300, 200, 77, 33, 77, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    for (TResampleFilter f : {TResampleFilter::rfFastLinear, TResampleFilter::rfLanczos3}) {
      TIEBitmap b;
      b.Allocate(c.w, c.h, TIEPixelFormat::ie24RGB);
      b.Fill(0x00406080);
      TImageEnProc proc;
      proc.AttachedIEBitmap(&b);
      proc.Resample(c.newW, c.newH, f);
      EXPECT_EQ(b.Width(), c.expectW);
      EXPECT_EQ(b.Height(), c.expectH);
      EXPECT_EQ(b.PixelFormat(), TIEPixelFormat::ie24RGB);
      // A flat picture stays flat: the weights are normalised.
      const std::uint8_t* p = b.ScanLine(b.Height() - 1) + (b.Width() - 1) * 3;
      EXPECT_EQ(p[0], 0x80);
      EXPECT_EQ(p[1], 0x60);
      EXPECT_EQ(p[2], 0x40);
    }
  }
}

TEST(ResampleGeometry, EmptyBitmapIsLeftAloneWithoutProgress) {
  TIEBitmap b;
  TImageEnProc proc;
  proc.AttachedIEBitmap(&b);
  int events = 0;
  proc.OnProgress = [&](TObject*, int) { ++events; };
  proc.Resample(-1, 1080, TResampleFilter::rfLanczos3);
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(b.PixelFormat(), TIEPixelFormat::ienull);
  EXPECT_EQ(events, 0);
}

TEST(ResampleGeometry, BadSizesAreRefused) {
  TIEBitmap b;
  b.Allocate(10, 10, TIEPixelFormat::ie24RGB);
  TImageEnProc proc;
  proc.AttachedIEBitmap(&b);
  EXPECT_THROW(proc.Resample(-2, 10, TResampleFilter::rfLanczos3), EIEError);
  EXPECT_THROW(proc.Resample(2000000, 10, TResampleFilter::rfLanczos3), EIEError);
  EXPECT_EQ(b.Width(), 10);  // unchanged after a refusal
}

TEST(ResampleProgress, RisesFromZeroToHundredOnTheCallingThread) {
  struct Case {
    int h, newH;
  } cases[] = {{1000, 1080}, {3000, 1080}, {50, 3}, {3, 250}};
  for (const Case& c : cases) {
    TIEBitmap b;
    b.Allocate(40, c.h, TIEPixelFormat::ie24RGB);
    b.Fill(clBlack);
    TImageEnProc proc;
    proc.AttachedIEBitmap(&b);
    std::vector<int> seen;
    const auto caller = std::this_thread::get_id();
    bool otherThread = false;
    proc.OnProgress = [&](TObject* sender, int per) {
      EXPECT_EQ(sender, &proc);
      otherThread |= std::this_thread::get_id() != caller;
      seen.push_back(per);
    };
    proc.Resample(-1, c.newH, TResampleFilter::rfLanczos3);
    ASSERT_FALSE(seen.empty());
    EXPECT_FALSE(otherThread);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1], seen[i]);
    EXPECT_EQ(seen.size(), 101u);  // every percent, once, however few the rows
  }
}

TEST(ResampleProgress, AnErrorFromTheHandlerLeavesThePictureUnchanged) {
  TIEBitmap b;
  qvtest::FromImage(qvgen::RenderPattern("gradient", 60, 40), b);
  TImageEnProc proc;
  proc.AttachedIEBitmap(&b);
  proc.OnProgress = [](TObject*, int per) {
    if (per == 50) throw Exception("stop");
  };
  EXPECT_THROW(proc.Resample(-1, 100, TResampleFilter::rfLanczos3), Exception);
  EXPECT_EQ(b.Width(), 60);
  EXPECT_EQ(b.Height(), 40);
  EXPECT_EQ(qvtest::Compare(qvtest::ToImage(b), qvgen::RenderPattern("gradient", 60, 40)).max, 0);
}

// The straightforward reference: for every output pixel, the sum over all
// source pixels in reach of kernel(dx) * kernel(dy) * value, divided by the
// sum of the weights; the kernel is widened by the shrink factor.
double Lanczos3(double t) {
  t = std::fabs(t);
  if (t >= 3) return 0;
  if (t == 0) return 1;
  const double pi = std::acos(-1.0);
  return 3 * std::sin(pi * t) * std::sin(pi * t / 3) / (pi * pi * t * t);
}
double Triangle(double t) { return std::max(0.0, 1 - std::fabs(t)); }

RgbImage Reference(const RgbImage& in, int w, int h, double (*kernel)(double), double radius) {
  RgbImage out(w, h);
  const double sx = static_cast<double>(in.width) / w, sy = static_cast<double>(in.height) / h;
  const double fx = std::max(1.0, sx), fy = std::max(1.0, sy);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double cx = (x + 0.5) * sx, cy = (y + 0.5) * sy;
      double sum[3] = {0, 0, 0}, weight = 0;
      for (int j = 0; j < in.height; ++j) {
        const double wy = kernel((j + 0.5 - cy) / fy);
        if (wy == 0 || std::fabs(j + 0.5 - cy) >= radius * fy) continue;
        for (int i = 0; i < in.width; ++i) {
          const double wx = kernel((i + 0.5 - cx) / fx);
          if (wx == 0) continue;
          for (int c = 0; c < 3; ++c) sum[c] += wx * wy * in.row(j)[i * 3 + c];
          weight += wx * wy;
        }
      }
      for (int c = 0; c < 3; ++c)
        out.row(y)[x * 3 + c] =
            static_cast<std::uint8_t>(std::clamp(std::floor(sum[c] / weight + 0.5), 0.0, 255.0));
    }
  return out;
}

TEST(ResampleFilters, MatchTheDoublePrecisionReferenceOnSmoothPictures) {
  struct Case {
    int w, h, newW, newH;
  } cases[] = {{160, 120, 67, 45}, {90, 70, 173, 131}, {160, 60, 201, 23}, {37, 29, 37, 29}};
  const RgbImage smooth = qvgen::RenderPattern("smooth", 160, 120);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " -> " + std::to_string(c.newW) +
                 "x" + std::to_string(c.newH));
    RgbImage in(c.w, c.h);
    for (int y = 0; y < c.h; ++y) std::copy_n(smooth.row(y), c.w * 3, in.row(y));
    const auto lanczos = Resampled(in, c.newW, c.newH, TResampleFilter::rfLanczos3);
    EXPECT_LE(qvtest::Compare(lanczos, Reference(in, c.newW, c.newH, Lanczos3, 3)).max, 1);
    const auto linear = Resampled(in, c.newW, c.newH, TResampleFilter::rfFastLinear);
    EXPECT_LE(qvtest::Compare(linear, Reference(in, c.newW, c.newH, Triangle, 1)).max, 1);
  }
}

// The same sum taken one axis at a time, still in double precision: fast
// enough for pictures large enough to use both threads and several groups of
// output rows, with sides that fill no vector or block evenly.
std::vector<std::vector<std::pair<int, double>>> ReferenceTaps(int from, int to,
                                                               double (*kernel)(double),
                                                               double radius) {
  const double scale = static_cast<double>(from) / to, widen = std::max(1.0, scale);
  std::vector<std::vector<std::pair<int, double>>> taps(to);
  for (int i = 0; i < to; ++i) {
    const double centre = (i + 0.5) * scale;
    double sum = 0;
    for (int j = 0; j < from; ++j) {
      if (std::fabs(j + 0.5 - centre) >= radius * widen) continue;
      const double w = kernel((j + 0.5 - centre) / widen);
      if (w != 0) taps[i].push_back({j, w}), sum += w;
    }
    for (auto& t : taps[i]) t.second /= sum;
  }
  return taps;
}

RgbImage SeparableReference(const RgbImage& in, int w, int h, double (*kernel)(double),
                            double radius) {
  const auto tx = ReferenceTaps(in.width, w, kernel, radius);
  const auto ty = ReferenceTaps(in.height, h, kernel, radius);
  std::vector<double> rows(static_cast<std::size_t>(in.height) * w * 3, 0.0);
  for (int j = 0; j < in.height; ++j)
    for (int x = 0; x < w; ++x)
      for (auto [i, wx] : tx[x])
        for (int c = 0; c < 3; ++c)
          rows[(static_cast<std::size_t>(j) * w + x) * 3 + c] += wx * in.row(j)[i * 3 + c];
  RgbImage out(w, h);
  for (int y = 0; y < h; ++y)
    for (int v = 0; v < w * 3; ++v) {
      double sum = 0;
      for (auto [j, wy] : ty[y]) sum += wy * rows[static_cast<std::size_t>(j) * w * 3 + v];
      out.row(y)[v] = static_cast<std::uint8_t>(std::clamp(std::floor(sum + 0.5), 0.0, 255.0));
    }
  return out;
}

// Runs the body with every set of loops: the widest vectors the processor
// has, AVX2, and the portable ones (a set the processor lacks falls back to
// a narrower one, which then simply runs twice).
const std::pair<TKernelSet, const char*> kKernelSets[] = {{TKernelSet::kWidest, "widest vectors"},
                                                          {TKernelSet::kAvx2, "AVX2"},
                                                          {TKernelSet::kPortable, "portable"}};

template <class Body>
void WithEachKernelSet(Body body) {
  for (auto [set, name] : kKernelSets) {
    SCOPED_TRACE(name);
    UseKernelSet(set);
    body();
  }
  UseKernelSet(TKernelSet::kWidest);
}

TEST(ResampleFilters, LargerPicturesMatchTheReferenceOnEveryKernelSet) {
  struct Case {
    int w, h, newW, newH;
  } cases[] = {
      {600, 300, 257, 131},  // shrink; 131 rows end in a part-filled group
      {150, 100, 461, 307},  // enlarge
      {1200, 90, 171, 13},   // strong shrink across, two groups of rows
      {61, 400, 610, 9},     // wider and lower at once
  };
  WithEachKernelSet([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " -> " +
                   std::to_string(c.newW) + "x" + std::to_string(c.newH));
      const RgbImage in = qvgen::RenderPattern("smooth", c.w, c.h);
      EXPECT_LE(qvtest::Compare(Resampled(in, c.newW, c.newH, TResampleFilter::rfLanczos3),
                                SeparableReference(in, c.newW, c.newH, Lanczos3, 3))
                    .max,
                1);
      EXPECT_LE(qvtest::Compare(Resampled(in, c.newW, c.newH, TResampleFilter::rfFastLinear),
                                SeparableReference(in, c.newW, c.newH, Triangle, 1))
                    .max,
                1);
    }
  });
}

// At a strong shrink the output rows are made in smaller groups so that the
// source rows in flight stay near the filter's support. How many rows a
// group takes must not change a single byte: every lane sums the same taps
// in the same order.
TEST(ResampleFilters, GroupsOfFewerRowsGiveTheSameBytesOnEveryKernelSet) {
  struct Case {
    int w, h, newW, newH;
    TResampleFilter filter;
  } cases[] = {
      {90, 3000, 37, 19, TResampleFilter::rfLanczos3},    // 158x down: one row a group
      {90, 3000, 37, 19, TResampleFilter::rfFastLinear},
      {90, 3000, 37, 19, TResampleFilter::rfProjectWB},
      {300, 700, 131, 61, TResampleFilter::rfLanczos3},   // 11x down
      {120, 40, 170, 97, TResampleFilter::rfLanczos3},    // enlarging
  };
  WithEachKernelSet([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " -> " +
                   std::to_string(c.newW) + "x" + std::to_string(c.newH) + " filter " +
                   std::to_string(static_cast<int>(c.filter)));
      const RgbImage in = qvgen::RenderPattern("noise", c.w, c.h);
      const auto run = [&](std::size_t slackBytes) {
        auto pixels = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(c.w) * c.h * 3);
        for (int y = 0; y < c.h; ++y)
          std::copy_n(in.row(y), c.w * 3, pixels.get() + static_cast<std::size_t>(y) * c.w * 3);
        TBufferSource source(c.w, c.h, std::move(pixels));
        RgbImage out(c.newW, c.newH);
        ResampleRows(source, c.newW, c.newH, KernelFor(c.filter), out.row(0), [](int) {},
                     slackBytes);
        return out;
      };
      // No slack: the fewest rows per group; the default: eight here.
      const RgbImage eight = run(kRingSlackBytes);
      for (std::size_t slack : {std::size_t{0}, static_cast<std::size_t>(c.w) * 3 * 40}) {
        SCOPED_TRACE("slack " + std::to_string(slack));
        EXPECT_EQ(qvtest::Compare(run(slack), eight).max, 0);
      }
    }
  });
}

TEST(ResampleFilters, EveryKernelSetAgreesWithThePortableLoopsOnNoise) {
  // Noise has every value in every position, so a lane or a byte put in the
  // wrong place shows. Extremes and nearest are exact; weighted sums may
  // differ by the rounding of a fused multiply-add.
  const RgbImage in = qvgen::RenderPattern("noise", 533, 211);
  struct Case {
    TResampleFilter filter;
    int tolerance;
  } cases[] = {{TResampleFilter::rfNearest, 0},
               {TResampleFilter::rfProjectBW, 0},
               {TResampleFilter::rfProjectWB, 0},
               {TResampleFilter::rfLanczos3, 1},
               {TResampleFilter::rfFastLinear, 1}};
  for (const Case& c : cases)
    for (auto size : {std::pair{171, 67}, std::pair{1011, 409}}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(c.filter)) + " to " +
                   std::to_string(size.first));
      UseKernelSet(TKernelSet::kPortable);
      const RgbImage portable = Resampled(in, size.first, size.second, c.filter);
      WithEachKernelSet([&] {
        EXPECT_LE(qvtest::Compare(Resampled(in, size.first, size.second, c.filter), portable).max,
                  c.tolerance);
      });
    }
}

TEST(ResampleFilters, ShrinkingAFineCheckerboardGivesEvenGrey) {
  // One-pixel black and white squares: a filter that aliases shows beats of
  // black and white; a correct one gives mid grey everywhere.
  RgbImage in(401, 399);
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x)
      for (int c = 0; c < 3; ++c) in.row(y)[x * 3 + c] = (x + y) % 2 ? 255 : 0;
  for (TResampleFilter f : {TResampleFilter::rfFastLinear, TResampleFilter::rfLanczos3,
                            TResampleFilter::rfBilinear, TResampleFilter::rfMitchell}) {
    const auto out = Resampled(in, 97, 89, f);
    int lo = 255, hi = 0;
    for (int y = 2; y < out.height - 2; ++y)
      for (int x = 6; x < out.width * 3 - 6; ++x) {
        lo = std::min<int>(lo, out.row(y)[x]);
        hi = std::max<int>(hi, out.row(y)[x]);
      }
    EXPECT_GE(lo, 115) << static_cast<int>(f);
    EXPECT_LE(hi, 140) << static_cast<int>(f);
  }
}

TEST(ResampleFilters, EveryFilterKeepsAFlatPictureFlat) {
  for (int f = static_cast<int>(TResampleFilter::rfNone);
       f <= static_cast<int>(TResampleFilter::rfProjectWB); ++f) {
    for (auto size : {std::pair{31, 17}, std::pair{230, 170}}) {
      TIEBitmap b;
      b.Allocate(97, 71, TIEPixelFormat::ie24RGB);
      b.Fill(0x00205070);
      TImageEnProc proc;
      proc.AttachedIEBitmap(&b);
      proc.Resample(size.first, size.second, static_cast<TResampleFilter>(f));
      ASSERT_EQ(b.Width(), size.first);
      ASSERT_EQ(b.Height(), size.second);
      int wrong = 0;
      for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x) {
          const std::uint8_t* p = b.ScanLine(y) + x * 3;
          wrong += p[0] != 0x70 || p[1] != 0x50 || p[2] != 0x20;
        }
      EXPECT_EQ(wrong, 0) << "filter " << f;
    }
  }
}

TEST(ResampleFilters, NearestRepeatsAndProjectionsKeepThinLines) {
  RgbImage in(4, 2);
  for (int i = 0; i < 8; ++i)
    for (int c = 0; c < 3; ++c) in.pixels[i * 3 + c] = static_cast<std::uint8_t>(i * 30);
  const auto big = Resampled(in, 8, 4, TResampleFilter::rfNearest);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(big.row(y)[x * 3], in.row(y / 2)[(x / 2) * 3]);

  // White with one-pixel black lines every 8 pixels, shrunk by 4: the
  // black-on-white projection keeps every line; white-on-black the inverse.
  RgbImage lines(64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      for (int c = 0; c < 3; ++c) lines.row(y)[x * 3 + c] = x % 8 == 3 ? 0 : 255;
  const auto bw = Resampled(lines, 16, 16, TResampleFilter::rfProjectBW);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(bw.row(5)[x * 3], x % 2 == 0 ? 0 : 255) << x;
  RgbImage inverse = lines;
  for (auto& v : inverse.pixels) v = static_cast<std::uint8_t>(255 - v);
  const auto wb = Resampled(inverse, 16, 16, TResampleFilter::rfProjectWB);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(wb.row(5)[x * 3], x % 2 == 0 ? 255 : 0) << x;
}

TEST(ResampleFilters, OneBitPictureBecomesTwentyFourBit) {
  TIEBitmap b;
  b.Allocate(16, 4, TIEPixelFormat::ie1g);
  b.Fill(0xFFFFFF);
  TImageEnProc proc;
  proc.AttachedIEBitmap(&b);
  proc.Resample(8, 2, TResampleFilter::rfLanczos3);
  ASSERT_EQ(b.PixelFormat(), TIEPixelFormat::ie24RGB);
  EXPECT_EQ(b.ScanLine(1)[21], 255);
}

}  // namespace
}  // namespace qv

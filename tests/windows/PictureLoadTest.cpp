// Pictures on Windows: the system's imaging component and our own BMP reader
// behind the engine's loader. The files are written by the build machine's
// qv-picgen (QV_PICTURES): the generator's fixtures with the pixels the
// Linux decoders give (fixtures.txt, <file>.ppm), damaged copies, EXIF
// orientations and a picture large enough to be decoded in several bands.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/picture/IEBitmap.h"
#include "platform/picture/ImageEnIO.h"
#include "platform/picture/ImageEnProc.h"
#include "platform/picture/PictureFormats.h"

namespace qv {
namespace {

const std::string kDir = QV_PICTURES;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ExtensionOf(const std::string& name) { return name.substr(name.rfind('.') + 1); }

bool Readable(const std::string& name) {
  const TPictureFormat* f = FindPictureFormat(ExtensionOf(name));
  return f && f->hasDecoder;
}

void Load(const std::string& path, TIEBitmap& b) {
  TImageEnIO io;
  io.AttachedIEBitmap(&b);
  io.LoadFromFileW(AnsiToWide(path));
}

// Loads and makes the rows come: decoding may wait until they are needed.
void LoadWhole(const std::string& path, TIEBitmap& b) {
  Load(path, b);
  if (!b.IsEmpty()) (void)b.ScanLine(0);
}

struct TExpected {
  int width = 0, height = 0;
  std::string pixels;  // R G B, rows top-down
};

TExpected ReadPpm(const std::string& path) {
  std::istringstream in(Slurp(path));
  std::string magic;
  int maxValue = 0;
  TExpected e;
  in >> magic >> e.width >> e.height >> maxValue;
  in.get();
  e.pixels.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(e.pixels.size(), static_cast<std::size_t>(e.width) * e.height * 3) << path;
  return e;
}

struct TFixture {
  std::string name;
  int maxError;
  double meanError;
};

std::vector<TFixture> Fixtures() {
  std::istringstream in(Slurp(kDir + "fixtures.txt"));
  std::vector<TFixture> list;
  TFixture f;
  while (in >> f.name >> f.maxError >> f.meanError) list.push_back(f);
  return list;
}

// The formats every Windows has a decoder for, and Wine's component too.
const char* const kAlwaysRead[] = {"jpg", "jpeg", "jpe", "jfif", "png", "gif",
                                   "bmp", "dib",  "tif", "tiff"};

TEST(WicFormats, TheFormatTableOffersWhatTheSystemDecodes) {
  std::set<std::string> offered;
  for (const TPictureFormat& f : PictureFormats())
    if (f.hasDecoder)
      for (const std::string& e : f.extensions) offered.insert(e);
  for (const char* e : kAlwaysRead) EXPECT_TRUE(offered.count(e)) << e;
  const std::string all = AllPicturesPattern();
  for (const TPictureFormat& f : PictureFormats())
    EXPECT_EQ(all.find(PictureFormatPattern(f)) != std::string::npos, f.hasDecoder) << f.name;
  // What this system reads, for the log.
  std::printf("readable here: %s\n", all.c_str());
}

// Sub-formats Wine's component cannot decode although Windows' can: they
// must give the engine's error, not pixels or a crash.
const char* const kNotReadByWine[] = {
    "tiff-jpeg.tif",  // JPEG-compressed TIFF: Wine 8.0's TIFF decoder fails (E_FAIL)
};

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// The fixture of every format and sub-format the system reads gives the
// pixels the Linux decoders give, within the same tolerances.
TEST(WicFormats, EveryReadableFixtureGivesTheLinuxPixels) {
  const std::vector<TFixture> fixtures = Fixtures();
  ASSERT_GT(fixtures.size(), 50u);
  int checked = 0;
  for (const TFixture& f : fixtures) {
    if (!Readable(f.name)) continue;
    SCOPED_TRACE(f.name);
    ++checked;
    const TExpected expected = ReadPpm(kDir + f.name + ".ppm");
    TIEBitmap b;
    const bool wineGap =
        UnderWine() && std::find(std::begin(kNotReadByWine), std::end(kNotReadByWine), f.name) !=
                           std::end(kNotReadByWine);
    try {
      LoadWhole(kDir + f.name, b);
      EXPECT_FALSE(wineGap) << "Wine reads it now: take it off the list";
    } catch (const EIEError& e) {
      EXPECT_EQ(e.Message().rfind("Cannot read the picture \"" + kDir + f.name + "\": ", 0), 0u)
          << e.Message();
      if (!wineGap) ADD_FAILURE() << e.Message();
      continue;
    }
    ASSERT_EQ(b.Width(), expected.width);
    ASSERT_EQ(b.Height(), expected.height);
    int maxDiff = 0;
    double sum = 0;
    for (int y = 0; y < b.Height(); ++y) {
      const std::uint8_t* row = b.ScanLine(y);
      const auto* want = reinterpret_cast<const std::uint8_t*>(expected.pixels.data()) +
                         static_cast<std::size_t>(y) * expected.width * 3;
      for (int i = 0; i < expected.width * 3; ++i) {
        const int d = std::abs(row[i] - want[i]);
        maxDiff = std::max(maxDiff, d);
        sum += d;
      }
    }
    EXPECT_LE(maxDiff, f.maxError);
    if (f.meanError > 0) {
      EXPECT_LE(sum / static_cast<double>(expected.pixels.size()), f.meanError);
    }
  }
  EXPECT_GE(checked, 40);
}

// A GIF whose first frame covers only part of its logical screen: the frame
// in its place, the rest black, as the Linux reader shows it. Screen 4 x 3,
// a frame of 2 x 1 at (1, 1): a red and a green pixel.
TEST(WicFormats, GifFirstFrameStandsInItsPlaceOnTheScreen) {
  static const unsigned char kGif[] = {
      'G', 'I', 'F', '8', '9', 'a', 4, 0, 3, 0, 0x80, 0, 0,  // screen, 2-colour table
      0xFF, 0, 0, 0, 0xFF, 0,                                // red, green
      0x2C, 1, 0, 1, 0, 2, 0, 1, 0, 0,                       // frame at (1, 1), 2 x 1
      2, 2, 0x44, 0x0A, 0,                                   // LZW: clear, 0, 1, end
      0x3B};
  const std::string path = kDir + "placed.gif";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(kGif), sizeof kGif);
  TIEBitmap b;
  LoadWhole(path, b);
  ASSERT_EQ(b.Width(), 4);
  ASSERT_EQ(b.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const std::uint8_t* p = b.ScanLine(y) + x * 3;
      const bool red = x == 1 && y == 1, green = x == 2 && y == 1;
      EXPECT_EQ(p[0], red ? 255 : 0) << x << "," << y;
      EXPECT_EQ(p[1], green ? 255 : 0) << x << "," << y;
      EXPECT_EQ(p[2], 0) << x << "," << y;
    }
}

TEST(WicFormats, JpegExifOrientationsTurnThePicture) {
  enum { R, G, B, W };
  struct Case {
    int tag, w, h, topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {
      {1, 128, 64, R, G, B, W}, {2, 128, 64, G, R, W, B}, {3, 128, 64, W, B, G, R},
      {4, 128, 64, B, W, R, G}, {5, 64, 128, R, B, G, W}, {6, 64, 128, B, R, W, G},
      {7, 64, 128, W, G, B, R}, {8, 64, 128, G, W, R, B},
  };
  static const std::uint8_t kColour[4][3] = {
      {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation " + std::to_string(c.tag));
    TIEBitmap b;
    LoadWhole(kDir + "exif-" + std::to_string(c.tag) + ".jpg", b);
    ASSERT_EQ(b.Width(), c.w);
    ASSERT_EQ(b.Height(), c.h);
    const int corners[4][2] = {{4, 4}, {c.w - 5, 4}, {4, c.h - 5}, {c.w - 5, c.h - 5}};
    const int expect[4] = {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight};
    for (int k = 0; k < 4; ++k) {
      const std::uint8_t* p = b.ScanLine(corners[k][1]) + corners[k][0] * 3;
      for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(p[ch], kColour[expect[k]][ch], 12) << k;
    }
  }
}

// A picture of several bands (about 4 MB of rows each) read straight into a
// resample equals the same picture decoded whole first, and the PNG equals
// the same picture read by our own BMP reader.
TEST(WicStreaming, BandsStreamedIntoAResampleMatchTheWholeDecode) {
  TIEBitmap png, bmp;
  LoadWhole(kDir + "big.png", png);
  LoadWhole(kDir + "big.bmp", bmp);
  ASSERT_EQ(png.Width(), 1500);
  ASSERT_EQ(png.Height(), 2400);
  ASSERT_EQ(bmp.Width(), png.Width());
  ASSERT_EQ(bmp.Height(), png.Height());
  for (int y = 0; y < png.Height(); ++y)
    ASSERT_EQ(std::memcmp(png.ScanLine(y), bmp.ScanLine(y), 1500 * 3), 0) << "row " << y;

  TIEBitmap streamed;
  Load(kDir + "big.png", streamed);
  TImageEnProc proc;
  proc.AttachedIEBitmap(&streamed);
  proc.Resample(-1, 300, TResampleFilter::rfLanczos3);
  proc.AttachedIEBitmap(&png);
  proc.Resample(-1, 300, TResampleFilter::rfLanczos3);
  ASSERT_EQ(streamed.Width(), png.Width());
  ASSERT_EQ(streamed.Height(), 300);
  for (int y = 0; y < 300; ++y)
    ASSERT_EQ(std::memcmp(streamed.ScanLine(y), png.ScanLine(y), png.Width() * 3), 0) << y;
}

// Damaged files of the system-decoded formats: the engine's error naming the
// file, from the load or from the step that decodes the rows; never a crash.
TEST(WicErrors, DamagedFilesRaiseTheEnginesError) {
  for (const char* format : {"jpg", "png", "gif", "tif"})
    for (const char* kind : {"truncate", "empty", "huge"}) {
      const std::string path = kDir + "damaged-" + kind + "." + format;
      if (Slurp(path).empty() && std::string(kind) == "huge") continue;  // no size field known
      SCOPED_TRACE(path);
      TIEBitmap b;
      b.Allocate(3, 3, TIEPixelFormat::ie24RGB);
      try {
        Load(path, b);
        TImageEnProc proc;
        proc.AttachedIEBitmap(&b);
        proc.Resample(-1, 10, TResampleFilter::rfLanczos3);
        ADD_FAILURE() << "no error";
      } catch (const EIEError& e) {
        EXPECT_EQ(e.Message().rfind("Cannot read the picture \"" + path + "\": ", 0), 0u)
            << e.Message();
        EXPECT_GT(e.Message().size(), path.size() + 30) << e.Message();
        std::printf("%s %s: %s\n", format, kind, e.Message().c_str() + path.size() + 27);
      }
    }
}

TEST(WicErrors, CorruptBytesNeverCrash) {
  for (const char* format : {"jpg", "png", "gif", "tif"}) {
    const std::string path = kDir + "damaged-corrupt." + format;
    SCOPED_TRACE(path);
    TIEBitmap b;
    try {
      LoadWhole(path, b);
    } catch (const EIEError& e) {
      EXPECT_EQ(e.Message().rfind("Cannot read the picture \"" + path + "\": ", 0), 0u)
          << e.Message();
    }
  }
}

// The contents decide nothing: a PNG named .jpg is a damaged JPEG, as on
// Linux, and a file whose extension has no decoder is left alone.
TEST(WicErrors, TheExtensionPicksTheDecoder) {
  const std::string disguised = kDir + "png-named.jpg";
  TIEBitmap b;
  try {
    Load(disguised, b);
    (void)b.ScanLine(0);
    ADD_FAILURE() << "a PNG was read as a JPEG";
  } catch (const EIEError& e) {
    EXPECT_EQ(e.Message().rfind("Cannot read the picture \"" + disguised + "\": Damaged JPEG file: ", 0),
              0u)
        << e.Message();
  }
  TIEBitmap kept;
  kept.Allocate(7, 5, TIEPixelFormat::ie24RGB);
  for (const std::string name : {"png-named.psd", "png-named.txt"}) {
    EXPECT_NO_THROW(Load(kDir + name, kept)) << name;
    EXPECT_EQ(kept.Width(), 7) << name;
  }
  // A format of the table this system has no codec for is left alone too.
  for (const TPictureFormat& f : PictureFormats()) {
    if (f.hasDecoder) continue;
    const std::string path = kDir + "png-named." + f.extensions[0];
    EXPECT_NO_THROW(Load(path, kept)) << path;
    EXPECT_EQ(kept.Width(), 7) << path;
  }
}

TEST(WicErrors, FilesThatCannotBeOpenedNameTheReason) {
  const std::string missing = kDir + "no-such-file.png";
  TIEBitmap b;
  try {
    Load(missing, b);
    ADD_FAILURE() << "no error";
  } catch (const EIEError& e) {
    EXPECT_EQ(e.Message().rfind("Cannot open file \"" + missing + "\": ", 0), 0u) << e.Message();
    EXPECT_GT(e.Message().size(), missing.size() + 22) << e.Message();
  }
  const std::string folder = kDir + "folder.png";
  try {
    Load(folder, b);
    ADD_FAILURE() << "no error";
  } catch (const EIEError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + folder + "\": Is a directory");
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// The program's 8-bit names are in the ANSI code page on Windows, and the
// loader opens by the wide name, so names beyond ASCII load both ways.
TEST(WicNames, NamesBeyondAsciiLoad) {
  const WideString wideDir = AnsiToWide(kDir);
  const std::wstring dir(wideDir.begin(), wideDir.end());
  const std::wstring source = dir + L"png-rgb8.png";

  // Only the wide form can name this one in most code pages.
  const std::wstring wideOnly = dir + L"\u4E2D\u6587-\u00E9.png";
  ASSERT_TRUE(CopyFileW(source.c_str(), wideOnly.c_str(), FALSE));
  TIEBitmap b;
  TImageEnIO io;
  io.AttachedIEBitmap(&b);
  io.LoadFromFileW(WideString(wideOnly.begin(), wideOnly.end()));
  EXPECT_FALSE(b.IsEmpty());
  DeleteFileW(wideOnly.c_str());

  // An 8-bit name in the code page, as the dialogs give it.
  char ansi[8] = {};
  BOOL lost = FALSE;
  if (WideCharToMultiByte(CP_ACP, 0, L"\u00E9", 1, ansi, sizeof ansi, nullptr, &lost) != 1 || lost)
    GTEST_SKIP() << "this code page has no \u00E9";
  const std::string name = kDir + "caf" + ansi + ".png";
  ASSERT_TRUE(CopyFileA(WideToAnsi(WideString(source.begin(), source.end())).c_str(), name.c_str(),
                        FALSE));
  EXPECT_EQ(WideToAnsi(AnsiToWide(name)), name);
  EXPECT_EQ(AnsiToWide(name).substr(wideDir.size()), u"caf\u00E9.png");
  TIEBitmap c;
  Load(name, c);
  EXPECT_FALSE(c.IsEmpty());
  DeleteFileA(name.c_str());
}

}  // namespace
}  // namespace qv

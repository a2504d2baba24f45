// Loading: every format and sub-format to the expected pixels, EXIF
// orientation, the error messages, unknown extensions, damaged files, and
// the rows streamed into a resample matching a whole decode.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Damage.h"
#include "Fixtures.h"
#include "Patterns.h"
#include "ScenePainters.h"
#include "PictureFiles.h"
#include "platform/picture/ImageEnIO.h"
#include "platform/picture/ImageEnProc.h"
#include "platform/picture/PictureFormats.h"
#include "platform/picture/PictureSource.h"

namespace qv {
namespace {

using qvgen::RgbImage;

void ExpectLoads(const qvtest::TempFolder& dir, const qvgen::Fixture& f) {
  SCOPED_TRACE(f.fileName);
  TIEBitmap b;
  ASSERT_NO_THROW(qvtest::Load(dir.Write(f.fileName, f.bytes), b));
  ASSERT_EQ(b.Width(), f.expected.width);
  ASSERT_EQ(b.Height(), f.expected.height);
  EXPECT_EQ(b.PixelFormat(), TIEPixelFormat::ie24RGB);
  const qvtest::Difference d = qvtest::Compare(qvtest::ToImage(b), f.expected);
  EXPECT_LE(d.max, f.maxError);
  if (f.meanError > 0) {
    EXPECT_LE(d.mean, f.meanError);
  }
}

TEST(LoadFormats, EveryFormatAndSubFormatGivesTheExpectedPixels) {
  qvtest::TempFolder dir;
  for (const qvgen::Fixture& f : qvgen::FormatFixtures()) ExpectLoads(dir, f);
}

TEST(LoadFormats, TheSamePictureInEveryFormatLoadsAlike) {
  qvtest::TempFolder dir;
  for (const qvgen::Fixture& f : qvgen::SamePictureEverywhere()) ExpectLoads(dir, f);
}

// A JPEG XL picture of a megapixel or more is decoded by two threads, which
// the small fixtures above never start.
TEST(LoadFormats, JpegXlDecodedByThreadsGivesTheExpectedPixels) {
  qvtest::TempFolder dir;
  const RgbImage picture = qvgen::PaintMountains(1200, 900);
  qvgen::JxlOptions lossless;
  lossless.effort = 1;
  TIEBitmap b;
  qvtest::Load(dir.Write("big.jxl", qvgen::EncodeJxl(picture, lossless)), b);
  ASSERT_EQ(b.Width(), 1200);
  ASSERT_EQ(b.Height(), 900);
  EXPECT_EQ(qvtest::Compare(qvtest::ToImage(b), picture).max, 0);
}

TEST(LoadFormats, ExtensionsAreMatchedWithoutRegardToCase) {
  qvtest::TempFolder dir;
  const RgbImage pic = qvgen::RenderPattern("gradient", 20, 10);
  for (const char* name : {"UPPER.PNG", "Mixed.Png", "x.y.png"}) {
    TIEBitmap b;
    qvtest::Load(dir.Write(name, qvgen::EncodePng(pic)), b);
    EXPECT_EQ(b.Width(), 20) << name;
  }
}

// Orientation: quadrants red, green / blue, white stored; each tag turns
// them as a camera means it, whether it is a JPEG's EXIF tag, a HEIF
// container's rotation and mirroring (a single picture and a grid) or a
// JPEG XL code stream's orientation.
TEST(LoadExif, OrientationsOneToEightInEveryFormatThatHasThem) {
  const RgbImage stored = qvgen::RenderPattern("quadrants", 128, 64);
  enum { R, G, B, W };
  struct Case {
    int tag;
    int w, h;
    int topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {
      {1, 128, 64, R, G, B, W}, {2, 128, 64, G, R, W, B}, {3, 128, 64, W, B, G, R},
      {4, 128, 64, B, W, R, G}, {5, 64, 128, R, B, G, W}, {6, 64, 128, B, R, W, G},
      {7, 64, 128, W, G, B, R}, {8, 64, 128, G, W, R, B},
  };
  static const std::uint8_t kColour[4][3] = {
      {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  struct Writer {
    const char* name;
    qvgen::Bytes (*write)(const RgbImage&, int tag);
  } writers[] = {
      {"exif.jpg",
       [](const RgbImage& p, int tag) {
         qvgen::JpegOptions o;
         o.quality = 95;
         o.exifOrientation = tag;
         return qvgen::EncodeJpeg(p, o);
       }},
      {"turned.heic",
       [](const RgbImage& p, int tag) {
         qvgen::HeifOptions o;
         o.orientation = tag;
         return qvgen::EncodeHeif(p, o);
       }},
      {"turned-grid.heic",
       [](const RgbImage& p, int tag) {
         qvgen::HeifOptions o;
         o.orientation = tag;
         o.gridTile = 64;
         return qvgen::EncodeHeif(p, o);
       }},
      {"turned.avif",
       [](const RgbImage& p, int tag) {
         qvgen::HeifOptions o;
         o.av1 = true;
         o.orientation = tag;
         return qvgen::EncodeHeif(p, o);
       }},
      {"turned.jxl",
       [](const RgbImage& p, int tag) {
         qvgen::JxlOptions o;
         o.orientation = tag;
         return qvgen::EncodeJxl(p, o);
       }},
  };
  qvtest::TempFolder dir;
  for (const Writer& writer : writers)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(writer.name) + " orientation " + std::to_string(c.tag));
      TIEBitmap b;
      qvtest::Load(dir.Write(writer.name, writer.write(stored, c.tag)), b);
      ASSERT_EQ(b.Width(), c.w);
      ASSERT_EQ(b.Height(), c.h);
      const int corners[4][2] = {{4, 4}, {c.w - 5, 4}, {4, c.h - 5}, {c.w - 5, c.h - 5}};
      const int expect[4] = {c.topLeft, c.topRight, c.bottomLeft, c.bottomRight};
      for (int k = 0; k < 4; ++k) {
        const std::uint8_t* p = b.ScanLine(corners[k][1]) + corners[k][0] * 3;
        for (int ch = 0; ch < 3; ++ch)
          EXPECT_NEAR(p[ch], kColour[expect[k]][ch], 12) << "corner " << k;
      }
    }
}

// HEIF and JPEG XL files may carry an EXIF block too; its orientation
// repeats (HEIF) or is overruled by (JPEG XL) the format's own, so it must
// not turn the picture a second time.
TEST(LoadExif, ExifInsideHeifAndJpegXlDoesNotTurnThePictureAgain) {
  const RgbImage stored = qvgen::RenderPattern("quadrants", 128, 64);
  qvtest::TempFolder dir;
  qvgen::HeifOptions heif;
  heif.orientation = 6;
  heif.exifOrientation = 6;
  qvgen::JxlOptions jxl;
  jxl.orientation = 6;
  jxl.exifOrientation = 6;
  for (const auto& [name, bytes] : {std::pair{"both.heic", qvgen::EncodeHeif(stored, heif)},
                                    std::pair{"both.jxl", qvgen::EncodeJxl(stored, jxl)}}) {
    SCOPED_TRACE(name);
    TIEBitmap b;
    qvtest::Load(dir.Write(name, bytes), b);
    ASSERT_EQ(b.Width(), 64);
    ASSERT_EQ(b.Height(), 128);
    // Turned once, clockwise: blue (stored bottom left) now top left.
    const std::uint8_t* p = b.ScanLine(4) + 4 * 3;
    EXPECT_NEAR(p[0], 0, 12);
    EXPECT_NEAR(p[2], 255, 12);
  }
}

TEST(LoadErrors, FileThatCannotBeOpenedNamesPathAndReason) {
  qvtest::TempFolder dir;
  const std::string missing = dir.Path() + "/missing.jpg";
  TIEBitmap b;
  try {
    qvtest::Load(missing, b);
    FAIL() << "no error";
  } catch (const EIEError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\": No such file or directory");
  }
  // Neither can a pipe named like a picture (and it must not hang the load).
  const std::string pipe = dir.Path() + "/pipe.jpg";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  try {
    qvtest::Load(pipe, b);
    FAIL() << "no error";
  } catch (const EIEError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file \"" + pipe + "\": Not a regular file");
  }
  // A folder named like a picture cannot be opened as a file either.
  const std::string folder = dir.Path() + "/folder.png";
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  try {
    qvtest::Load(folder, b);
    FAIL() << "no error";
  } catch (const EIEError& e) {
    EXPECT_EQ(e.Message().rfind("Cannot open file \"" + folder + "\": ", 0), 0u) << e.Message();
  }
}

TEST(LoadErrors, ExtensionWithoutDecoderRaisesNothingAndKeepsTheBitmap) {
  qvtest::TempFolder dir;
  TIEBitmap b;
  b.Allocate(7, 5, TIEPixelFormat::ie24RGB);
  b.Fill(0x00010203);
  const qvgen::Bytes png = qvgen::EncodePng(qvgen::RenderPattern("gradient", 20, 10));
  for (const char* name : {"picture.txt", "picture", "picture.png.bak", "no-such-file.xyz"}) {
    std::string path =
        std::string(name) == "no-such-file.xyz" ? dir.Path() + "/" + name : dir.Write(name, png);
    EXPECT_NO_THROW(qvtest::Load(path, b)) << name;
    EXPECT_EQ(b.Width(), 7);
    EXPECT_EQ(b.ScanLine(4)[0], 0x03);
  }
  TIEBitmap empty;
  qvtest::Load(dir.Write("x.psd", png), empty);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.PixelFormat(), TIEPixelFormat::ienull);
}

// Damaged files of every format: an EIEError naming the file, never a crash.
TEST(LoadErrors, DamagedFilesOfEveryFormatRaiseAClearError) {
  qvtest::TempFolder dir;
  const RgbImage pic = qvgen::RenderPattern("noise", 64, 48);
  const char* names[] = {"d.jpg", "d.png", "d.gif",  "d.bmp",  "d.tif", "d.webp",
                         "d.jp2", "d.j2k", "d.heic", "d.avif", "d.jxl"};
  for (const char* name : names) {
    const qvgen::Bytes good = qvgen::EncodeByExtension(pic, name);
    for (const std::string kind : {"truncate", "empty", "huge"}) {
      SCOPED_TRACE(std::string(name) + " " + kind);
      qvgen::Bytes bad;
      try {
        bad = qvgen::Damaged(good, kind);
      } catch (const std::runtime_error&) {
        continue;  // no size field known for this format
      }
      const std::string path = dir.Write(name, bad);
      TIEBitmap b;
      b.Allocate(3, 3, TIEPixelFormat::ie24RGB);
      try {
        qvtest::Load(path, b);
        // Decoding may be left until the pixels are needed.
        TImageEnProc proc;
        proc.AttachedIEBitmap(&b);
        proc.Resample(-1, 10, TResampleFilter::rfLanczos3);
        ADD_FAILURE() << "no error";
      } catch (const EIEError& e) {
        EXPECT_EQ(e.Message().rfind("Cannot read the picture \"" + path + "\": ", 0), 0u)
            << e.Message();
        EXPECT_GT(e.Message().size(), path.size() + 30) << e.Message();
      }
    }
  }
}

// A few bytes claiming a picture of 20000 x 20000 (JPEG XL) or 50000 x 50000
// (HEIF) are refused before the decoder allocates anything for it, also
// where the machine's memory would allow the picture.
TEST(LoadErrors, HeadersClaimingMorePixelsThanTheFileHoldsAreRefused) {
  qvtest::TempFolder dir;
  const RgbImage pic = qvgen::RenderPattern("gradient", 64, 48);
  SetPictureByteLimit(std::size_t{64} << 30);
  for (const char* name : {"h.heic", "h.avif", "h.jxl"}) {
    SCOPED_TRACE(name);
    const std::string path =
        dir.Write(name, qvgen::Damaged(qvgen::EncodeByExtension(pic, name), "huge"));
    TIEBitmap b;
    try {
      qvtest::Load(path, b);
      ADD_FAILURE() << "no error";
    } catch (const EIEError& e) {
      EXPECT_NE(e.Message().find("pixels, more than the file's"), String::npos) << e.Message();
    }
  }
  SetPictureByteLimit(0);
}

// A HEIF grid states its size twice: as the picture's size and in the
// grid's own data, by which libheif allocates. A grid whose data claims
// 28000 x 28000 behind a 150 x 100 picture gives an error, not gigabytes.
TEST(LoadErrors, HeifGridClaimingMoreThanItsPictureIsRefused) {
  qvtest::TempFolder dir;
  qvgen::HeifOptions o;
  o.gridTile = 64;
  qvgen::Bytes file = qvgen::EncodeHeif(qvgen::RenderPattern("gradient", 150, 100), o);
  const std::uint8_t idat[] = {'i', 'd', 'a', 't'};
  auto at = std::search(file.begin(), file.end(), std::begin(idat), std::end(idat));
  ASSERT_NE(at, file.end());
  // version, flags, rows - 1, columns - 1, then 16-bit width and height.
  const std::size_t size = static_cast<std::size_t>(at - file.begin()) + 4 + 4;
  file[size] = file[size + 2] = 0x6D;
  file[size + 1] = file[size + 3] = 0x60;
  const std::string path = dir.Write("claims.heic", file);
  struct rusage before;
  getrusage(RUSAGE_SELF, &before);
  TIEBitmap b;
  try {
    qvtest::Load(path, b);
    b.ScanLine(0);
    ADD_FAILURE() << "no error";
  } catch (const EIEError& e) {
    EXPECT_EQ(e.Message().rfind("Cannot read the picture \"" + path + "\": ", 0), 0u)
        << e.Message();
  }
  struct rusage after;
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 200 * 1024) << "KiB more at the peak";
}

TEST(LoadErrors, CorruptBytesNeverCrash) {
  // Corrupt data may decode to wrong pixels without an error (the decoders
  // cannot always tell); what matters is a picture of the right size or a
  // clear error.
  qvtest::TempFolder dir;
  const RgbImage pic = qvgen::RenderPattern("noise", 64, 48);
  for (const char* name : {"c.jpg", "c.png", "c.gif", "c.bmp", "c.tif", "c.webp", "c.jp2", "c.j2k",
                           "c.heic", "c.avif", "c.jxl"}) {
    SCOPED_TRACE(name);
    const std::string path =
        dir.Write(name, qvgen::Damaged(qvgen::EncodeByExtension(pic, name), "corrupt"));
    TIEBitmap b;
    try {
      qvtest::Load(path, b);
      b.ScanLine(0);
      EXPECT_EQ(b.Width(), 64);
      EXPECT_EQ(b.Height(), 48);
    } catch (const EIEError& e) {
      EXPECT_FALSE(e.Message().empty());
    }
  }
}

// A JPEG 2000 header of a few hundred bytes claiming a grid of 1 x 1 pixel
// tiles: the decoder library would set up every tile (gigabytes, seconds)
// while reading the header. It is refused first, bare and boxed alike; one
// tile over the same picture is not.
std::vector<std::uint8_t> J2kCodeStream(std::uint32_t side, std::uint32_t tileSide) {
  std::vector<std::uint8_t> s = {0xFF, 0x4F, 0xFF, 0x51, 0, 47, 0, 0};
  auto put32 = [&s](std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(static_cast<std::uint8_t>(v >> shift));
  };
  for (std::uint32_t v : {side, side, 0u, 0u, tileSide, tileSide, 0u, 0u}) put32(v);
  s.insert(s.end(), {0, 3, 7, 1, 1, 7, 1, 1, 7, 1, 1});
  s.insert(s.end(), {0xFF, 0x52, 0, 12, 0, 0, 0, 1, 0, 5, 4, 4, 0, 0});  // COD
  s.insert(s.end(), {0xFF, 0x5C, 0, 4, 0x40, 0x48});                     // QCD
  s.insert(s.end(), {0xFF, 0x90, 0, 10, 0, 0, 0, 0, 0, 14, 0, 1, 0xFF, 0x93, 0, 0, 0xFF, 0xD9});
  return s;
}

std::vector<std::uint8_t> Jp2Boxed(const std::vector<std::uint8_t>& codeStream) {
  std::vector<std::uint8_t> f = {0,   0,   0, 12, 'j', 'P', ' ', ' ', 13,  10,  0x87,
                                 10,  0,   0, 0,  20,  'f', 't', 'y', 'p', 'j', 'p',
                                 '2', ' ', 0, 0,  0,   0,   'j', 'p', '2', ' '};
  const std::uint32_t length = static_cast<std::uint32_t>(codeStream.size() + 8);
  f.insert(f.end(),
           {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
            static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length), 'j', 'p',
            '2', 'c'});
  f.insert(f.end(), codeStream.begin(), codeStream.end());
  return f;
}

TEST(LoadErrors, Jpeg2000TileGridBeyondTheFileIsRefusedBeforeDecoding) {
  qvtest::TempFolder dir;
  struct Case {
    const char* name;
    std::uint32_t tileSide;
    bool refused;
  } cases[] = {{"tiny.j2k", 1, true},
               {"tiny.jp2", 1, true},
               {"one.j2k", 200, false},
               {"one.jp2", 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint8_t> bytes = J2kCodeStream(200, c.tileSide);
    if (std::string(c.name).ends_with(".jp2")) bytes = Jp2Boxed(bytes);
    const std::string path = dir.Write(c.name, bytes);
    TIEBitmap b;
    std::string message;
    try {
      qvtest::Load(path, b);
      b.ScanLine(0);
    } catch (const EIEError& e) {
      message = e.Message();
    }
    EXPECT_EQ(message.find("more tiles than the file has room for") != std::string::npos, c.refused)
        << message;
  }
}

TEST(LoadErrors, DecodeErrorDuringResampleKeepsThePictureRetryable) {
  qvtest::TempFolder dir;
  qvgen::Bytes jpeg = qvgen::EncodeJpeg(qvgen::RenderPattern("noise", 200, 150));
  jpeg.resize(jpeg.size() * 3 / 4);  // the header reads, the rows end early
  TIEBitmap b;
  qvtest::Load(dir.Write("cut.jpg", jpeg), b);
  EXPECT_EQ(b.Width(), 200);
  TImageEnProc proc;
  proc.AttachedIEBitmap(&b);
  EXPECT_THROW(proc.Resample(-1, 50, TResampleFilter::rfFastLinear), EIEError);
  EXPECT_THROW(proc.Resample(-1, 50, TResampleFilter::rfFastLinear), EIEError);
  EXPECT_THROW(b.ScanLine(0), EIEError);
}

// Names: the wide form of every 8-bit name comes back byte for byte, and a
// file whose name is not valid UTF-8 still loads.
TEST(LoadNames, WideNamesRoundTripEveryByteSequence) {
  const std::string names[] = {"plain.jpg",
                               "caf\xC3\xA9.png",
                               "\xE6\x97\xA5\xE6\x9C\xAC.gif",
                               "emoji \xF0\x9F\x98\x80.bmp",
                               "latin1 \xE9\xE8.jpg",
                               "lone \x80\xFF.png",
                               "overlong \xC0\xAF.png",
                               "surrogate \xED\xA0\x80.png",
                               "cut \xE6\x97.png",
                               std::string("nul\0inside", 10)};
  for (const std::string& n : names) EXPECT_EQ(WideToAnsi(AnsiToWide(n)), n);
  EXPECT_EQ(AnsiToWide("caf\xC3\xA9"), u"caf\u00E9");
  EXPECT_EQ(AnsiToWide("\xF0\x9F\x98\x80"), u"\U0001F600");

  qvtest::TempFolder dir;
  const std::string path =
      dir.Write("latin1 \xE9\xE8.png", qvgen::EncodePng(qvgen::RenderPattern("gradient", 9, 4)));
  TIEBitmap b;
  qvtest::Load(path, b);
  EXPECT_EQ(b.Width(), 9);
}

TEST(LoadStreaming, ResampleWhileDecodingEqualsResampleAfterDecoding) {
  qvtest::TempFolder dir;
  const RgbImage pic = qvgen::RenderPattern("smooth", 700, 300);
  for (const char* name : {"s.jpg", "s.png", "s.bmp", "s.jxl", "s.heic"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.Write(name, qvgen::EncodeByExtension(pic, name));
    for (TResampleFilter f : {TResampleFilter::rfFastLinear, TResampleFilter::rfLanczos3}) {
      TIEBitmap streamed, whole;
      qvtest::Load(path, streamed);
      qvtest::Load(path, whole);
      whole.ScanLine(0);  // forces the whole decode first
      for (TIEBitmap* b : {&streamed, &whole}) {
        TImageEnProc proc;
        proc.AttachedIEBitmap(b);
        proc.Resample(-1, 128, f);
      }
      EXPECT_EQ(qvtest::Compare(qvtest::ToImage(streamed), qvtest::ToImage(whole)).max, 0);
    }
    // Canvas resize from the decoder equals the one after decoding.
    TIEBitmap streamed, whole;
    qvtest::Load(path, streamed);
    qvtest::Load(path, whole);
    whole.ScanLine(0);
    streamed.Resize(700, 200, clBlack, 0, TIEHAlign::iehCenter, TIEVAlign::ievCenter);
    whole.Resize(700, 200, clBlack, 0, TIEHAlign::iehCenter, TIEVAlign::ievCenter);
    EXPECT_EQ(qvtest::Compare(qvtest::ToImage(streamed), qvtest::ToImage(whole)).max, 0);
  }
}

// PNG and HEIF files are read from the open file as the decoder goes, not
// held in memory: a file replaced after loading (renamed over, or deleted)
// still gives the picture that was loaded, and one cut short in place gives
// a clear error naming it. The PNG is larger than its decoder's read buffer,
// so the cut falls where the rows still have to be read.
TEST(LoadStreaming, FilesReadWhileDecodingFollowTheFileThatWasOpened) {
  qvtest::TempFolder dir;
  const RgbImage pic = qvgen::RenderPattern("noise", 300, 200);
  const RgbImage other = qvgen::RenderPattern("gradient", 300, 200);
  for (const char* name : {"f.png", "f.heic", "f.avif"}) {
    SCOPED_TRACE(name);
    const qvgen::Bytes bytes = qvgen::EncodeByExtension(pic, name);
    const std::string path = dir.Write(name, bytes);
    TIEBitmap whole;
    qvtest::Load(path, whole);
    whole.ScanLine(0);

    for (const std::string change : {"renamed over", "deleted"}) {
      SCOPED_TRACE(change);
      dir.Write(name, bytes);
      TIEBitmap b;
      qvtest::Load(path, b);
      if (change == "deleted") {
        ASSERT_EQ(std::remove(path.c_str()), 0);
      } else {
        const std::string replacement = dir.Write(std::string("new-") + name,
                                                  qvgen::EncodeByExtension(other, name));
        ASSERT_EQ(std::rename(replacement.c_str(), path.c_str()), 0);
      }
      EXPECT_EQ(qvtest::Compare(qvtest::ToImage(b), qvtest::ToImage(whole)).max, 0);
    }

    const std::string cutPath = dir.Write(name, bytes);
    TIEBitmap cut;
    qvtest::Load(cutPath, cut);
    ASSERT_EQ(truncate(cutPath.c_str(), static_cast<off_t>(bytes.size() / 2)), 0);
    try {
      TImageEnProc proc;
      proc.AttachedIEBitmap(&cut);
      proc.Resample(-1, 50, TResampleFilter::rfLanczos3);
      ADD_FAILURE() << "no error";
    } catch (const EIEError& e) {
      EXPECT_EQ(e.Message().rfind("Cannot read the picture \"" + cutPath + "\": ", 0), 0u)
          << e.Message();
    }
  }
}

// A HEIF picture's rows are given back to the system a megabyte at a time
// as they are read; the rows after each such step must be intact. A picture
// whose planes hold about 1.1 MB each crosses one step before its end.
TEST(LoadStreaming, HeifRowsGivenBackAsTheyAreReadLeaveTheRestIntact) {
  qvtest::TempFolder dir;
  const RgbImage pic = qvgen::RenderPattern("smooth", 1100, 1000);
  const std::string path = dir.Write("big.heic", qvgen::EncodeHeif(pic));
  TIEBitmap whole;
  qvtest::Load(path, whole);
  whole.ScanLine(0);
  const qvtest::Difference d = qvtest::Compare(qvtest::ToImage(whole), pic);
  EXPECT_LE(d.max, 16);
  EXPECT_LE(d.mean, 2.5);

  TIEBitmap streamed;
  qvtest::Load(path, streamed);
  TImageEnProc proc;
  proc.AttachedIEBitmap(&streamed);
  proc.Resample(-1, 500, TResampleFilter::rfLanczos3);
  TImageEnProc wholeProc;
  wholeProc.AttachedIEBitmap(&whole);
  wholeProc.Resample(-1, 500, TResampleFilter::rfLanczos3);
  EXPECT_EQ(qvtest::Compare(qvtest::ToImage(streamed), qvtest::ToImage(whole)).max, 0);
}

// AVIF pictures are turned into RGB by the engine's own AV1 decoder, by the
// colour matrix and range the file states. In saturated quadrants a wrong
// matrix puts red some 20 levels off, a wrong range white; coding noise
// stays within a few levels. A matrix it leaves to libheif (derived from
// the primaries) comes out right too.
TEST(LoadFormats, AvifColourMatricesAndRangesGiveTheirColours) {
  qvtest::TempFolder dir;
  const RgbImage pic = qvgen::RenderPattern("quadrants", 64, 48);
  const struct {
    int matrix;
    bool fullRange;
  } cases[] = {{1, true}, {1, false}, {5, true}, {6, false}, {9, true}, {12, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("matrix " + std::to_string(c.matrix) + (c.fullRange ? " full" : " limited"));
    qvgen::HeifOptions o;
    o.av1 = true;
    o.matrix = c.matrix;
    o.fullRange = c.fullRange;
    const std::string path = dir.Write("m.avif", qvgen::EncodeHeif(pic, o));
    TIEBitmap b;
    qvtest::Load(path, b);
    const qvtest::Difference d = qvtest::Compare(qvtest::ToImage(b), pic);
    EXPECT_LE(d.max, 8);
    EXPECT_LE(d.mean, 1.5);
  }
}

// A strong shrink lets the JPEG decoder hand over a smaller picture (its
// scaled transform) as long as the filter keeps twice the output's size to
// work from. The result must be the same picture within what two ways of
// averaging pixels can differ: a landscape within a few levels, a night
// city's point lights, where the two differ most, within a visible but
// small step; at every reduction, turned or mirrored, progressive or not,
// with either filter. Too small a shrink to leave that margin changes
// nothing.
TEST(LoadStreaming, JpegReducedForAStrongShrinkMatchesTheWholeDecode) {
  qvtest::TempFolder dir;
  struct Scene {
    const char* name;
    RgbImage picture;
    double meanLimit;
    int maxLimit;
  } scenes[] = {
      {"mountains", qvgen::PaintMountains(1600, 800), 0.6, 8},
      {"city", qvgen::PaintCity(1600, 800), 0.8, 40},
  };
  struct Case {
    int height;       // asked of the resample
    int orientation;  // 0: no EXIF
    bool progressive;
  } cases[] = {
      {401, 0, false},  // shrink 2: left whole (a half would leave no margin)
      {200, 0, false},  // shrink 4: decoded at a half
      {100, 0, false},  // shrink 8: a quarter
      {50, 0, true},    // shrink 16: an eighth, progressive
      {24, 6, false},   // turned a quarter: the reduction follows the turn
      {70, 2, true},    // mirrored
  };
  for (const Scene& scene : scenes)
    for (const Case& c : cases) {
      qvgen::JpegOptions o;
      o.quality = 95;
      o.exifOrientation = c.orientation;
      o.progressive = c.progressive;
      const std::string path = dir.Write("r.jpg", qvgen::EncodeJpeg(scene.picture, o));
      for (TResampleFilter f : {TResampleFilter::rfFastLinear, TResampleFilter::rfLanczos3}) {
        SCOPED_TRACE(std::string(scene.name) + " height " + std::to_string(c.height) +
                     " orientation " + std::to_string(c.orientation) + " filter " +
                     std::to_string(static_cast<int>(f)));
        TIEBitmap reduced, whole;
        qvtest::Load(path, reduced);
        qvtest::Load(path, whole);
        whole.ScanLine(0);  // decoded whole: nothing left to reduce
        for (TIEBitmap* b : {&reduced, &whole}) {
          TImageEnProc proc;
          proc.AttachedIEBitmap(b);
          proc.Resample(-1, c.height, f);
        }
        ASSERT_EQ(reduced.Width(), whole.Width());
        ASSERT_EQ(reduced.Height(), c.height);
        const qvtest::Difference d =
            qvtest::Compare(qvtest::ToImage(reduced), qvtest::ToImage(whole));
        if (c.height == 401) {
          EXPECT_EQ(d.max, 0);
        } else {
          EXPECT_GT(d.max, 0) << "no reduction happened";
          EXPECT_LE(d.mean, scene.meanLimit);
          EXPECT_LE(d.max, scene.maxLimit);
        }
      }
    }
}

TEST(FormatTable, ListsEveryReadableExtensionOnce) {
  std::vector<String> all;
  for (const TPictureFormat& f : PictureFormats())
    for (const String& e : f.extensions) all.push_back(e);
  for (const char* e : {"jpg",  "jpeg", "jpe", "jfif", "png", "gif",  "bmp",  "dib", "tif",  "tiff",
                        "webp", "jp2",  "j2k", "j2c",  "jpc", "heic", "heif", "hif", "avif", "jxl"})
    EXPECT_EQ(std::count(all.begin(), all.end(), e), 1) << e;
  ASSERT_NE(FindPictureFormat(".JPG"), nullptr);
  EXPECT_EQ(FindPictureFormat(".JPG")->name, "JPEG Bitmap");
  EXPECT_EQ(FindPictureFormat("psd"), nullptr);
  EXPECT_EQ(PictureFormatPattern(*FindPictureFormat("bmp")), "*.bmp;*.dib");
}

}  // namespace
}  // namespace qv

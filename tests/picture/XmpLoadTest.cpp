// The GPano fields read from the XMP where each format keeps it, through the
// loader, and files whose metadata is broken loading as before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Patterns.h"
#include "PictureFiles.h"
#include "XmpEmbedding.h"
#include "platform/picture/ImageEnIO.h"

namespace qv {
namespace {

constexpr int kWidth = 96, kHeight = 24;

qvgen::GPanoFields Circle() {
  qvgen::GPanoFields f;
  f.fullWidth = kWidth;
  f.fullHeight = kWidth / 2;
  f.croppedWidth = kWidth;
  f.croppedHeight = kHeight;
  f.croppedTop = 12;
  return f;
}

TGPanoInfo LoadGPano(const qvtest::TempFolder& dir, const std::string& name,
                     const qvgen::Bytes& bytes) {
  TIEBitmap bitmap;
  TImageEnIO io;
  io.AttachedIEBitmap(&bitmap);
  io.LoadFromFileW(AnsiToWide(dir.Write(name, bytes)));
  EXPECT_EQ(bitmap.Width(), kWidth);
  EXPECT_EQ(bitmap.Height(), kHeight);
  bitmap.ScanLine(kHeight - 1);  // the pixels decode as well
  return io.Params().GPano;
}

void ExpectCircle(const TGPanoInfo& info) {
  EXPECT_TRUE(info.Present);
  EXPECT_EQ(info.ProjectionType, "equirectangular");
  EXPECT_EQ(info.FullPanoWidthPixels, kWidth);
  EXPECT_EQ(info.FullPanoHeightPixels, kWidth / 2);
  EXPECT_EQ(info.CroppedAreaImageWidthPixels, kWidth);
  EXPECT_EQ(info.CroppedAreaImageHeightPixels, kHeight);
  EXPECT_EQ(info.CroppedAreaLeftPixels, 0);
  EXPECT_EQ(info.CroppedAreaTopPixels, 12);
}

// The generator's panoramas: a column-coded circle in every format that
// keeps XMP, and a sphere; the fields come back and the pixels decode.
TEST(XmpLoad, EveryFormatGivesTheFieldsOfItsPacket) {
  qvtest::TempFolder dir;
  for (const qvgen::PanoramaFile& f : qvgen::PanoramaFiles()) {
    SCOPED_TRACE(f.fileName);
    TIEBitmap bitmap;
    TImageEnIO io;
    io.AttachedIEBitmap(&bitmap);
    io.LoadFromFileW(AnsiToWide(dir.Write(f.fileName, f.bytes)));
    ASSERT_EQ(bitmap.Width(), f.image.width);
    ASSERT_EQ(bitmap.Height(), f.image.height);
    if (f.lossless) {
      EXPECT_EQ(qvtest::Compare(qvtest::ToImage(bitmap), f.image).max, 0);
    } else {
      EXPECT_LE(qvtest::Compare(qvtest::ToImage(bitmap), f.image).mean, 4.0);
    }
    const TGPanoInfo& info = io.Params().GPano;
    EXPECT_TRUE(info.Present);
    EXPECT_EQ(info.ProjectionType, f.fields.projection);
    EXPECT_EQ(info.FullPanoWidthPixels, f.fields.fullWidth);
    EXPECT_EQ(info.FullPanoHeightPixels, f.fields.fullHeight);
    EXPECT_EQ(info.CroppedAreaImageWidthPixels, f.fields.croppedWidth);
    EXPECT_EQ(info.CroppedAreaImageHeightPixels, f.fields.croppedHeight);
    EXPECT_EQ(info.CroppedAreaLeftPixels, f.fields.croppedLeft);
    EXPECT_EQ(info.CroppedAreaTopPixels, f.fields.croppedTop);

    // The same picture in the same format without GPano fields has none,
    // and the next load forgets the last one's.
    const qvgen::Bytes plain = qvgen::EncodeWithXmp(f.image, f.fileName, "<x:xmpmeta/>");
    io.LoadFromFileW(AnsiToWide(dir.Write("plain-" + f.fileName, plain)));
    EXPECT_FALSE(io.Params().GPano.Present);
  }
}

TEST(XmpLoad, JpegExtendedPacketAcrossSeveralSegments) {
  qvtest::TempFolder dir;
  const qvgen::Bytes jpeg = qvgen::EncodeJpeg(qvgen::RenderPattern("gradient", kWidth, kHeight));
  // The fields only in the extended packet, padded to need three segments.
  std::string extended = qvgen::GPanoPacket(Circle());
  extended.insert(extended.find("<?xpacket end"), std::string(150'000, ' '));
  const std::string main = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                           "<rdf:Description rdf:about=\"\"/></rdf:RDF></x:xmpmeta>";
  ExpectCircle(LoadGPano(dir, "ext.jpg", qvgen::JpegWithExtendedXmp(jpeg, main, extended)));
  // A main packet that has the fields wins over the extended one.
  qvgen::GPanoFields other = Circle();
  other.croppedTop = 5;
  const qvgen::Bytes both = qvgen::JpegWithExtendedXmp(jpeg, qvgen::GPanoPacket(Circle()),
                                                       qvgen::GPanoPacket(other));
  EXPECT_EQ(LoadGPano(dir, "both.jpg", both).CroppedAreaTopPixels, 12);
}

// Damaged metadata never fails the photo: it loads, without fields.
TEST(XmpLoad, BrokenMetadataLoadsThePictureWithoutFields) {
  qvtest::TempFolder dir;
  const qvgen::RgbImage image = qvgen::RenderPattern("gradient", kWidth, kHeight);
  const std::string packet = qvgen::GPanoPacket(Circle());

  // TIFF: the packet's offset points past the end of the file.
  qvgen::Bytes tiff = qvgen::EncodeWithXmp(image, "t.tif", packet);
  const std::uint32_t ifd = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | static_cast<std::uint32_t>(tiff[7]) << 24;
  const int entries = tiff[ifd] | tiff[ifd + 1] << 8;
  for (int i = 0; i < entries; ++i) {
    std::uint8_t* entry = tiff.data() + ifd + 2 + 12 * i;
    if ((entry[0] | entry[1] << 8) == 700) std::memset(entry + 8, 0xF0, 4);
  }
  EXPECT_FALSE(LoadGPano(dir, "t.tif", tiff).Present);

  // PNG: a packet marked compressed (which the reader leaves alone).
  qvgen::Bytes png = qvgen::EncodeWithXmp(image, "c.png", packet);
  const auto keyword = std::search(png.begin(), png.end(), "XML:com", "XML:com" + 7);
  ASSERT_NE(keyword, png.end());
  *(keyword + 18) = 1;
  EXPECT_FALSE(LoadGPano(dir, "c.png", png).Present);

  // JPEG: an extended packet whose chunks claim a length beyond the limit,
  // and one cut short in the middle of its text.
  const qvgen::Bytes jpeg = qvgen::EncodeJpeg(image);
  const std::string main = "<x:xmpmeta><rdf:Description rdf:about=\"\"/></x:xmpmeta>";
  qvgen::Bytes huge = qvgen::JpegWithExtendedXmp(jpeg, main, packet);
  const auto extension = std::search(huge.begin(), huge.end(), "xmp/extension", "xmp/extension" + 13);
  ASSERT_NE(extension, huge.end());
  *(extension + 15 + 32) = 0x7F;  // after the signature and GUID: the full length's high byte
  EXPECT_FALSE(LoadGPano(dir, "huge.jpg", huge).Present);
  EXPECT_FALSE(LoadGPano(dir, "cut.jpg", qvgen::WithXmp(jpeg, packet.substr(0, 300))).Present);

  // WebP: a packet of bytes that are no text.
  EXPECT_FALSE(LoadGPano(dir, "r.webp", qvgen::EncodeWithXmp(image, "r.webp", std::string(999, '\x85')))
                   .Present);
}

}  // namespace
}  // namespace qv

/*
 * Builds the test fixtures: each pairs a file name and the bytes written by one of the encoders
 * with the picture a decoder should produce, plus error bounds that are zero for exact formats.
 * FormatFixtures covers each format's sub-formats on small patterned pictures, while
 * SamePictureEverywhere writes one picture in every format. Expected pictures come from helpers
 * that mirror the writers: luma grey, bit-depth reduction and compositing alpha over black.
 */
#include "Fixtures.h"

#include <algorithm>
#include <string>

#include "Patterns.h"

namespace qvgen {
namespace {

// Odd sizes: at 1, 2 or 4 bits a 45-pixel row ends partway through a byte.
constexpr int kW = 45, kH = 31;

// Same rounded luma formula as the PNG writer's Grey, written to all three channels, so grey
// fixtures expect exactly what that writer stores.
RgbImage Grey(const RgbImage& image) {
  RgbImage out = image;
  for (std::size_t i = 0; i < out.pixels.size(); i += 3) {
    const std::uint8_t* p = &image.pixels[i];
    auto g = static_cast<std::uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114 + 500) / 1000);
    out.pixels[i] = out.pixels[i + 1] = out.pixels[i + 2] = g;
  }
  return out;
}

// Every channel cut to `bits` and widened again the way a decoder does.
RgbImage Reduced(const RgbImage& image, const int bits[3]) {
  RgbImage out = image;
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    // With 5 bits, max = 31, and 200 becomes field (6200 + 127) / 255 = 24, then (6120 + 15) / 31
    // = 197.
    const unsigned max = (1u << bits[i % 3]) - 1;
    const unsigned field = (image.pixels[i] * max + 127) / 255;
    out.pixels[i] = static_cast<std::uint8_t>((field * 255 + max / 2) / max);
  }
  return out;
}

// Sixteen colours in irregular order, so RLE needs literal stretches too.
RgbImage Mixed16(int w, int h) {
  // Each colour is read from the first row of a 48-pixel-wide colors16 pattern, at pixel index *
  // 3.
  RgbImage colours = RenderPattern("colors16", 48, 2);
  RgbImage out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The left half varies with x squared, giving short irregular stretches; the right half
      // changes every five columns, giving runs. For example, x = 3, y = 1 picks (9 + 1) % 16 =
      // 10.
      int index = (x < w / 2) ? ((x * x + y) % 16) : ((x / 5 + y) % 16);
      for (int c = 0; c < 3; ++c) out.row(y)[x * 3 + c] = colours.row(0)[index * 3 * 3 + c];
    }
  return out;
}

// Exact fixtures pass zero for both error bounds.
Fixture Exact(std::string name, Bytes bytes, RgbImage expected) {
  return Fixture{std::move(name), std::move(bytes), std::move(expected), 0, 0};
}
Fixture Lossy(std::string name, Bytes bytes, RgbImage expected, int maxError, double meanError) {
  return Fixture{std::move(name), std::move(bytes), std::move(expected), maxError, meanError};
}

}  // namespace

// Composites over black with rounding; alpha is per pixel, hence i / 3. A sample of 200 at alpha
// 128 gives (25600 + 127) / 255 = 100.
RgbImage OverBlack(const RgbImage& image, const AlphaPlane& alpha) {
  RgbImage out = image;
  for (std::size_t i = 0; i < out.pixels.size(); ++i)
    out.pixels[i] = static_cast<std::uint8_t>((image.pixels[i] * alpha[i / 3] + 127) / 255);
  return out;
}

AlphaPlane RampAlpha(int width, int height) {
  AlphaPlane a(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Left-to-right ramp from 0 to 255; at width 45, x = 22 gives 5610 / 44 = 127. A plane one
      // pixel wide is opaque.
      int v = width > 1 ? x * 255 / (width - 1) : 255;
      // Every seventh row is fully transparent and the next fully opaque, so both extremes appear.
      if (y % 7 == 0) v = 0;
      if (y % 7 == 1) v = 255;
      a[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(v);
    }
  return a;
}

std::vector<Fixture> FormatFixtures() {
  const RgbImage grad = RenderPattern("gradient", kW, kH);
  const RgbImage c2 = RenderPattern("colors2", kW, kH);
  const RgbImage c16 = RenderPattern("colors16", kW, kH);
  const RgbImage c256 = RenderPattern("colors256", kW, kH);
  const RgbImage mixed = Mixed16(kW, kH);
  const AlphaPlane alpha = RampAlpha(kW, kH);
  std::vector<Fixture> f;

  // PNG
  f.push_back(Exact("png-rgb8.png", EncodePng(grad), grad));
  // Aggregate initialisation fills PngOptions in field order: layout, bitDepth, interlaced,
  // paletteAlpha.
  f.push_back(
      Exact("png-rgba8.png", EncodePng(grad, {PngLayout::kRgba}, &alpha), OverBlack(grad, alpha)));
  f.push_back(Exact("png-grey8.png", EncodePng(grad, {PngLayout::kGrey}), Grey(grad)));
  f.push_back(Exact("png-greyalpha8.png", EncodePng(grad, {PngLayout::kGreyAlpha}, &alpha),
                    OverBlack(Grey(grad), alpha)));
  f.push_back(Exact("png-rgb16.png", EncodePng(grad, {PngLayout::kRgb, 16}), grad));
  f.push_back(Exact("png-rgba16.png", EncodePng(grad, {PngLayout::kRgba, 16}, &alpha),
                    OverBlack(grad, alpha)));
  f.push_back(Exact("png-grey16.png", EncodePng(grad, {PngLayout::kGrey, 16}), Grey(grad)));
  // The two-colour picture is written at both 1 and 2 bits per index.
  f.push_back(Exact("png-palette1.png", EncodePng(c2, {PngLayout::kPalette, 1}), c2));
  f.push_back(Exact("png-palette2.png", EncodePng(c2, {PngLayout::kPalette, 2}), c2));
  f.push_back(Exact("png-palette4.png", EncodePng(c16, {PngLayout::kPalette, 4}), c16));
  f.push_back(Exact("png-palette8.png", EncodePng(c256, {PngLayout::kPalette, 8}), c256));
  {
    // Palette transparency: every colour gets the alpha of its first pixel.
    AlphaPlane pa(alpha.size());
    const std::vector<std::uint8_t> pal = ExactPalette(c16, 16);
    const std::vector<std::uint8_t> idx = PaletteIndexes(c16, pal);
    // Alpha is the colour's palette index times 17, so 16 colours span 0 to 255 and each colour
    // has one alpha that the tRNS chunk can hold exactly.
    for (std::size_t i = 0; i < pa.size(); ++i) pa[i] = static_cast<std::uint8_t>(idx[i] * 17);
    f.push_back(Exact("png-palette-trns.png",
                      EncodePng(c16, {PngLayout::kPalette, 4, false, true}, &pa),
                      OverBlack(c16, pa)));
  }
  f.push_back(Exact("png-interlaced.png", EncodePng(grad, {PngLayout::kRgb, 8, true}), grad));
  f.push_back(Exact("png-interlaced-rgba.png", EncodePng(grad, {PngLayout::kRgba, 8, true}, &alpha),
                    OverBlack(grad, alpha)));
  f.push_back(
      Exact("png-interlaced-palette.png", EncodePng(c16, {PngLayout::kPalette, 4, true}), c16));

  // GIF
  f.push_back(Exact("gif-256.gif", EncodeGif(c256), c256));
  // {true} sets interlaced, the first GifOptions field.
  f.push_back(Exact("gif-16-interlaced.gif", EncodeGif(c16, {true}), c16));
  {
    GifOptions o;
    o.transparentIndex = 1;  // the second colour of the palette reads as black
    RgbImage expected = c16;
    const std::vector<std::uint8_t> pal = ExactPalette(c16, 16);
    // Finds the pixels whose colour is palette entry 1, bytes 3 to 5 of pal, and zeroes them in
    // the expected picture.
    for (std::size_t i = 0; i < expected.pixels.size(); i += 3)
      if (std::equal(pal.begin() + 3, pal.begin() + 6,
                     expected.pixels.begin() + static_cast<std::ptrdiff_t>(i)))
        expected.pixels[i] = expected.pixels[i + 1] = expected.pixels[i + 2] = 0;
    f.push_back(Exact("gif-transparent.gif", EncodeGif(c16, o), expected));
  }
  // The gradient is expected only within bounds of 60 and 18, the loosest of these fixtures.
  f.push_back(Lossy("gif-dithered.gif", EncodeGif(grad), grad, 60, 18));

  // BMP
  auto bmp = [](int bits, BmpCompression c = BmpCompression::kNone, bool topDown = false,
                int header = 40) {
    BmpOptions o;
    o.bits = bits;
    o.compression = c;
    o.topDown = topDown;
    o.headerSize = header;
    return o;
  };
  f.push_back(Exact("bmp-1.bmp", EncodeBmp(c2, bmp(1)), c2));
  f.push_back(Exact("bmp-4.bmp", EncodeBmp(c16, bmp(4)), c16));
  f.push_back(Exact("bmp-8.bmp", EncodeBmp(c256, bmp(8)), c256));
  f.push_back(
      Exact("bmp-8-topdown.bmp", EncodeBmp(c256, bmp(8, BmpCompression::kNone, true)), c256));
  // The irregular Mixed16 picture exercises RLE at 4 and 8 bits with both runs and literal
  // stretches.
  f.push_back(Exact("bmp-rle4.bmp", EncodeBmp(mixed, bmp(4, BmpCompression::kRle)), mixed));
  f.push_back(Exact("bmp-rle8.bmp", EncodeBmp(c256, bmp(8, BmpCompression::kRle)), c256));
  f.push_back(Exact("bmp-rle8-mixed.bmp", EncodeBmp(mixed, bmp(8, BmpCompression::kRle)), mixed));
  {
    const int b555[3] = {5, 5, 5}, b565[3] = {5, 6, 5};
    // The plain 16-bit file is expected at 5 bits per channel.
    f.push_back(Exact("bmp-16.bmp", EncodeBmp(grad, bmp(16)), Reduced(grad, b555)));
    BmpOptions o = bmp(16, BmpCompression::kBitFields);
    // 5-6-5 masks: red in the top five bits, green in the next six, blue in the low five.
    o.masks[0] = 0xF800;
    o.masks[1] = 0x07E0;
    o.masks[2] = 0x001F;
    f.push_back(Exact("bmp-16-565.bmp", EncodeBmp(grad, o), Reduced(grad, b565)));
    // Same masks in a 124-byte V5 header.
    o.headerSize = 124;
    f.push_back(Exact("bmp-16-565-v5.bmp", EncodeBmp(grad, o), Reduced(grad, b565)));
  }
  f.push_back(Exact("bmp-24.bmp", EncodeBmp(grad, bmp(24)), grad));
  f.push_back(
      Exact("bmp-24-topdown.bmp", EncodeBmp(grad, bmp(24, BmpCompression::kNone, true)), grad));
  // A headerSize of 12 writes the OS/2 core header.
  f.push_back(
      Exact("bmp-24-core.bmp", EncodeBmp(grad, bmp(24, BmpCompression::kNone, false, 12)), grad));
  f.push_back(
      Exact("bmp-8-core.bmp", EncodeBmp(c256, bmp(8, BmpCompression::kNone, false, 12)), c256));
  f.push_back(Exact("bmp-32.bmp", EncodeBmp(grad, bmp(32)), grad));
  {
    // 32 bits with explicit masks, top-down rows and a V5 header; the alpha mask makes the top
    // byte alpha.
    BmpOptions o = bmp(32, BmpCompression::kBitFields, true, 124);
    o.masks[0] = 0x00FF0000;
    o.masks[1] = 0x0000FF00;
    o.masks[2] = 0x000000FF;
    o.masks[3] = 0xFF000000;
    f.push_back(Exact("bmp-32-alpha-v5.bmp", EncodeBmp(grad, o, &alpha), OverBlack(grad, alpha)));
    // With the alpha mask cleared and a V4 header, the picture is expected opaque.
    o.masks[3] = 0;
    o.headerSize = 108;
    o.masks[0] = 0x000000FF;  // blue and red swapped: the masks are obeyed
    o.masks[2] = 0x00FF0000;
    f.push_back(Exact("bmp-32-fields-v4.bmp", EncodeBmp(grad, o), grad));
  }
  {
    BmpOptions o = bmp(24);
    // Without the file header, the DIB starts at the info header; the second .dib file keeps the
    // header, so both forms appear under that extension.
    o.fileHeader = false;
    f.push_back(Exact("bmp-bare.dib", EncodeBmp(grad, o), grad));
    f.push_back(Exact("bmp-24.dib", EncodeBmp(grad, bmp(24)), grad));
  }

  // JPEG
  {
    JpegOptions o;
    // Bounds widen from 16 and 2.0 at 4:4:4 to 24 and 3.0 once chroma is subsampled.
    o.quality = 95;
    o.fullChroma = true;
    f.push_back(Lossy("jpeg-444.jpg", EncodeJpeg(grad, o), grad, 16, 2.0));
    o.fullChroma = false;
    f.push_back(Lossy("jpeg-420.jpeg", EncodeJpeg(grad, o), grad, 24, 3.0));
    o.progressive = true;
    f.push_back(Lossy("jpeg-progressive.jpe", EncodeJpeg(grad, o), grad, 24, 3.0));
    o.progressive = false;
    o.grey = true;
    // The grey JPEG is compared against the luma picture.
    f.push_back(Lossy("jpeg-grey.jfif", EncodeJpeg(grad, o), Grey(grad), 8, 1.5));
  }

  // TIFF
  f.push_back(Exact("tiff-none.tif", EncodeTiff(grad, TiffCompression::kNone), grad));
  f.push_back(Exact("tiff-lzw.tiff", EncodeTiff(grad, TiffCompression::kLzw), grad));
  f.push_back(Exact("tiff-deflate.tif", EncodeTiff(grad, TiffCompression::kDeflate), grad));
  f.push_back(Lossy("tiff-jpeg.tif", EncodeTiff(grad, TiffCompression::kJpeg), grad, 24, 3.0));
  // The alpha TIFF allows an error of 1 and a mean of 0.5 rather than being exact.
  f.push_back(Lossy("tiff-alpha.tif", EncodeTiff(grad, TiffCompression::kLzw, &alpha),
                    OverBlack(grad, alpha), 1, 0.5));

  // WebP
  f.push_back(Exact("webp-lossless.webp", EncodeWebp(grad), grad));
  f.push_back(Lossy("webp-lossy.webp", EncodeWebp(grad, 90), grad, 40, 4.0));
  f.push_back(Exact("webp-alpha.webp", EncodeWebp(grad, -1, &alpha), OverBlack(grad, alpha)));

  // JPEG 2000
  f.push_back(Exact("j2k-lossless.jp2", EncodeJpeg2000(grad), grad));
  // The same code stream is written under three extensions.
  f.push_back(Exact("j2k-codestream.j2k", EncodeJpeg2000(grad, true), grad));
  f.push_back(Exact("j2k-codestream.j2c", EncodeJpeg2000(grad, true), grad));
  f.push_back(Exact("j2k-codestream.jpc", EncodeJpeg2000(grad, true), grad));
  // A ratio of 8 gives lossy JPEG 2000.
  f.push_back(Lossy("j2k-lossy.jp2", EncodeJpeg2000(grad, false, 8), grad, 40, 4.0));

  // HEIF: HEVC and AV1, deep, with alpha, tiled (odd sizes make libheif
  // crop a padded picture, so that is covered too).
  {
    HeifOptions o;
    f.push_back(Lossy("heic-8.heic", EncodeHeif(grad, o), grad, 16, 2.5));
    f.push_back(Lossy("heif-8.heif", EncodeHeif(grad, o), grad, 16, 2.5));
    f.push_back(Lossy("heif-8.hif", EncodeHeif(grad, o), grad, 16, 2.5));
    f.push_back(
        Lossy("heic-alpha.heic", EncodeHeif(grad, o, &alpha), OverBlack(grad, alpha), 20, 2.5));
    {
      // Three by two tiles, the last column and row cut by the grid.
      const RgbImage wide = RenderPattern("gradient", 150, 100);
      // 150 / 64 and 100 / 64 round up to 3 and 2 tiles, a 192 by 128 grid cropped to 150 by 100.
      o.gridTile = 64;
      f.push_back(Lossy("heic-grid.heic", EncodeHeif(wide, o), wide, 16, 2.5));
    }
    // Resets the grid so the deep files are single pictures.
    o.gridTile = 0;
    for (int bits : {10, 12}) {
      o.bitDepth = bits;
      f.push_back(
          Lossy("heic-" + std::to_string(bits) + ".heic", EncodeHeif(grad, o), grad, 16, 2.5));
    }
    // Fresh options, so the AV1 files use the defaults apart from the codec.
    o = HeifOptions();
    o.av1 = true;
    f.push_back(Lossy("avif-8.avif", EncodeHeif(grad, o), grad, 20, 2.5));
    f.push_back(
        Lossy("avif-alpha.avif", EncodeHeif(grad, o, &alpha), OverBlack(grad, alpha), 20, 2.5));
    // Deep AVIF files cannot be written here: libheif's aom writer of this
    // age asks aom for a profile that does not fit 10 or 12 bits and aom
    // stops the process. The deep path of the reader is the HEIC one.
  }

  // JPEG XL
  {
    JxlOptions o;
    // Default JxlOptions: lossless at 8 bits.
    f.push_back(Exact("jxl-lossless.jxl", EncodeJxl(grad, o), grad));
    f.push_back(Exact("jxl-alpha.jxl", EncodeJxl(grad, o, &alpha), OverBlack(grad, alpha)));
    o.grey = true;
    // The JXL writer takes the red of each pixel for grey, so the input is already the grey
    // picture.
    f.push_back(Exact("jxl-grey.jxl", EncodeJxl(Grey(grad), o), Grey(grad)));
    f.push_back(
        Exact("jxl-greyalpha.jxl", EncodeJxl(Grey(grad), o, &alpha), OverBlack(Grey(grad), alpha)));
    o.grey = false;
    // Deep lossless files are still expected to match the 8-bit gradient exactly.
    for (int bits : {10, 12, 16}) {
      o.bitDepth = bits;
      f.push_back(Exact("jxl-" + std::to_string(bits) + ".jxl", EncodeJxl(grad, o), grad));
    }
    o = JxlOptions();
    // Distance 1 is lossy; the 12-bit variant keeps the same bounds.
    o.distance = 1;
    f.push_back(Lossy("jxl-lossy.jxl", EncodeJxl(grad, o), grad, 30, 2.0));
    o.bitDepth = 12;
    f.push_back(Lossy("jxl-lossy-12.jxl", EncodeJxl(grad, o), grad, 30, 2.0));
  }
  return f;
}

// One 61 by 37 gradient is written in every format with mostly default options; lossy formats keep
// the bounds used in FormatFixtures.
std::vector<Fixture> SamePictureEverywhere() {
  const RgbImage pic = RenderPattern("gradient", 61, 37);
  std::vector<Fixture> f;
  JpegOptions jpeg;
  jpeg.quality = 95;
  f.push_back(Lossy("same.jpg", EncodeJpeg(pic, jpeg), pic, 24, 3.0));
  f.push_back(Exact("same.png", EncodePng(pic), pic));
  f.push_back(Lossy("same.gif", EncodeGif(pic), pic, 60, 18));
  f.push_back(Exact("same.bmp", EncodeBmp(pic), pic));
  f.push_back(Exact("same.tif", EncodeTiff(pic), pic));
  f.push_back(Lossy("same.webp", EncodeWebp(pic, 90), pic, 40, 4.0));
  f.push_back(Exact("same.jp2", EncodeJpeg2000(pic), pic));
  f.push_back(Exact("same.j2k", EncodeJpeg2000(pic, true), pic));
  f.push_back(Lossy("same.heic", EncodeHeif(pic), pic, 16, 2.5));
  HeifOptions av1;
  av1.av1 = true;
  f.push_back(Lossy("same.avif", EncodeHeif(pic, av1), pic, 20, 2.5));
  JxlOptions jxl;
  jxl.distance = 1;
  f.push_back(Lossy("same.jxl", EncodeJxl(pic, jxl), pic, 30, 2.0));
  return f;
}

}  // namespace qvgen

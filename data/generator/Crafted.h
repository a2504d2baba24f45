// Small hand-made files whose headers ask for huge pictures: what a hostile
// list entry looks like to each decoder. Each is valid as far as its format
// goes (a decoder that believes its header must really make the picture),
// so the engine has to either show it within its memory bounds or refuse
// it with a clear message before the library allocates.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "CraftedFiles.h"
#include "Encoders.h"

namespace qvgen {


// JPEG 2000: one tile of width x height, `components` 8-bit components,
// five wavelet levels and nothing coded (every packet empty: a flat grey
// picture), padded with a comment to about `padTo` bytes. Boxed (.jp2) or
// a bare code stream.
Bytes CraftJpeg2000(std::uint32_t width, std::uint32_t height, int components, bool boxed,
                    std::size_t padTo = 0);

// Lossless WebP whose prefix codes each hold one symbol: every pixel costs
// no bits, so any size up to 16383 x 16383 fits in a few dozen bytes.
// A flat grey, opaque picture.
Bytes CraftWebpLossless(int width, int height);

// JPEG XL (both in a container with a text box of 2800 bytes): a canvas of width x height holding one small frame (tile x tile
// pixels, cropped into its top left corner), so the decoder has to make the
// whole canvas from a file of a few hundred bytes.
// With `reference`, two such frames side by side, the first kept as a
// reference for later frames: the decoder holds it at the canvas's size.
Bytes CraftJxlCanvas(std::uint32_t width, std::uint32_t height, int tile = 64,
                     bool reference = false);

// JPEG XL coded at an eighth of its size and upsampled by the decoder.
Bytes CraftJxlUpsampled(std::uint32_t width, std::uint32_t height);

// A progressive JPEG of 16 x 16 grey pixels whose header claims width x
// height (the scans are then cut short), padded with comments to padTo
// bytes: the decoder keeps every coefficient of a progressive picture,
// which it sets up before it reads any scan.
Bytes CraftJpegProgressive(unsigned width, unsigned height, std::size_t padTo);

// The crafted files for the decoders of JPEG 2000, WebP, JPEG XL and JPEG.
std::vector<CraftedFile> CraftedDecoderFiles();

// The hostile files of the show's memory benchmark, one per format: small
// files that claim gigabytes (the sparse multi-gigabyte file is made by the
// benchmark itself).
std::vector<CraftedFile> BombFiles();

}  // namespace qvgen

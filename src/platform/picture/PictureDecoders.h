// Engine internals: the decoders, one opener per file format. Each reads a
// whole file's bytes, checks the header and sizes, and returns a source of
// 24-bit RGB rows (alpha composed over black). Damage raises EIEError.
#pragma once
#include "platform/picture/PictureFile.h"
#include "platform/picture/PictureFormats.h"
#include "platform/picture/PictureSource.h"

namespace qv {

std::unique_ptr<TPictureSource> OpenJpegPicture(const TPictureBytes& bytes);
std::unique_ptr<TPictureSource> OpenPngPicture(const TPictureBytes& bytes);
std::unique_ptr<TPictureSource> OpenGifPicture(const TPictureBytes& bytes);
std::unique_ptr<TPictureSource> OpenBmpPicture(const TPictureBytes& bytes);
std::unique_ptr<TPictureSource> OpenTiffPicture(const TPictureBytes& bytes);
std::unique_ptr<TPictureSource> OpenWebpPicture(const TPictureBytes& bytes);
std::unique_ptr<TPictureSource> OpenJpeg2000Picture(const TPictureBytes& bytes);
std::unique_ptr<TPictureSource> OpenHeifPicture(const TPictureBytes& bytes);  // HEIC and AVIF
std::unique_ptr<TPictureSource> OpenJxlPicture(const TPictureBytes& bytes);

// Decoders that read the file piecewise (PictureFile.h); the openers on
// bytes above wrap the bytes as such a file.
std::unique_ptr<TPictureSource> OpenPngFile(const TPictureFileRef& file);
std::unique_ptr<TPictureSource> OpenHeifFile(const TPictureFileRef& file);  // HEIC and AVIF

// The opener for a format of the format table, by its name; null where this
// build cannot read the format. Each system has its own list (posix/,
// win32/); it must not call PictureFormats(), which is made from it.
TPictureOpener PictureOpenerFor(const String& formatName);
// The opener on an open file for the formats whose decoder reads it
// piecewise; null for the others (and on a system that has none).
TPictureFileOpener PictureFileOpenerFor(const String& formatName);

// Every format the engine has a name for, whether this build reads it or not
// (hasDecoder is not filled in): the table PictureFormats() is made from.
const std::vector<TPictureFormat>& KnownPictureFormats();

// Composes RGBA pixels over black into RGB, in place allowed (dest may equal
// src): c * a / 255, rounded.
void ComposeOverBlack(const std::uint8_t* rgba, std::uint8_t* rgb, std::size_t pixels);

}  // namespace qv

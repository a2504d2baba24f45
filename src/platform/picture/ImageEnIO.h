// The picture reader: loads a file into the attached bitmap, choosing the
// decoder by the file's lower-cased extension.
#pragma once
#include "platform/picture/IEBitmap.h"
#include "platform/picture/XmpPanorama.h"

namespace qv {

// What a load read about the picture besides its pixels.
struct TIOParams {
  TGPanoInfo GPano;  // the panorama description of the file's XMP, if any
};

class TImageEnIO {
 public:
  void AttachedIEBitmap(TIEBitmap* bitmap) { FBitmap = bitmap; }
  TIEBitmap* AttachedIEBitmap() const { return FBitmap; }

  // Loads the file into the attached bitmap as 24-bit RGB (alpha composed
  // over black, EXIF orientation applied). A file that cannot be opened
  // raises EIEError "Cannot open file \"<path>\": <reason>"; a damaged file
  // raises EIEError "Cannot read the picture \"<path>\": <what is wrong>";
  // an extension without a decoder raises nothing and leaves the bitmap
  // unchanged (the file is not even opened). The header is read here; the
  // rows may be decoded later, when the next step asks for them, so damage
  // past the header can surface from that step (resample, canvas resize,
  // pixel access) with the same message.
  void LoadFromFileW(const WideString& fileName);
  // What the last load read: empty when it failed or found no decoder.
  const TIOParams& Params() const { return FParams; }

 private:
  TIEBitmap* FBitmap = nullptr;
  TIOParams FParams;
};

// 8-bit name to the wide form and back. On Linux the 8-bit form is UTF-8 and
// bytes that are not valid UTF-8 survive the round trip, so every name the
// file system holds loads; on Windows it is the ANSI code page.
WideString AnsiToWide(const String& s);
String WideToAnsi(const WideString& s);

}  // namespace qv

// The picture reader: picks the decoder by extension, reads the file (or
// keeps it open, for decoders that read it piecewise) and leaves the bitmap
// holding the decoder, so the rows are decoded when the next step
// (resample, canvas resize, or any pixel access) asks for them.
#include "platform/picture/ImageEnIO.h"

#include "platform/picture/PictureDecoders.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PictureFormats.h"
#include "platform/picture/XmpExtraction.h"

namespace qv {
namespace {

String ExtensionOf(const String& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.rfind('.');
  if (dot == String::npos || (slash != String::npos && dot < slash)) return String();
  return path.substr(dot + 1);
}

}  // namespace

void TImageEnIO::LoadFromFileW(const WideString& fileName) {
  const String path = WideToAnsi(fileName);
  FParams = TIOParams{};
  const TPictureFormat* format = FindPictureFormat(ExtensionOf(path));
  TPictureOpener opener = format && format->hasDecoder ? PictureOpenerFor(format->name) : nullptr;
  if (!opener) return;  // no decoder for this extension: nothing happens
  // A decoder that reads its input piecewise reads the open file; the
  // others get the whole file in memory.
  const TPictureFileOpener fileOpener = PictureFileOpenerFor(format->name);
  TPictureFileRef file;
  TPictureBytes bytes;
  if (fileOpener)
    file = OpenPictureFile(path, fileName);
  else
    bytes = ReadPictureFile(path, fileName);
  std::unique_ptr<TPictureSource> source;
  try {
    source = fileOpener ? fileOpener(file) : opener(bytes);
    if (source->Width() <= 0 || source->Height() <= 0) throw EIEError("the picture has no pixels");
  } catch (const EIEError& e) {
    throw EIEError(PictureErrorText(path, e));
  }
  FParams.GPano = ReadPictureGPano(fileOpener ? *file : *PictureFileOfBytes(bytes));
  if (!FBitmap) return;
  if (fileOpener)
    FBitmap->Internals().SetPending([file, fileOpener] { return fileOpener(file); },
                                    std::move(source), path);
  else
    FBitmap->Internals().SetPending(std::move(bytes), opener, std::move(source), path);
}

}  // namespace qv

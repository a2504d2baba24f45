// Pictures through the Windows Imaging Component. The frame is converted to
// 32-bit BGRA and its rows are copied out a band at a time (CopyPixels with
// a row rectangle), so the resampler consumes them as they are decoded, as
// it does the Linux decoders' rows. Sizes are checked from the file's own
// header before the component sees it, where the format's header is simple
// (JPEG, PNG, GIF): a decoder that allocates the whole picture up front
// cannot be talked into gigabytes by a few bytes.
#include "platform/picture/win32/WicDecoder.h"

#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/picture/ExifOrientation.h"
#include "platform/picture/PictureDecoders.h"

namespace qv {
namespace {

template <typename T>
class TComPtr {
 public:
  TComPtr() = default;
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  ~TComPtr() {
    if (FPtr) FPtr->Release();
  }
  T** operator&() { return &FPtr; }
  T* operator->() const { return FPtr; }
  T* Get() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }

 private:
  T* FPtr = nullptr;
};

// WIC's objects are free-threaded and created in the process, so the calling
// thread only needs COM once; a single-threaded apartment leaves the thread
// free for the dialogs' OLE later. Never undone: objects may outlive a call.
void EnsureCom() {
  thread_local bool initialized = false;
  if (!initialized) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    initialized = true;
  }
}

struct TWicCodec {
  GUID container;
  std::vector<String> extensions;  // lower case, without the dot
};

String LowerAscii(String s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::vector<TWicCodec> EnumerateCodecs() {
  std::vector<TWicCodec> codecs;
  EnsureCom();
  TComPtr<IWICImagingFactory> factory;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))))
    return codecs;
  TComPtr<IEnumUnknown> list;
  if (FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &list)))
    return codecs;
  for (;;) {
    TComPtr<IUnknown> item;
    ULONG fetched = 0;
    if (list->Next(1, &item, &fetched) != S_OK || fetched != 1) break;
    TComPtr<IWICBitmapDecoderInfo> info;
    if (FAILED(item->QueryInterface(IID_IWICBitmapDecoderInfo, reinterpret_cast<void**>(&info))))
      continue;
    TWicCodec codec;
    UINT length = 0;
    if (FAILED(info->GetContainerFormat(&codec.container)) ||
        FAILED(info->GetFileExtensions(0, nullptr, &length)) || length == 0)
      continue;
    std::wstring text(length, L'\0');
    if (FAILED(info->GetFileExtensions(length, text.data(), &length))) continue;
    // ".jpeg,.jpe,.jpg" (Wine separates some lists by semicolons): ASCII by
    // nature.
    String extension;
    for (wchar_t c : text) {
      if (c == L',' || c == L';' || c == L'\0') {
        if (!extension.empty()) codec.extensions.push_back(LowerAscii(extension));
        extension.clear();
        if (c == L'\0') break;
      } else if (c != L'.' && c != L' ' && c < 128) {
        extension += static_cast<char>(c);
      }
    }
    if (!extension.empty()) codec.extensions.push_back(LowerAscii(extension));
    codecs.push_back(std::move(codec));
  }
  return codecs;
}

const std::vector<TWicCodec>& WicCodecs() {
  static const std::vector<TWicCodec> codecs = EnumerateCodecs();
  return codecs;
}

const GUID* ContainerFor(const TPictureFormat& format) {
  for (const TWicCodec& codec : WicCodecs())
    for (const String& e : format.extensions)
      for (const String& c : codec.extensions)
        if (e == c) return &codec.container;
  return nullptr;
}

// The format's short name in messages, as the Linux decoders say it.
String KindOf(const TPictureFormat& format) {
  static const struct {
    const char* name;
    const char* kind;
  } kKinds[] = {{"JPEG Bitmap", "JPEG"},
                {"Portable Network Graphics", "PNG"},
                {"CompuServe Bitmap", "GIF"},
                {"TIFF Bitmap", "TIFF"}};
  for (const auto& k : kKinds)
    if (format.name == k.name) return k.kind;
  return format.name;
}

String ReasonFor(HRESULT hr, const String& kind) {
  const auto is = [hr](std::initializer_list<HRESULT> codes) {
    return std::find(codes.begin(), codes.end(), hr) != codes.end();
  };
  if (is({WINCODEC_ERR_UNKNOWNIMAGEFORMAT, WINCODEC_ERR_COMPONENTNOTFOUND}))
    return "not a " + kind + " file";
  if (is({WINCODEC_ERR_BADHEADER})) return "bad header";
  if (is({WINCODEC_ERR_BADIMAGE, WINCODEC_ERR_BADSTREAMDATA})) return "bad picture data";
  if (is({WINCODEC_ERR_FRAMEMISSING})) return "no picture in it";
  if (is({WINCODEC_ERR_STREAMREAD, WINCODEC_ERR_STREAMNOTAVAILABLE,
          HRESULT_FROM_WIN32(ERROR_HANDLE_EOF)}))
    return "the data ends too soon";
  if (is({WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT, WINCODEC_ERR_UNSUPPORTEDOPERATION}))
    return "unsupported colour layout";
  if (is({E_OUTOFMEMORY})) return "not enough memory to decode it";
  char text[48];
  std::snprintf(text, sizeof text, "the decoder failed (error 0x%08lX)",
                static_cast<unsigned long>(hr));
  return text;
}

// Width and height from the header of the formats whose header is simple;
// false for the others and for headers too damaged to say.
bool HeaderSize(const std::vector<std::uint8_t>& b, const String& kind, std::int64_t& width,
                std::int64_t& height, std::int64_t& pixelsPerByte) {
  const auto be16 = [&](std::size_t at) { return std::int64_t{b[at]} << 8 | b[at + 1]; };
  const auto le16 = [&](std::size_t at) { return std::int64_t{b[at + 1]} << 8 | b[at]; };
  if (kind == "PNG") {
    pixelsPerByte = 16384;  // deflate packs about 1032 bytes into one, 8 pixels a byte
    if (b.size() < 24 || std::memcmp(b.data() + 12, "IHDR", 4) != 0) return false;
    width = be16(16) << 16 | be16(18);
    height = be16(20) << 16 | be16(22);
    return true;
  }
  if (kind == "GIF") {
    pixelsPerByte = 4096;  // LZW codes of at least a bit for at most 4096 pixels
    if (b.size() < 10 || std::memcmp(b.data(), "GIF8", 4) != 0) return false;
    width = le16(6);
    height = le16(8);
    return true;
  }
  if (kind == "JPEG") {
    pixelsPerByte = 2048;
    std::size_t at = 2;
    while (at + 9 <= b.size() && b[at] == 0xFF) {
      const std::uint8_t m = b[at + 1];
      if (m == 0xFF) {
        ++at;
        continue;
      }
      const bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
      if (frame) {
        height = be16(at + 5);
        width = be16(at + 7);
        return true;
      }
      if (m == 0xDA || m == 0xD9) return false;
      at += 2 + static_cast<std::size_t>(be16(at + 2));
    }
    return false;
  }
  pixelsPerByte = 16384;
  return false;
}

// A GIF's logical screen and the place of its first frame on it, read from
// the file; false when the file does not say.
struct TGifPlace {
  int screenWidth = 0, screenHeight = 0, left = 0, top = 0, width = 0, height = 0;
};
bool GifFirstFrame(const std::vector<std::uint8_t>& b, TGifPlace& place) {
  const auto le16 = [&](std::size_t at) { return b[at + 1] << 8 | b[at]; };
  if (b.size() < 13 || std::memcmp(b.data(), "GIF8", 4) != 0) return false;
  place.screenWidth = le16(6);
  place.screenHeight = le16(8);
  std::size_t at = 13;
  if (b[10] & 0x80) at += std::size_t{3} << ((b[10] & 7) + 1);  // global colour table
  while (at < b.size()) {
    if (b[at] == 0x2C) {  // image descriptor
      if (at + 9 > b.size()) return false;
      place.left = le16(at + 1);
      place.top = le16(at + 3);
      place.width = le16(at + 5);
      place.height = le16(at + 7);
      return true;
    }
    if (b[at] != 0x21 || at + 2 >= b.size()) return false;  // only extensions come before it
    at += 2;
    while (at < b.size() && b[at] != 0) at += 1 + std::size_t{b[at]};  // its sub-blocks
    ++at;
  }
  return false;
}

// A GIF's first frame on its logical screen, uncovered parts black, as the
// Linux reader shows it; a frame that reaches past the screen widens it.
class TPlacedSource : public TPictureSource {
 public:
  TPlacedSource(std::unique_ptr<TPictureSource> frame, const TGifPlace& place)
      : FFrame(std::move(frame)), FLeft(place.left), FTop(place.top) {
    FWidth = std::max(place.screenWidth, FLeft + FFrame->Width());
    FHeight = std::max(place.screenHeight, FTop + FFrame->Height());
    CheckedPictureBytes(FWidth, FHeight, 3);
    FRow = AllocateScratch(static_cast<std::size_t>(FFrame->Width()) * 3);
  }
  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    for (int i = 0; i < count; ++i, dest += stride, ++FNextRow) {
      if (FNextRow >= FHeight) throw EIEError("Read past the end of the picture");
      std::memset(dest, 0, static_cast<std::size_t>(FWidth) * 3);
      if (FNextRow < FTop || FNextRow >= FTop + FFrame->Height()) continue;
      FFrame->ReadRows(FRow.get(), 0, 1);
      std::memcpy(dest + static_cast<std::size_t>(FLeft) * 3, FRow.get(),
                  static_cast<std::size_t>(FFrame->Width()) * 3);
    }
  }

 private:
  std::unique_ptr<TPictureSource> FFrame;
  int FLeft, FTop;
  std::unique_ptr<std::uint8_t[]> FRow;
  int FNextRow = 0;
};

class TWicSource : public TPictureSource {
 public:
  TWicSource(TPictureBytes bytes, const GUID& container, const String& kind)
      : FBytes(std::move(bytes)), FKind(kind) {
    if (FBytes->empty()) throw EIEError("Damaged " + FKind + " file: the file is empty");
    std::int64_t w = 0, h = 0, pixelsPerByte = 16384;
    if (HeaderSize(*FBytes, FKind, w, h, pixelsPerByte))
      CheckPlausibleSize(w, h, FBytes->size(), pixelsPerByte);
    EnsureCom();
    Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                           IID_IWICImagingFactory, reinterpret_cast<void**>(&FFactory)));
    Check(FFactory->CreateStream(&FStream));
    Check(FStream->InitializeFromMemory(const_cast<BYTE*>(FBytes->data()),
                                        static_cast<DWORD>(FBytes->size())));
    Check(FFactory->CreateDecoder(container, nullptr, &FDecoder));
    Check(FDecoder->Initialize(FStream.Get(), WICDecodeMetadataCacheOnDemand));
    UINT frames = 0;
    Check(FDecoder->GetFrameCount(&frames));
    if (frames == 0) Fail(WINCODEC_ERR_FRAMEMISSING);
    Check(FDecoder->GetFrame(0, &FFrame));
    UINT fw = 0, fh = 0;
    Check(FFrame->GetSize(&fw, &fh));
    // The system's JPEG decoder delivers bands as they are decoded: only its
    // sides are limited. The others may hold the picture whole inside.
    if (FKind == "JPEG")
      CheckPictureSides(fw, fh);
    else
      CheckedPictureBytes(fw, fh, 3);
    CheckPlausibleSize(fw, fh, FBytes->size(), pixelsPerByte);
    FWidth = static_cast<int>(fw);
    FHeight = static_cast<int>(fh);
    Check(FFactory->CreateFormatConverter(&FConverter));
    Check(FConverter->Initialize(FFrame.Get(), GUID_WICPixelFormat32bppBGRA,
                                 WICBitmapDitherTypeNone, nullptr, 0.0,
                                 WICBitmapPaletteTypeCustom));
    // Bands of about 4 MB, at least a row.
    const std::size_t rowBytes = static_cast<std::size_t>(FWidth) * 4;
    FBandRows = static_cast<int>(std::max<std::size_t>(1, (std::size_t{4} << 20) / rowBytes));
    if (FBandRows > FHeight) FBandRows = FHeight;
    FBand = AllocateScratch(rowBytes * static_cast<std::size_t>(FBandRows));
  }

  void ReadRows(std::uint8_t* dest, std::size_t stride, int count) override {
    const std::size_t rowBytes = static_cast<std::size_t>(FWidth) * 4;
    while (count > 0) {
      if (FNextRow >= FHeight) throw EIEError("Read past the end of the picture");
      const int rows = std::min({count, FBandRows, FHeight - FNextRow});
      const WICRect band = {0, FNextRow, FWidth, rows};
      Check(FConverter->CopyPixels(&band, static_cast<UINT>(rowBytes),
                                   static_cast<UINT>(rowBytes * static_cast<std::size_t>(rows)),
                                   FBand.get()));
      for (int r = 0; r < rows; ++r, dest += stride) {
        std::uint8_t* p = FBand.get() + rowBytes * static_cast<std::size_t>(r);
        for (int x = 0; x < FWidth; ++x) std::swap(p[4 * x], p[4 * x + 2]);  // BGRA to RGBA
        ComposeOverBlack(p, dest, static_cast<std::size_t>(FWidth));
      }
      FNextRow += rows;
      count -= rows;
    }
  }

 private:
  [[noreturn]] void Fail(HRESULT hr) const {
    throw EIEError("Damaged " + FKind + " file: " + ReasonFor(hr, FKind));
  }
  void Check(HRESULT hr) const {
    if (FAILED(hr)) Fail(hr);
  }

  TPictureBytes FBytes;  // the stream reads from these
  String FKind;
  TComPtr<IWICImagingFactory> FFactory;
  TComPtr<IWICStream> FStream;
  TComPtr<IWICBitmapDecoder> FDecoder;
  TComPtr<IWICBitmapFrameDecode> FFrame;
  TComPtr<IWICFormatConverter> FConverter;
  std::unique_ptr<std::uint8_t[]> FBand;
  int FBandRows = 1;
  int FNextRow = 0;
};

}  // namespace

bool WicDecodes(const TPictureFormat& format) { return ContainerFor(format) != nullptr; }

std::unique_ptr<TPictureSource> OpenWicPicture(const TPictureBytes& bytes,
                                               const TPictureFormat& format) {
  const GUID* container = ContainerFor(format);
  const String kind = KindOf(format);
  if (!container) throw EIEError("No decoder for " + kind + " files on this system");
  std::unique_ptr<TPictureSource> source = std::make_unique<TWicSource>(bytes, *container, kind);
  TGifPlace place;
  if (kind == "GIF" && GifFirstFrame(*bytes, place) && place.width == source->Width() &&
      place.height == source->Height() &&
      (place.left || place.top || place.screenWidth > place.width ||
       place.screenHeight > place.height)) {
    CheckPlausibleSize(std::max(place.screenWidth, place.left + place.width),
                       std::max(place.screenHeight, place.top + place.height), bytes->size(), 4096);
    return std::make_unique<TPlacedSource>(std::move(source), place);
  }
  if (kind != "JPEG") return source;
  // The component leaves the EXIF orientation to the program, as libjpeg does.
  return Oriented(std::move(source), JpegFileOrientation(bytes->data(), bytes->size()));
}

}  // namespace qv

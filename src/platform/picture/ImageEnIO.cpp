// The picture reader: picks the decoder by extension, reads the file (or
// keeps it open, for decoders that read it piecewise) and leaves the bitmap
// holding the decoder, so the rows are decoded when the
// next step (resample, canvas resize, or any pixel access) asks for them.
#include "platform/picture/ImageEnIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/picture/PictureDecoders.h"
#include "platform/picture/PictureFile.h"
#include "platform/picture/PictureFormats.h"

namespace qv {
namespace {

String ExtensionOf(const String& path) {
  std::size_t slash = path.find_last_of("/\\");
  std::size_t dot = path.rfind('.');
  if (dot == String::npos || (slash != String::npos && dot < slash)) return String();
  return path.substr(dot + 1);
}

[[noreturn]] void CannotOpen(const String& path, int error) {
  throw EIEError("Cannot open file \"" + path + "\": " + std::strerror(error));
}

class TFileHandle {
 public:
  TFileHandle() = default;
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle() { Reset(-1); }
  void Reset(int fd) {
    if (FFd >= 0) close(FFd);
    FFd = fd;
  }
  int Get() const { return FFd; }

 private:
  int FFd = -1;
};

// Opens a regular file for reading and returns its size. Non-blocking, so
// that a pipe named like a picture cannot hang the load.
std::uint64_t OpenRegularFile(const String& path, TFileHandle& file) {
  file.Reset(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) CannotOpen(path, errno);
  struct stat info;
  if (fstat(file.Get(), &info) != 0) CannotOpen(path, errno);
  if (S_ISDIR(info.st_mode)) CannotOpen(path, EISDIR);
  if (!S_ISREG(info.st_mode))
    throw EIEError("Cannot open file \"" + path + "\": Not a regular file");
  if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > PictureByteLimit())
    throw EIEError("The file \"" + path + "\" is too large to load");
  return static_cast<std::uint64_t>(info.st_size);
}

TPictureBytes ReadWholeFile(const String& path) {
  TFileHandle file;
  const std::uint64_t size = OpenRegularFile(path, file);
  auto bytes = std::make_shared<std::vector<std::uint8_t>>();
  bytes->reserve(static_cast<std::size_t>(size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    ssize_t n = read(file.Get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      CannotOpen(path, errno);
    }
    if (n == 0) break;
    if (bytes->size() + static_cast<std::size_t>(n) > PictureByteLimit())
      throw EIEError("The file \"" + path + "\" is too large to load");
    bytes->insert(bytes->end(), chunk, chunk + n);
  }
  return bytes;
}

// A file kept open and read where the decoder asks (pread, so the decoder
// thread and any other reader never share a file position). The bitmap
// holds it while the picture is pending; the descriptor goes with it.
class TOpenPictureFile : public TPictureFile {
 public:
  explicit TOpenPictureFile(const String& path) { FSize = OpenRegularFile(path, FFile); }
  std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) const override {
    std::size_t done = 0;
    while (done < count && offset + done < FSize) {
      const ssize_t n = pread(FFile.Get(), static_cast<std::uint8_t*>(dest) + done, count - done,
                              static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;  // shrunk, or unreadable: the decoder sees the data end
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

 private:
  TFileHandle FFile;
};

}  // namespace

TPictureOpener PictureOpenerFor(const String& formatName) {
  static const struct {
    const char* name;
    TPictureOpener opener;
  } kOpeners[] = {
      {"JPEG Bitmap", OpenJpegPicture},      {"Portable Network Graphics", OpenPngPicture},
      {"CompuServe Bitmap", OpenGifPicture}, {"Windows Bitmap", OpenBmpPicture},
      {"TIFF Bitmap", OpenTiffPicture},      {"WebP", OpenWebpPicture},
      {"JPEG2000", OpenJpeg2000Picture},     {"JPEG2000 Code Stream", OpenJpeg2000Picture},
      {"HEIF Image", OpenHeifPicture},       {"AVIF Image", OpenHeifPicture},
      {"JPEG XL", OpenJxlPicture},
  };
  for (const auto& o : kOpeners)
    if (formatName == o.name) return o.opener;
  return nullptr;
}

TPictureFileOpener PictureFileOpenerFor(const String& formatName) {
  if (formatName == "Portable Network Graphics") return OpenPngFile;
  if (formatName == "HEIF Image" || formatName == "AVIF Image") return OpenHeifFile;
  return nullptr;
}

void TImageEnIO::LoadFromFileW(const WideString& fileName) {
  const String path = WideToAnsi(fileName);
  const TPictureFormat* format = FindPictureFormat(ExtensionOf(path));
  TPictureOpener opener = format && format->hasDecoder ? PictureOpenerFor(format->name) : nullptr;
  if (!opener) return;  // no decoder for this extension: nothing happens
  // A decoder that reads its input piecewise reads the open file; the
  // others get the whole file in memory.
  const TPictureFileOpener fileOpener = PictureFileOpenerFor(format->name);
  TPictureFileRef file;
  TPictureBytes bytes;
  if (fileOpener)
    file = std::make_shared<TOpenPictureFile>(path);
  else
    bytes = ReadWholeFile(path);
  std::unique_ptr<TPictureSource> source;
  try {
    source = fileOpener ? fileOpener(file) : opener(bytes);
    if (source->Width() <= 0 || source->Height() <= 0) throw EIEError("the picture has no pixels");
  } catch (const EIEError& e) {
    throw EIEError(PictureErrorText(path, e));
  }
  if (!FBitmap) return;
  if (fileOpener)
    FBitmap->Internals().SetPending([file, fileOpener] { return fileOpener(file); },
                                    std::move(source), path);
  else
    FBitmap->Internals().SetPending(std::move(bytes), opener, std::move(source), path);
}

}  // namespace qv

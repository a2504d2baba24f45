// Engine internals: a picture file that a decoder reads where it asks,
// piece by piece, instead of holding the whole file in memory. A decoder
// that reads its input front to back (PNG) or by ranges (HEIF) this way
// keeps only the pieces it is working on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/picture/PictureSource.h"

namespace qv {

class TPictureFile {
 public:
  virtual ~TPictureFile() = default;
  // The size when the file was opened.
  std::uint64_t Size() const { return FSize; }
  // Copies up to `count` bytes from `offset` into dest and returns how many
  // it copied: fewer at the end, and fewer (down to none) when the file has
  // shrunk or cannot be read any more, which the decoder reports as damage.
  // Safe to call from any thread.
  virtual std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) const = 0;

 protected:
  std::uint64_t FSize = 0;
};

using TPictureFileRef = std::shared_ptr<const TPictureFile>;

// Opens a decoder on a file read piecewise, as TPictureOpener does on bytes.
using TPictureFileOpener = std::unique_ptr<TPictureSource> (*)(const TPictureFileRef& file);

// Bytes already in memory, read as a file.
TPictureFileRef PictureFileOfBytes(TPictureBytes bytes);

// Each system reads picture files its own way (posix/, win32/); `path` is
// the name shown in messages. Only regular files are read (a pipe or device
// named like a picture cannot hang the load). Both throw EIEError "Cannot
// open file \"<path>\": <reason>"; a file read whole must also fit the
// picture byte limit (FileTooLarge).
//
// The refusal of a file too large to be read whole: its size and the limit
// (the picture byte limit).
EIEError FileTooLarge(const String& path, std::uint64_t size);
//
// Reads the whole file at once.
TPictureBytes ReadPictureFile(const String& path, const WideString& fileName);
// Opens the file for a decoder that reads it piecewise; it stays open while
// the reference lives.
TPictureFileRef OpenPictureFile(const String& path, const WideString& fileName);

}  // namespace qv

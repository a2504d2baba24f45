// Bytes in memory read through the piecewise interface of a picture file.
#include "platform/picture/PictureFile.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qv {
namespace {

class TBytesFile : public TPictureFile {
 public:
  explicit TBytesFile(TPictureBytes bytes) : FBytes(std::move(bytes)) { FSize = FBytes->size(); }
  std::size_t ReadAt(std::uint64_t offset, void* dest, std::size_t count) const override {
    if (count == 0 || offset >= FSize) return 0;  // dest may be null for nothing
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, FSize - offset));
    std::memcpy(dest, FBytes->data() + offset, n);
    return n;
  }

 private:
  TPictureBytes FBytes;
};

}  // namespace

EIEError FileTooLarge(const String& path, std::uint64_t size) {
  return EIEError("The file \"" + path + "\" is too large to load: " + std::to_string(size) +
                  " bytes, more than the " + std::to_string(PictureByteLimit()) +
                  " bytes a picture file may have");
}

TPictureFileRef PictureFileOfBytes(TPictureBytes bytes) {
  return std::make_shared<TBytesFile>(std::move(bytes));
}

}  // namespace qv

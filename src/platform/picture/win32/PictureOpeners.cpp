// The decoders of the Windows build: our own BMP reader, and the system's
// imaging component for every other format of the table that one of its
// codecs claims (JPEG, PNG, GIF and TIFF on every Windows; WebP, HEIF and
// others where their codecs are installed).
#include <array>
#include <utility>

#include "platform/picture/PictureDecoders.h"
#include "platform/picture/win32/WicDecoder.h"

namespace qv {
namespace {

// An opener is a plain function of the bytes, so there is one per row of the
// format table, each passing its row on.
template <std::size_t Row>
std::unique_ptr<TPictureSource> OpenWicRow(const TPictureBytes& bytes) {
  return OpenWicPicture(bytes, KnownPictureFormats()[Row]);
}

constexpr std::size_t kMaxRows = 24;
template <std::size_t... Rows>
constexpr std::array<TPictureOpener, kMaxRows> WicOpeners(std::index_sequence<Rows...>) {
  return {OpenWicRow<Rows>...};
}
constexpr std::array<TPictureOpener, kMaxRows> kWicOpeners =
    WicOpeners(std::make_index_sequence<kMaxRows>());

}  // namespace

TPictureOpener PictureOpenerFor(const String& formatName) {
  if (formatName == "Windows Bitmap") return OpenBmpPicture;
  const std::vector<TPictureFormat>& known = KnownPictureFormats();
  for (std::size_t row = 0; row < known.size() && row < kMaxRows; ++row)
    if (known[row].name == formatName) return WicDecodes(known[row]) ? kWicOpeners[row] : nullptr;
  return nullptr;
}

// The imaging component reads the bytes it is given; no decoder here reads
// a file piecewise.
TPictureFileOpener PictureFileOpenerFor(const String& /*formatName*/) { return nullptr; }

}  // namespace qv

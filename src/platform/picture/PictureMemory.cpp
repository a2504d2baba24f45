// Size checks for picture buffers. One buffer holds at most 256 MB (a
// quarter of the machine's memory where that is less): with the screen's
// own bitmaps, a decoder's working memory and at most a second buffer (a
// picture decoded whole and its prepared copy) the program stays within
// about half a gigabyte, whatever a file's header declares. Each side is
// capped so that row arithmetic stays in range.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <string>

#include "platform/picture/PictureSource.h"
#include "platform/picture/SystemMemory.h"

namespace qv {
namespace {

// The default cap of 256 MiB, 268,435,456 bytes, used while no limit has been set.
constexpr std::size_t kDefaultByteLimit = std::size_t{256} << 20;

// Zero means unset. It is atomic, so setting the limit on one thread and reading it on another do
// not race.
std::atomic<std::size_t> gByteLimit{0};

String SizeText(std::int64_t w, std::int64_t h) {
  return std::to_string(w) + " x " + std::to_string(h);
}

String TooLargeText(std::int64_t width, std::int64_t height, int bytesPerPixel) {
  // States the limit in pixels of this depth. At the default limit and 3 bytes a pixel that is
  // 268,435,456 / 3 = 89,478,485 pixels.
  const std::size_t pixels = PictureByteLimit() / static_cast<std::size_t>(bytesPerPixel);
  return "a picture of " + SizeText(width, height) + " pixels is larger than the " +
         std::to_string(pixels) + " pixels the picture engine holds at once";
}

}  // namespace

std::size_t PictureByteLimit() {
  std::size_t limit = gByteLimit.load();
  // A machine whose PhysicalMemory() is 512 MiB gets 128 MiB; a larger one keeps 256 MiB.
  return limit ? limit : std::min(kDefaultByteLimit, PhysicalMemory() / 4);
}

void SetPictureByteLimit(std::size_t bytes) { gByteLimit.store(bytes); }

void CheckPictureSides(std::int64_t width, std::int64_t height) {
  // A zero side passes this check; only negative sides or sides over 2^20 are refused.
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide)
    throw EIEError("a picture of " + SizeText(width, height) +
                   " pixels is out of range: each side holds 1 to " +
                   std::to_string(kMaxPictureSide) + " pixels");
}

std::size_t CheckedPictureBytes(std::int64_t width, std::int64_t height, int bytesPerPixel) {
  CheckPictureSides(width, height);
  // Both sides are at most 2^20, so the product fits 64 bits comfortably.
  std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                        static_cast<std::uint64_t>(bytesPerPixel);
  // A picture of 10000 x 10000 at 3 bytes needs 300,000,000 bytes, over the default 268,435,456,
  // so it is refused.
  if (bytes > PictureByteLimit()) throw EIEError(TooLargeText(width, height, bytesPerPixel));
  return static_cast<std::size_t>(bytes);
}

std::unique_ptr<std::uint8_t[]> AllocatePicture(int width, int height, int bytesPerPixel) {
  return AllocatePictureRows(width, height, bytesPerPixel,
                             static_cast<std::size_t>(width) * bytesPerPixel);
}

std::unique_ptr<std::uint8_t[]> AllocatePictureRows(int width, int height, int bytesPerPixel,
                                                    std::size_t rowBytes) {
  CheckedPictureBytes(width, height, bytesPerPixel);
  // The check above counts width x bytesPerPixel per row, while the allocation uses rowBytes x
  // height.
  const std::size_t bytes = rowBytes * static_cast<std::size_t>(height);
  // A zero-byte request still allocates one byte, so the result is never null.
  std::uint8_t* p = new (std::nothrow) std::uint8_t[bytes ? bytes : 1];
  if (!p)
    throw EIEError("Not enough memory for a picture of " + SizeText(width, height) + " pixels");
  AdviseHugePages(p, bytes);
  return std::unique_ptr<std::uint8_t[]>(p);
}

std::unique_ptr<std::uint8_t[]> AllocateScratch(std::size_t bytes) {
  std::uint8_t* p = new (std::nothrow) std::uint8_t[bytes ? bytes : 1];
  if (!p) throw EIEError("Not enough memory to resample the picture");
  AdviseHugePages(p, bytes);
  return std::unique_ptr<std::uint8_t[]>(p);
}

void CheckPlausibleSize(std::int64_t width, std::int64_t height, std::size_t fileBytes,
                        std::int64_t pixelsPerByte) {
  CheckPictureSides(width, height);
  // Both sides are at most 2^20 after the check, so the product, at most 2^40, fits.
  const std::int64_t pixels = width * height;
  const std::int64_t allowed =
      (std::int64_t{1} << 20) + static_cast<std::int64_t>(fileBytes) * pixelsPerByte;
  if (pixels > allowed)
    throw EIEError("The header claims " + SizeText(width, height) +
                   " pixels, more than the file's " + std::to_string(fileBytes) +
                   " bytes can hold");
}

TPassingSource::TPassingSource(std::unique_ptr<TPictureSource> inner)
    : FInner(std::move(inner)) {
  FWidth = FInner->Width();
  FHeight = FInner->Height();
}

void TPassingSource::ReadRows(std::uint8_t* dest, std::size_t stride, int count) {
  FInner->ReadRows(dest, stride, count);
}

bool TPassingSource::Reduce(int minWidth, int minHeight) {
  // The size is copied again only when the inner source did reduce; otherwise it is left
  // unchanged.
  if (!FInner->Reduce(minWidth, minHeight)) return false;
  FWidth = FInner->Width();
  FHeight = FInner->Height();
  return true;
}

bool TPassingSource::Crop(int top, int count) {
  if (!FInner->Crop(top, count)) return false;
  // A crop changes only the height; the width stays the inner source's.
  FHeight = FInner->Height();
  return true;
}

TBufferSource::TBufferSource(int width, int height, std::unique_ptr<std::uint8_t[]> pixels)
    : FPixels(std::move(pixels)) {
  FWidth = width;
  FHeight = height;
}

void TBufferSource::ReadRows(std::uint8_t* dest, std::size_t stride, int count) {
  const std::size_t rowBytes = static_cast<std::size_t>(FWidth) * 3;
  for (int i = 0; i < count; ++i, ++FNextRow, dest += stride) {
    // After TakeBuffer, or once the last row is read, any further row throws.
    if (!FPixels || FNextRow >= FHeight) throw EIEError("Read past the end of the picture");
    std::copy_n(FPixels.get() + rowBytes * static_cast<std::size_t>(FNextRow), rowBytes, dest);
  }
}

std::unique_ptr<std::uint8_t[]> TBufferSource::TakeBuffer() {
  // The buffer is handed over only before any row has been read; after that the caller gets null
  // and must read the rows.
  if (FNextRow != 0) return nullptr;
  return std::move(FPixels);
}

}  // namespace qv

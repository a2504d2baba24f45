// Size checks for picture buffers. The limit is the machine's physical
// memory (a buffer beyond it could never be filled without the machine
// thrashing), and each side is capped so that row arithmetic stays in range.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <string>

#include "platform/picture/PictureSource.h"
#include "platform/picture/SystemMemory.h"

namespace qv {
namespace {

std::atomic<std::size_t> gByteLimit{0};

String SizeText(std::int64_t w, std::int64_t h) {
  return std::to_string(w) + " x " + std::to_string(h);
}

}  // namespace

std::size_t PictureByteLimit() {
  std::size_t limit = gByteLimit.load();
  return limit ? limit : PhysicalMemory();
}

void SetPictureByteLimit(std::size_t bytes) { gByteLimit.store(bytes); }

std::size_t CheckedPictureBytes(std::int64_t width, std::int64_t height, int bytesPerPixel) {
  if (width < 0 || height < 0 || width > kMaxPictureSide || height > kMaxPictureSide)
    throw EIEError("Picture size " + SizeText(width, height) + " is out of range");
  // Both sides are at most 2^20, so the product fits 64 bits comfortably.
  std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) *
                        static_cast<std::uint64_t>(bytesPerPixel);
  if (bytes > PictureByteLimit())
    throw EIEError("Not enough memory for a picture of " + SizeText(width, height) + " pixels");
  return static_cast<std::size_t>(bytes);
}

std::unique_ptr<std::uint8_t[]> AllocatePicture(int width, int height, int bytesPerPixel) {
  std::size_t bytes = CheckedPictureBytes(width, height, bytesPerPixel);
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
  CheckedPictureBytes(width, height, 1);  // range of each side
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
  if (!FInner->Reduce(minWidth, minHeight)) return false;
  FWidth = FInner->Width();
  FHeight = FInner->Height();
  return true;
}

bool TPassingSource::Crop(int top, int count) {
  if (!FInner->Crop(top, count)) return false;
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
    if (!FPixels || FNextRow >= FHeight) throw EIEError("Read past the end of the picture");
    std::copy_n(FPixels.get() + rowBytes * static_cast<std::size_t>(FNextRow), rowBytes, dest);
  }
}

std::unique_ptr<std::uint8_t[]> TBufferSource::TakeBuffer() {
  if (FNextRow != 0) return nullptr;
  return std::move(FPixels);
}

}  // namespace qv

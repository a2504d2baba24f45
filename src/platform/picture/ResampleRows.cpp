#include "platform/picture/ResampleRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qv {
namespace {

std::uint8_t ToByte(float v) {
  // Round half up, clamped; written so the compiler can keep it branch-free.
  v = std::min(255.0f, std::max(0.0f, v + 0.5f));
  return static_cast<std::uint8_t>(v);
}

// The source rows an output row needs stay in a ring; its size is the
// largest distance between the lowest row still needed and the highest one
// read so far.
int RingSize(const TAxisWeights& v) {
  int size = 1, highest = 0;
  for (std::size_t y = 0; y < v.first.size(); ++y) {
    highest = std::max(highest, v.first[y] + v.count[y]);
    size = std::max(size, highest - v.first[y]);
  }
  return size;
}

class TRowRing {
 public:
  TRowRing(TPictureSource& source, int size)
      : FSource(source),
        FSize(size),
        FRowBytes(static_cast<std::size_t>(source.Width()) * 3),
        FRows(AllocatePicture(source.Width(), size, 3)) {}
  // Makes sure rows up to `end` - 1 have been read.
  void ReadUpTo(int end) {
    end = std::min(end, FSource.Height());
    for (; FRead < end; ++FRead) FSource.ReadRows(Row(FRead), FRowBytes, 1);
  }
  std::uint8_t* Row(int r) { return FRows.get() + FRowBytes * static_cast<std::size_t>(r % FSize); }
  // Reads what is left, so that damage anywhere in the file is reported
  // just as if the whole picture had been decoded first.
  void Drain() {
    while (FRead < FSource.Height()) {
      FSource.ReadRows(Row(FRead), FRowBytes, 1);
      ++FRead;
    }
  }

 private:
  TPictureSource& FSource;
  int FSize;
  std::size_t FRowBytes;
  std::unique_ptr<std::uint8_t[]> FRows;
  int FRead = 0;
};

void WeightedRow(TRowRing& ring, const TAxisWeights& v, const TAxisWeights& h, int y,
                 std::size_t srcBytes, float* acc, std::uint8_t* out, int dstWidth) {
  const float* wv = v.weights.data() + static_cast<std::size_t>(y) * v.taps;
  {
    const std::uint8_t* row = ring.Row(v.first[y]);
    const float w = wv[0];
    for (std::size_t i = 0; i < srcBytes; ++i) acc[i] = w * row[i];
  }
  for (int k = 1; k < v.count[y]; ++k) {
    const std::uint8_t* row = ring.Row(v.first[y] + k);
    const float w = wv[k];
    for (std::size_t i = 0; i < srcBytes; ++i) acc[i] += w * row[i];
  }
  for (int x = 0; x < dstWidth; ++x) {
    const float* wh = h.weights.data() + static_cast<std::size_t>(x) * h.taps;
    const float* a = acc + static_cast<std::size_t>(h.first[x]) * 3;
    float r = 0, g = 0, b = 0;
    const int n = h.count[x];
    for (int k = 0; k < n; ++k) {
      r += wh[k] * a[k * 3];
      g += wh[k] * a[k * 3 + 1];
      b += wh[k] * a[k * 3 + 2];
    }
    out[x * 3] = ToByte(r);
    out[x * 3 + 1] = ToByte(g);
    out[x * 3 + 2] = ToByte(b);
  }
}

// Nearest, darkest and lightest: the extreme (or only) value over the rows
// and columns each output pixel covers.
void SelectedRow(TRowRing& ring, const TAxisWeights& v, const TAxisWeights& h, int y,
                 std::size_t srcBytes, bool darkest, std::uint8_t* acc, std::uint8_t* out,
                 int dstWidth) {
  std::memcpy(acc, ring.Row(v.first[y]), srcBytes);
  for (int k = 1; k < v.count[y]; ++k) {
    const std::uint8_t* row = ring.Row(v.first[y] + k);
    for (std::size_t i = 0; i < srcBytes; ++i)
      acc[i] = darkest ? std::min(acc[i], row[i]) : std::max(acc[i], row[i]);
  }
  for (int x = 0; x < dstWidth; ++x) {
    const std::uint8_t* a = acc + static_cast<std::size_t>(h.first[x]) * 3;
    std::uint8_t px[3] = {a[0], a[1], a[2]};
    for (int k = 1; k < h.count[x]; ++k)
      for (int c = 0; c < 3; ++c)
        px[c] = darkest ? std::min(px[c], a[k * 3 + c]) : std::max(px[c], a[k * 3 + c]);
    std::memcpy(out + x * 3, px, 3);
  }
}

}  // namespace

void ResampleRows(TPictureSource& source, int dstWidth, int dstHeight, const TKernel& kernel,
                  std::uint8_t* output, const std::function<void(int rowsDone)>& rowsDone) {
  const int srcW = source.Width(), srcH = source.Height();
  const TAxisWeights h = AxisWeights(srcW, dstWidth, kernel);
  const TAxisWeights v = AxisWeights(srcH, dstHeight, kernel);
  TRowRing ring(source, RingSize(v));
  const std::size_t srcBytes = static_cast<std::size_t>(srcW) * 3;
  const std::size_t dstBytes = static_cast<std::size_t>(dstWidth) * 3;
  const bool weighted = kernel.kind == TKernelKind::kWeighted;
  std::unique_ptr<float[]> acc(weighted ? new float[srcBytes] : nullptr);
  std::unique_ptr<std::uint8_t[]> acc8(weighted ? nullptr : new std::uint8_t[srcBytes]);
  for (int y = 0; y < dstHeight; ++y) {
    ring.ReadUpTo(v.first[y] + v.count[y]);
    std::uint8_t* out = output + dstBytes * static_cast<std::size_t>(y);
    if (weighted)
      WeightedRow(ring, v, h, y, srcBytes, acc.get(), out, dstWidth);
    else
      SelectedRow(ring, v, h, y, srcBytes, kernel.kind == TKernelKind::kDarkest, acc8.get(), out,
                  dstWidth);
    if (y + 1 < dstHeight) rowsDone(y + 1);  // 100 only once the rest is read
  }
  ring.Drain();
}

}  // namespace qv

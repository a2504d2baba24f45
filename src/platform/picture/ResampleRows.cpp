// The resampling core. Two threads share the work while the calling thread
// keeps the order: a decoder thread reads the source's rows into a ring (as
// float planes, converted once), and the output rows of each batch are split
// between the calling thread and a helper. Each output row is the vertical
// weighted sum of its source rows, then the horizontal one; both inner loops
// run over contiguous floats so the compiler can vectorise them.
#include "platform/picture/ResampleRows.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

namespace qv {
namespace {

constexpr int kBatchRows = 16;

std::uint8_t ToByte(float v) {
  v = std::min(255.0f, std::max(0.0f, v + 0.5f));
  return static_cast<std::uint8_t>(v);
}

// Weights of one axis with every output sample's taps padded with zeros to a
// multiple of 4, so the horizontal dot product has a fixed, even length.
struct TPaddedWeights {
  int taps = 0;
  std::vector<int> first;
  std::vector<int> count;
  std::vector<float> weights;
};

TPaddedWeights Padded(const TAxisWeights& a, bool weighted) {
  TPaddedWeights p;
  p.taps = (a.taps + 3) / 4 * 4;
  p.first = a.first;
  p.count = a.count;
  if (!weighted) return p;
  p.weights.assign(a.first.size() * static_cast<std::size_t>(p.taps), 0.0f);
  for (std::size_t i = 0; i < a.first.size(); ++i)
    std::copy_n(a.weights.data() + i * a.taps, a.count[i], p.weights.data() + i * p.taps);
  return p;
}

// Source rows as three float planes (R, G, B) of `plane` floats each; the
// part of a plane past the picture's width stays zero, so the horizontal
// pass may read a whole padded tap run at any position.
class TRowRing {
 public:
  TRowRing(TPictureSource& source, int rows, int pad)
      : FSource(source),
        FRows(rows),
        FWidth(source.Width()),
        FPlane(static_cast<std::size_t>(source.Width()) + pad),
        FData(static_cast<std::size_t>(rows) * FPlane * 3, 0.0f),
        FBytes(static_cast<std::size_t>(source.Width()) * 3) {}
  ~TRowRing() { Stop(); }

  std::size_t Plane() const { return FPlane; }
  const float* Row(int r) const {
    return FData.data() + static_cast<std::size_t>(r % FRows) * FPlane * 3;
  }

  void Start() {
    FThread = std::thread([this] { Decode(); });
  }

  // Waits until rows below `end` are in, and declares rows below `lowest`
  // no longer needed. Rethrows the decoder's error.
  void Need(int lowest, int end) {
    std::unique_lock<std::mutex> lock(FMutex);
    FLowest = lowest;
    FChanged.notify_all();
    FChanged.wait(lock, [&] { return FDecoded >= end || FError; });
    if (FDecoded < end && FError) std::rethrow_exception(FError);
  }

 private:
  void Decode() {
    std::vector<std::uint8_t> bytes(FBytes);
    try {
      for (int r = 0; r < FSource.Height(); ++r) {
        {
          std::unique_lock<std::mutex> lock(FMutex);
          FChanged.wait(lock, [&] { return FStop || r < FLowest + FRows; });
          if (FStop) return;
        }
        FSource.ReadRows(bytes.data(), FBytes, 1);
        float* row = FData.data() + static_cast<std::size_t>(r % FRows) * FPlane * 3;
        float* red = row;
        float* green = row + FPlane;
        float* blue = row + 2 * FPlane;
        for (int x = 0; x < FWidth; ++x) {
          red[x] = bytes[x * 3];
          green[x] = bytes[x * 3 + 1];
          blue[x] = bytes[x * 3 + 2];
        }
        std::lock_guard<std::mutex> lock(FMutex);
        FDecoded = r + 1;
        FChanged.notify_all();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(FMutex);
      FError = std::current_exception();
      FChanged.notify_all();
    }
  }
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStop = true;
      FChanged.notify_all();
    }
    if (FThread.joinable()) FThread.join();
  }

  TPictureSource& FSource;
  const int FRows;
  const int FWidth;
  const std::size_t FPlane;
  std::vector<float> FData;
  const std::size_t FBytes;
  std::thread FThread;
  std::mutex FMutex;
  std::condition_variable FChanged;
  int FDecoded = 0;
  int FLowest = 0;
  bool FStop = false;
  std::exception_ptr FError;
};

struct TJob {
  const TRowRing& ring;
  const TPaddedWeights& v;
  const TPaddedWeights& h;
  TKernelKind kind;
  int dstWidth;
  std::uint8_t* output;
};

void WeightedRow(const TJob& job, int y, float* acc) {
  const std::size_t n = job.ring.Plane() * 3;
  const float* wv = job.v.weights.data() + static_cast<std::size_t>(y) * job.v.taps;
  {
    const float* row = job.ring.Row(job.v.first[y]);
    const float w = wv[0];
    for (std::size_t i = 0; i < n; ++i) acc[i] = w * row[i];
  }
  for (int k = 1; k < job.v.count[y]; ++k) {
    const float* row = job.ring.Row(job.v.first[y] + k);
    const float w = wv[k];
    for (std::size_t i = 0; i < n; ++i) acc[i] += w * row[i];
  }
  const int taps = job.h.taps;
  std::uint8_t* out = job.output + static_cast<std::size_t>(y) * job.dstWidth * 3;
  for (int c = 0; c < 3; ++c) {
    const float* plane = acc + job.ring.Plane() * c;
    for (int x = 0; x < job.dstWidth; ++x) {
      const float* w = job.h.weights.data() + static_cast<std::size_t>(x) * taps;
      const float* p = plane + job.h.first[x];
      // Four running sums: a fixed order the vectoriser can keep.
      float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
      for (int k = 0; k < taps; k += 4) {
        s0 += w[k] * p[k];
        s1 += w[k + 1] * p[k + 1];
        s2 += w[k + 2] * p[k + 2];
        s3 += w[k + 3] * p[k + 3];
      }
      out[x * 3 + c] = ToByte((s0 + s1) + (s2 + s3));
    }
  }
}

// Nearest, darkest and lightest: the extreme (or only) value over the rows
// and columns each output pixel covers.
void SelectedRow(const TJob& job, int y, float* acc) {
  const std::size_t n = job.ring.Plane() * 3;
  const bool darkest = job.kind == TKernelKind::kDarkest;
  std::copy_n(job.ring.Row(job.v.first[y]), n, acc);
  for (int k = 1; k < job.v.count[y]; ++k) {
    const float* row = job.ring.Row(job.v.first[y] + k);
    for (std::size_t i = 0; i < n; ++i)
      acc[i] = darkest ? std::min(acc[i], row[i]) : std::max(acc[i], row[i]);
  }
  std::uint8_t* out = job.output + static_cast<std::size_t>(y) * job.dstWidth * 3;
  for (int c = 0; c < 3; ++c) {
    const float* plane = acc + job.ring.Plane() * c;
    for (int x = 0; x < job.dstWidth; ++x) {
      const float* p = plane + job.h.first[x];
      float v = p[0];
      for (int k = 1; k < job.h.count[x]; ++k) v = darkest ? std::min(v, p[k]) : std::max(v, p[k]);
      out[x * 3 + c] = ToByte(v);
    }
  }
}

void Rows(const TJob& job, int from, int to, int step, float* acc) {
  for (int y = from; y < to; y += step)
    job.kind == TKernelKind::kWeighted ? WeightedRow(job, y, acc) : SelectedRow(job, y, acc);
}

}  // namespace

void ResampleRows(TPictureSource& source, int dstWidth, int dstHeight, const TKernel& kernel,
                  std::uint8_t* output, const std::function<void(int rowsDone)>& rowsDone) {
  const bool weighted = kernel.kind == TKernelKind::kWeighted;
  const TPaddedWeights h = Padded(AxisWeights(source.Width(), dstWidth, kernel), weighted);
  const TPaddedWeights v = Padded(AxisWeights(source.Height(), dstHeight, kernel), weighted);

  // The ring holds what one batch of output rows reads, twice over, so the
  // decoder can fill the next batch's rows while this one is computed.
  int span = 1;
  for (int y0 = 0; y0 < dstHeight; y0 += kBatchRows) {
    int end = 0;
    for (int y = y0; y < std::min(dstHeight, y0 + kBatchRows); ++y)
      end = std::max(end, v.first[y] + v.count[y]);
    span = std::max(span, end - v.first[y0]);
  }
  const int ringRows = std::min(source.Height(), span * 2);
  const std::size_t pad = static_cast<std::size_t>(h.taps);
  TRowRing ring(source, std::max(ringRows, span), static_cast<int>(pad));
  const std::size_t accSize = ring.Plane() * 3;
  std::vector<float> mainAcc(accSize), helperAcc(accSize);
  const TJob job{ring, v, h, kernel.kind, dstWidth, output};
  ring.Start();

  // Small pictures are not worth a second thread per batch.
  const bool split =
      static_cast<std::int64_t>(dstWidth) * std::max(source.Width(), 1) > 64 * 1024 &&
      std::thread::hardware_concurrency() > 1;
  for (int y0 = 0; y0 < dstHeight; y0 += kBatchRows) {
    const int y1 = std::min(dstHeight, y0 + kBatchRows);
    int end = 0;
    for (int y = y0; y < y1; ++y) end = std::max(end, v.first[y] + v.count[y]);
    ring.Need(v.first[y0], end);
    if (split) {
      std::thread helper([&] { Rows(job, y0 + 1, y1, 2, helperAcc.data()); });
      Rows(job, y0, y1, 2, mainAcc.data());
      helper.join();
    } else {
      Rows(job, y0, y1, 1, mainAcc.data());
    }
    if (y1 < dstHeight) rowsDone(y1);  // 100 only once the rest is read
  }
  // Every row is read, so damage anywhere in the file is reported just as
  // if the whole picture had been decoded first.
  ring.Need(source.Height(), source.Height());
}

}  // namespace qv

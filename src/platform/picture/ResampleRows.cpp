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

// The inner loops are built twice on x86-64 with GCC: for the baseline and
// for processors with AVX2 and FMA (wider vectors, and shuffles that let the
// compiler vectorise the split of R, G, B), chosen when the program starts.
// Measured: 6 % less processor time at 16000 x 2400, 15 % at 40000 x 4000.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define QV_VECTOR_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define QV_VECTOR_CLONES
#endif

// One row of R, G, B bytes into three float planes.
QV_VECTOR_CLONES void SplitRow(const std::uint8_t* rgb, float* red, float* green, float* blue,
                               int width) {
  for (int x = 0; x < width; ++x) {
    red[x] = rgb[x * 3];
    green[x] = rgb[x * 3 + 1];
    blue[x] = rgb[x * 3 + 2];
  }
}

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
        SplitRow(bytes.data(), row, row + FPlane, row + 2 * FPlane, FWidth);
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

// A second thread that runs one task at a time for the calling thread.
class THelper {
 public:
  THelper() : FThread([this] { Loop(); }) {}
  ~THelper() {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FQuit = true;
      FChanged.notify_all();
    }
    FThread.join();
  }
  // Runs task on the helper while the caller runs it too (each with its own
  // part number, 0 here and 1 there); returns when both are done.
  void Both(const std::function<void(int part)>& task) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FTask = &task;
      FChanged.notify_all();
    }
    task(0);
    std::unique_lock<std::mutex> lock(FMutex);
    FChanged.wait(lock, [&] { return FTask == nullptr; });
  }

 private:
  void Loop() {
    std::unique_lock<std::mutex> lock(FMutex);
    for (;;) {
      FChanged.wait(lock, [&] { return FQuit || FTask; });
      if (FQuit) return;
      const std::function<void(int)>* task = FTask;
      lock.unlock();
      (*task)(1);  // the tasks given here do not throw
      lock.lock();
      FTask = nullptr;
      FChanged.notify_all();
    }
  }

  std::mutex FMutex;
  std::condition_variable FChanged;
  const std::function<void(int)>* FTask = nullptr;
  bool FQuit = false;
  std::thread FThread;
};

// Floats per column strip of the vertical pass: a strip of every source row
// a batch reads stays in the cache while the batch's output rows use it.
constexpr std::size_t kStrip = 1024;

struct TBatch {
  const TRowRing& ring;
  const TPaddedWeights& v;
  const TPaddedWeights& h;
  TKernelKind kind;
  int dstWidth;
  std::uint8_t* output;
  float* acc;  // one row of ring.Plane() * 3 floats per output row of the batch
  int y0, y1;
};

// Vertical pass over the floats [from, to) of every plane row, for every
// output row of the batch.
QV_VECTOR_CLONES void VerticalStrip(const TBatch& b, std::size_t from, std::size_t to) {
  const std::size_t n = b.ring.Plane() * 3;
  const bool darkest = b.kind == TKernelKind::kDarkest;
  for (int y = b.y0; y < b.y1; ++y) {
    float* acc = b.acc + static_cast<std::size_t>(y - b.y0) * n;
    const int first = b.v.first[y], count = b.v.count[y];
    if (b.kind == TKernelKind::kWeighted) {
      const float* wv = b.v.weights.data() + static_cast<std::size_t>(y) * b.v.taps;
      {
        const float* row = b.ring.Row(first);
        const float w = wv[0];
        for (std::size_t i = from; i < to; ++i) acc[i] = w * row[i];
      }
      for (int k = 1; k < count; ++k) {
        const float* row = b.ring.Row(first + k);
        const float w = wv[k];
        for (std::size_t i = from; i < to; ++i) acc[i] += w * row[i];
      }
    } else {
      // Nearest, darkest, lightest: the extreme (or only) value.
      std::copy(b.ring.Row(first) + from, b.ring.Row(first) + to, acc + from);
      for (int k = 1; k < count; ++k) {
        const float* row = b.ring.Row(first + k);
        for (std::size_t i = from; i < to; ++i)
          acc[i] = darkest ? std::min(acc[i], row[i]) : std::max(acc[i], row[i]);
      }
    }
  }
}

QV_VECTOR_CLONES void HorizontalRow(const TBatch& b, int y) {
  const std::size_t plane = b.ring.Plane();
  const float* acc = b.acc + static_cast<std::size_t>(y - b.y0) * plane * 3;
  std::uint8_t* out = b.output + static_cast<std::size_t>(y) * b.dstWidth * 3;
  const int taps = b.h.taps;
  const bool darkest = b.kind == TKernelKind::kDarkest;
  for (int c = 0; c < 3; ++c) {
    const float* src = acc + plane * c;
    for (int x = 0; x < b.dstWidth; ++x) {
      const float* p = src + b.h.first[x];
      if (b.kind != TKernelKind::kWeighted) {
        float v = p[0];
        for (int k = 1; k < b.h.count[x]; ++k) v = darkest ? std::min(v, p[k]) : std::max(v, p[k]);
        out[x * 3 + c] = ToByte(v);
        continue;
      }
      const float* w = b.h.weights.data() + static_cast<std::size_t>(x) * taps;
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

// One batch on `parts` threads: strips of the vertical pass, then rows of
// the horizontal one, dealt out alternately.
void RunBatch(const TBatch& b, int part, int parts) {
  const std::size_t n = b.ring.Plane() * 3;
  std::size_t index = 0;
  for (std::size_t from = 0; from < n; from += kStrip, ++index)
    if (static_cast<int>(index % parts) == part) VerticalStrip(b, from, std::min(n, from + kStrip));
}
void RunHorizontal(const TBatch& b, int part, int parts) {
  for (int y = b.y0 + part; y < b.y1; y += parts) HorizontalRow(b, y);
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
  std::vector<float> acc(ring.Plane() * 3 * kBatchRows);
  ring.Start();

  // Small pictures are not worth the second thread.
  const bool split =
      static_cast<std::int64_t>(dstWidth) * std::max(source.Width(), 1) > 64 * 1024 &&
      std::thread::hardware_concurrency() > 1;
  std::unique_ptr<THelper> helper(split ? new THelper : nullptr);
  for (int y0 = 0; y0 < dstHeight; y0 += kBatchRows) {
    const int y1 = std::min(dstHeight, y0 + kBatchRows);
    int end = 0;
    for (int y = y0; y < y1; ++y) end = std::max(end, v.first[y] + v.count[y]);
    ring.Need(v.first[y0], end);
    const TBatch batch{ring, v, h, kernel.kind, dstWidth, output, acc.data(), y0, y1};
    if (helper) {
      helper->Both([&](int part) { RunBatch(batch, part, 2); });
      helper->Both([&](int part) { RunHorizontal(batch, part, 2); });
    } else {
      RunBatch(batch, 0, 1);
      RunHorizontal(batch, 0, 1);
    }
    if (y1 < dstHeight) rowsDone(y1);  // 100 only once the rest is read
  }
  // Every row is read, so damage anywhere in the file is reported just as
  // if the whole picture had been decoded first.
  ring.Need(source.Height(), source.Height());
}

}  // namespace qv

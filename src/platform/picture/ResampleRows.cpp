// The resampling core. Three threads share the work while the calling thread
// keeps the order: a decoder thread reads the source's rows into a ring, and
// the output rows are made in groups of up to eight (one per vector lane) by
// the calling thread and a helper, one group each per batch. A group's
// vertical pass reads the ring's rows straight from the decoder's bytes, then
// its horizontal pass writes the group's output rows (ResampleKernels.h).
//
// The ring holds the rows of two batches. At a strong shrink every output
// row reads many source rows, so groups then take fewer output rows: the
// rows in flight stay near what the filter's support needs, whatever the
// factor. An empty lane costs the vertical pass, most of the work, nothing.
#include "platform/picture/ResampleRows.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "platform/picture/ResampleKernels.h"

namespace qv {
namespace {

constexpr int kGroupsPerBatch = 2;

// A row's values (3 per pixel), padded so the vertical pass always works on
// whole blocks.
std::size_t PaddedValues(int width) {
  const std::size_t values = static_cast<std::size_t>(width) * 3;
  return (values + kValueBlock - 1) / kValueBlock * kValueBlock;
}

// Nearest takes its one sample with weight 1; darkest and lightest read no
// weights, but every kind gets them so the loops need not ask.
TAxisWeights WithWeights(TAxisWeights a) {
  if (a.weights.empty()) a.weights.assign(a.first.size() * static_cast<std::size_t>(a.taps), 1.0f);
  return a;
}

// Source rows as the decoder delivers them (R, G, B bytes), each padded with
// zeros to the block size.
class TRowRing {
 public:
  TRowRing(TPictureSource& source, int rows, std::size_t stride)
      : FSource(source),
        FRows(rows),
        FStride(stride),
        FData(AllocateScratch(static_cast<std::size_t>(rows) * stride)) {
    const std::size_t used = static_cast<std::size_t>(source.Width()) * 3;
    for (int r = 0; r < rows; ++r) std::memset(Slot(r) + used, 0, stride - used);
  }
  ~TRowRing() { Stop(); }

  const std::uint8_t* Row(int r) const {
    return FData.get() + static_cast<std::size_t>(r % FRows) * FStride;
  }

  // With a thread of its own the decoder runs ahead of the resample; without
  // (rows already in memory, or too few to pay for a thread) each Need reads
  // its rows on the calling thread.
  void Start(bool threaded) {
    if (threaded) FThread = std::thread([this] { Decode(); });
  }

  // Waits until rows below `end` are in, and declares rows below `lowest`
  // no longer needed. Rethrows the decoder's error.
  void Need(int lowest, int end) {
    if (!FThread.joinable()) {
      for (; FDecoded < end; ++FDecoded) FSource.ReadRows(Slot(FDecoded), FStride, 1);
      return;
    }
    std::unique_lock<std::mutex> lock(FMutex);
    FLowest = lowest;
    FChanged.notify_all();
    FChanged.wait(lock, [&] { return FDecoded >= end || FError; });
    if (FDecoded < end && FError) std::rethrow_exception(FError);
  }

 private:
  std::uint8_t* Slot(int r) { return FData.get() + static_cast<std::size_t>(r % FRows) * FStride; }

  void Decode() {
    try {
      for (int r = 0; r < FSource.Height(); ++r) {
        {
          // Row r takes the slot of row r - FRows, which must be done with.
          std::unique_lock<std::mutex> lock(FMutex);
          FChanged.wait(lock, [&] { return FStop || r < FLowest + FRows; });
          if (FStop) return;
        }
        FSource.ReadRows(Slot(r), FStride, 1);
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
  const std::size_t FStride;
  std::unique_ptr<std::uint8_t[]> FData;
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

struct TJob {
  const TRowRing& ring;
  const TAxisWeights& v;
  THorizontalTaps h;
  TKernelKind kind;
  std::size_t values;
  int dstWidth, dstHeight;
  std::uint8_t* output;
};

// What one thread needs for a group: the lane columns, the vertical pass's
// block, and the source-row pointers of the eight lanes.
struct TScratch {
  // The vertical pass writes every lane column before it is read, so the
  // columns need no clearing.
  explicit TScratch(const TJob& job)
      : owned(new (std::nothrow) float[job.values * kLanes]),
        columns(owned.get()),
        block(kLanes * kValueBlock),
        rows(static_cast<std::size_t>(kLanes) * std::max(job.v.taps, 1)) {
    if (!columns) throw EIEError("Not enough memory to resample the picture");
  }
  std::unique_ptr<float[]> owned;
  float* columns;
  std::vector<float> block;
  std::vector<const std::uint8_t*> rows;
};

// Output rows y0 .. y0 + groupRows - 1 (those that exist).
void MakeGroup(const TJob& job, TScratch& scratch, int y0, int groupRows) {
  if (y0 >= job.dstHeight) return;
  const int rowCount = std::min(groupRows, job.dstHeight - y0);
  TLaneTaps lanes{};
  for (int lane = 0; lane < rowCount; ++lane) {  // the rest: no taps, zeros
    const int y = y0 + lane;
    const int count = job.v.count[y];
    const std::uint8_t** rows = scratch.rows.data() + static_cast<std::size_t>(lane) * job.v.taps;
    for (int k = 0; k < count; ++k) rows[k] = job.ring.Row(job.v.first[y] + k);
    lanes.count[lane] = count;
    lanes.weights[lane] = job.v.weights.data() + static_cast<std::size_t>(y) * job.v.taps;
    lanes.rows[lane] = rows;
  }
  VerticalLanes(job.kind, lanes, job.values, scratch.columns, scratch.block.data());

  std::uint8_t* out[kLanes];
  for (int lane = 0; lane < kLanes; ++lane)
    out[lane] =
        job.output + static_cast<std::size_t>(y0 + std::min(lane, rowCount - 1)) * job.dstWidth * 3;
  HorizontalLanes(job.kind, job.h, scratch.columns, out, rowCount);
}

// Rows the ring needs with batches of `batchRows` output rows: those of one
// batch and of the next, so the decoder fills the next batch's rows while
// this one is computed.
int RingRows(const TAxisWeights& v, int dstHeight, int batchRows) {
  int rows = 1;
  for (int y0 = 0; y0 < dstHeight; y0 += batchRows) {
    int end = 0;
    for (int y = y0; y < std::min(dstHeight, y0 + 2 * batchRows); ++y)
      end = std::max(end, v.first[y] + v.count[y]);
    rows = std::max(rows, end - v.first[y0]);
  }
  return rows;
}

struct TPlan {
  int groupRows;  // output rows per group, 1 .. kLanes
  int ringRows;
};

// Eight output rows per group where the ring stays within an output row's
// taps and the slack; half as many, and again, as long as it does not.
TPlan Plan(const TAxisWeights& v, int srcHeight, int dstHeight, std::size_t stride,
          std::size_t slackBytes) {
  const int allowed = v.taps + static_cast<int>(std::max<std::size_t>(
                                   static_cast<std::size_t>(v.taps) / 2, slackBytes / stride));
  for (int groupRows = kLanes;; groupRows /= 2) {
    const int ring = RingRows(v, dstHeight, groupRows * kGroupsPerBatch);
    if (groupRows == 1 || ring <= allowed) return {groupRows, std::min(ring, srcHeight)};
  }
}

}  // namespace

void ResampleRows(TPictureSource& source, int dstWidth, int dstHeight, const TKernel& kernel,
                  std::uint8_t* output, const std::function<void(int rowsDone)>& rowsDone,
                  std::size_t ringSlackBytes) {
  const TAxisWeights h = WithWeights(AxisWeights(source.Width(), dstWidth, kernel));
  const TAxisWeights v = WithWeights(AxisWeights(source.Height(), dstHeight, kernel));

  const std::size_t values = PaddedValues(source.Width());
  const TPlan plan = Plan(v, source.Height(), dstHeight, values, ringSlackBytes);
  const int batchRows = plan.groupRows * kGroupsPerBatch;
  TRowRing ring(source, plan.ringRows, values);
  const TJob job{
      ring,        v,      {h.first.data(), h.count.data(), h.weights.data(), h.taps, dstWidth},
      kernel.kind, values, dstWidth,
      dstHeight,   output};
  // A small picture, or one whose rows are in memory, gains nothing from a
  // decoder thread but the cost of starting it.
  const bool fewPixels = static_cast<std::int64_t>(source.Width()) * source.Height() <= 64 * 1024;
  ring.Start(!fewPixels && !source.InMemory());

  // One busy thread per core. While the rows are being decoded the decoder
  // thread keeps a core busy, and a third thread on two cores would take
  // turns with it and slow the whole; so the helper joins where there is a
  // core to spare. Small pictures are not worth it at all.
  const unsigned cores = std::thread::hardware_concurrency();
  const bool split =
      static_cast<std::int64_t>(dstWidth) * std::max(source.Width(), 1) > 64 * 1024 &&
      dstHeight > plan.groupRows && cores > (source.InMemory() ? 1u : 2u);
  TScratch first(job);
  std::unique_ptr<TScratch> second(split ? new TScratch(job) : nullptr);
  std::unique_ptr<THelper> helper(split ? new THelper : nullptr);
  for (int y0 = 0; y0 < dstHeight; y0 += batchRows) {
    const int y1 = std::min(dstHeight, y0 + batchRows);
    int end = 0;
    for (int y = y0; y < y1; ++y) end = std::max(end, v.first[y] + v.count[y]);
    ring.Need(v.first[y0], end);
    if (helper) {
      helper->Both([&](int part) {
        MakeGroup(job, part ? *second : first, y0 + part * plan.groupRows, plan.groupRows);
      });
    } else {
      for (int g = y0; g < y1; g += plan.groupRows) MakeGroup(job, first, g, plan.groupRows);
    }
    if (y1 < dstHeight) rowsDone(y1);  // 100 only once the rest is read
  }
  // Every row is read, so damage anywhere in the file is reported just as
  // if the whole picture had been decoded first.
  ring.Need(source.Height(), source.Height());
}

}  // namespace qv

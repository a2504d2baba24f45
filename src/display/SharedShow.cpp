#include "display/SharedShow.h"

#include <algorithm>
#include <numeric>
#include <unordered_set>
#include <utility>

namespace qv {

namespace {

// Floor division for a clock that could read before its epoch.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// SplitMix64: a small generator whose output depends only on its seed, the
// same in every copy and on every platform (unlike std::shuffle's
// distributions, which the standard leaves to the library).
std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The order of the entries during one run of `count` periods.
std::vector<int> ShuffledRun(std::int64_t run, int count) {
  std::vector<int> order(static_cast<size_t>(count));
  std::iota(order.begin(), order.end(), 0);
  std::uint64_t state = static_cast<std::uint64_t>(run) ^ 0x5155494E444C45ull;
  for (int i = count - 1; i > 0; --i) {
    // The modulo bias is far below anything a viewer could see.
    const int j = static_cast<int>(SplitMix(state) % static_cast<std::uint64_t>(i + 1));
    std::swap(order[static_cast<size_t>(i)], order[static_cast<size_t>(j)]);
  }
  return order;
}

}  // namespace

TSharedPeriod SharedPeriodAt(std::int64_t nowMs, std::int32_t updateFrequency) {
  TSharedPeriod period;
  if (updateFrequency <= 0) return period;
  const std::int64_t lengthMs = std::int64_t{updateFrequency} * 60'000;
  period.Number = FloorDiv(nowMs, lengthMs);
  period.StartMs = period.Number * lengthMs;
  period.NextChangeMs = period.StartMs + lengthMs;
  return period;
}

std::vector<String> SharedShowEntries(const TStringList& fileList,
                                      const std::function<bool(const String&)>& fileExists) {
  if (fileList.Count() == 1) return {fileList[0]};
  std::vector<String> entries;
  std::unordered_set<String> seen;
  for (const String& entry : fileList.Items()) {
    if (entry.empty() || seen.count(entry) != 0) continue;
    bool exists = false;
    try {
      exists = fileExists(entry);
    } catch (...) {
      // An entry that cannot be tested is left out, as the choice refuses it.
    }
    if (!exists) continue;
    seen.insert(entry);
    entries.push_back(entry);
  }
  return entries;
}

int SharedPictureIndex(std::int64_t period, int count, bool displayInSequence) {
  if (count <= 0) return -1;
  if (count == 1) return 0;
  const std::int64_t run = FloorDiv(period, count);
  const int place = static_cast<int>(period - run * count);
  if (displayInSequence) return place;
  // Two entries without a repeat can only take turns.
  if (count == 2) return place;
  std::vector<int> order = ShuffledRun(run, count);
  // A run whose first entry is the previous run's last swaps its first two.
  // The previous run's last entry is its own shuffle's: the swap touches
  // only places 0 and 1, never the last place of a run of three or more.
  if (ShuffledRun(run - 1, count).back() == order[0]) std::swap(order[0], order[1]);
  return order[static_cast<size_t>(place)];
}

TPanPosition SharedPanPosition(std::int64_t msIntoPeriod, std::uint32_t tickInterval,
                               std::int32_t pictureWidth, std::int32_t viewWidth) {
  const std::int64_t travel = std::int64_t{pictureWidth} - viewWidth;
  if (travel <= 0) return {0, 1};
  const std::int64_t ticks = std::max<std::int64_t>(0, msIntoPeriod) /
                             std::max<std::uint32_t>(1, tickInterval);
  const std::int64_t phase = ticks % (2 * travel);
  if (phase < travel) return {static_cast<std::int32_t>(phase), 1};
  return {static_cast<std::int32_t>(2 * travel - phase), -1};
}

TPanPosition SharedWrappedPanPosition(std::int64_t msIntoPeriod, std::uint32_t tickInterval,
                                      std::int32_t pictureWidth, std::int32_t viewWidth) {
  if (pictureWidth <= viewWidth) return {0, 1};
  const std::int64_t ticks = std::max<std::int64_t>(0, msIntoPeriod) /
                             std::max<std::uint32_t>(1, tickInterval);
  return {static_cast<std::int32_t>(ticks % pictureWidth), 1};
}

std::int32_t SharedWrappedColumn(const TDesktopSlice& slice, std::int32_t position,
                                 std::int32_t pictureWidth) {
  if (pictureWidth <= 0) return 0;
  const std::int64_t column = (std::int64_t{position} + slice.Left) % pictureWidth;
  return static_cast<std::int32_t>(column < 0 ? column + pictureWidth : column);
}

TDesktopSlice SliceOfDesktop(const TRect& window, const TRect& desktop) {
  TDesktopSlice slice;
  const bool empty = window.Right <= window.Left || window.Bottom <= window.Top;
  const bool inside = window.Left >= desktop.Left && window.Top >= desktop.Top &&
                      window.Right <= desktop.Right && window.Bottom <= desktop.Bottom;
  const bool whole = window.Left == desktop.Left && window.Top == desktop.Top &&
                     window.Right == desktop.Right && window.Bottom == desktop.Bottom;
  if (empty || !inside || whole) return slice;
  slice.Spanned = true;
  slice.Left = window.Left - desktop.Left;
  slice.Top = window.Top - desktop.Top;
  slice.DesktopWidth = desktop.Right - desktop.Left;
  slice.DesktopHeight = desktop.Bottom - desktop.Top;
  return slice;
}

std::uint32_t MsToNextSharedStep(std::int64_t msIntoPeriod, std::uint32_t tickInterval) {
  const std::int64_t interval = std::max<std::uint32_t>(1, tickInterval);
  const std::int64_t into = msIntoPeriod - FloorDiv(msIntoPeriod, interval) * interval;
  return static_cast<std::uint32_t>(interval - into);
}

TColumnRange SharedColumnRange(const TDesktopSlice& slice, std::int32_t pictureWidth,
                               std::int32_t windowWidth) {
  const std::int64_t picture = std::max<std::int32_t>(0, pictureWidth);
  const std::int64_t travel = std::max<std::int64_t>(0, picture - slice.DesktopWidth);
  const std::int64_t first = std::min<std::int64_t>(std::max<std::int32_t>(0, slice.Left), picture);
  const std::int64_t last =
      std::clamp<std::int64_t>(first + travel + std::max<std::int32_t>(0, windowWidth), first, picture);
  return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
}

}  // namespace qv

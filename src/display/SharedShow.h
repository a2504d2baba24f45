// The show that several copies of the program run together, one per monitor
// under a screen-saver host. Every copy derives the photo, its change time
// and the pan position from what all of them read alike (the wall clock, the
// photo list and the settings), so no copy leads, a copy that starts late
// joins the others in step, and one that dies stops nobody.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>
#include <limits>

#include "display/PanningMotion.h"
#include "platform/core/Classes.h"
#include "platform/core/Types.h"

namespace qv {

// Returned as the change time when the photo never changes.
constexpr std::int64_t NeverChanges = std::numeric_limits<std::int64_t>::max();

// The change period running at a moment of the wall clock. Periods are
// counted from the clock's epoch in steps of updateFrequency minutes; with a
// frequency of 0 or less there is one period (number 0) that never ends.
struct TSharedPeriod {
  std::int64_t Number = 0;
  std::int64_t StartMs = 0;           // wall-clock ms at which it began
  std::int64_t NextChangeMs = NeverChanges;  // wall-clock ms of the next change
};

TSharedPeriod SharedPeriodAt(std::int64_t nowMs, std::int32_t updateFrequency);

// The entries a shared show can take turns with: every non-empty entry whose
// file exists, each distinct name once (the first occurrence keeps its
// place), so that no two periods in a row show the same file. A list of one
// entry is kept as it is, tested or not, as the single-picture show does.
std::vector<String> SharedShowEntries(const TStringList& fileList,
                                      const std::function<bool(const String&)>& fileExists);

// The position in the usable entries shown during a period, or -1 when there
// are none. In list order the entries follow each other period after period.
// In random order each run of `count` periods shows every entry once, in an
// order shuffled from the run's number, and the first entry of a run is never
// the last of the run before it; so no period repeats the photo before it.
int SharedPictureIndex(std::int64_t period, int count, bool displayInSequence);

// The pan over a picture pictureWidth wide seen through a window viewWidth
// wide (the whole desktop), msIntoPeriod after the photo's period began:
// one pixel per tickInterval ms, turning back at either end as the single
// show does (positions 0, 1, ... P - W, P - W - 1, ... 1, 0, 1, ...). Step is
// the direction of the next frame. A picture no wider than the view stands at
// column 0.
TPanPosition SharedPanPosition(std::int64_t msIntoPeriod, std::uint32_t tickInterval,
                               std::int32_t pictureWidth, std::int32_t viewWidth);

// The same for a picture whose last column joins its first: one pixel per
// tickInterval ms to the right, round and round (positions 0, 1, ... P - 1,
// 0, 1, ...), never turning back. A picture no wider than the view stands at
// column 0.
TPanPosition SharedWrappedPanPosition(std::int64_t msIntoPeriod, std::uint32_t tickInterval,
                                      std::int32_t pictureWidth, std::int32_t viewWidth);

// Where one copy's window lies in the desktop-wide show. Spanned is true
// only for a window wholly inside the desktop that does not cover all of it
// (one monitor of several); such a copy fits the picture to the desktop's
// height and shows, of the desktop-wide frame, the part from (Left, Top) on,
// both counted from the desktop's top-left corner. Any other window shows the
// show as its own, as a single copy does.
struct TDesktopSlice {
  bool Spanned = false;
  std::int32_t Left = 0, Top = 0;
  std::int32_t DesktopWidth = 0, DesktopHeight = 0;
};

TDesktopSlice SliceOfDesktop(const TRect& window, const TRect& desktop);

// Milliseconds from msIntoPeriod to the next pan step (1 to tickInterval):
// copies that wake on these moments step together, so the seams between
// their monitors never show two positions at once for longer than the
// display's own latency.
std::uint32_t MsToNextSharedStep(std::int64_t msIntoPeriod, std::uint32_t tickInterval);

// The columns [First, Last) of the desktop-wide picture, pictureWidth wide,
// that the slice's window, windowWidth wide, can ever show while the pan
// runs over the whole desktop; a copy keeps only these. Empty (First ==
// Last) when the picture ends left of the window.
struct TColumnRange {
  std::int32_t First = 0, Last = 0;
};
TColumnRange SharedColumnRange(const TDesktopSlice& slice, std::int32_t pictureWidth,
                               std::int32_t windowWidth);

// Where a copy's window starts in a picture that goes round, pictureWidth
// wide, with the pan at `position`: the slice's left edge further on,
// taken round the join (0 to pictureWidth - 1).
std::int32_t SharedWrappedColumn(const TDesktopSlice& slice, std::int32_t position,
                                 std::int32_t pictureWidth);

}  // namespace qv

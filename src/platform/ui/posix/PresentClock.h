// Private to this folder: the display's own refresh clock for one window,
// through the X Present extension. The server reports each refresh it
// showed a frame at (its count, MSC, and its time, UST, on the monotonic
// clock); from these the clock predicts the refreshes to come, and a frame
// given a refresh's count goes on the screen exactly then: the server
// copies it at that refresh, which real servers take from the monitor's
// vertical blank, so several programs' frames for one refresh land
// together and none tears.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <optional>

namespace qv::ui {

struct Refresh {
  std::uint64_t Msc = 0;
  std::int64_t Ust = 0;  // microseconds on the monotonic clock
};

class PresentClock {
 public:
  PresentClock() = default;
  ~PresentClock();
  PresentClock(const PresentClock&) = delete;
  PresentClock& operator=(const PresentClock&) = delete;

  // True when frames for `window` can be timed by the server: it has the
  // extension (and QV_NO_PRESENT is not 1), and the window's refreshes are
  // followed. A new window starts following it again.
  bool Follow(Display* display, Window window);
  // True once a refresh of the window has been reported, so that the next
  // ones can be predicted.
  bool Known() const { return FLastUst != 0; }
  // The first refresh at or after the moment `earliestUs` that no frame was
  // given yet.
  Refresh NextRefresh(std::int64_t earliestUs) const;
  // A frame was given refresh `msc`.
  void Given(std::uint64_t msc) { FGivenMsc = msc; }
  // True while a frame given to a refresh has not been reported shown.
  bool Outstanding() const { return FGivenMsc > FLastMsc; }
  // Waits, briefly, until the frames given to refreshes are shown: a
  // program that ends must not draw afterwards (over what its host draws
  // once it has gone, into the root window say). At most 100 ms; what is
  // read meanwhile besides the clock's reports is dropped, as the view
  // that calls this is going.
  void Settle();
  // Asks the server for the refresh count and time again when no report
  // came for several refreshes (a slow pan sends few frames; a monitor that
  // sleeps or wakes may change its clock), so the predictions stay fresh.
  void KeepFresh(std::int64_t nowUs);

  // The server's report of a refresh (its time on the monotonic clock, in
  // microseconds, and its count), from a frame or an asked notification.
  void Reported(std::uint64_t ust, std::uint64_t msc);

  // The extension's major opcode on the display, 0 = none.
  static int Opcode(Display* display);

 private:
  void Release();

  Display* FDisplay = nullptr;
  Window FWindow = 0;
  XID FEventId = 0;
  std::int64_t FLastUst = 0;  // the latest refresh reported
  std::uint64_t FLastMsc = 0;
  std::int64_t FPeriod = 0;   // microseconds per refresh, measured or from RandR
  std::uint64_t FGivenMsc = 0;
  // Whether every report so far fits a count from the clock's start, and
  // the period it fits.
  bool FCountedFromZero = false;
  std::uint64_t FZeroPeriod = 0;
  std::uint64_t FReports = 0;
  bool FAsked = false;  // a report was asked for and has not come
};

// Pixmaps given to the server for a refresh to come: busy until its idle
// event says the server is done with them.
void MarkPixmapBusy(Pixmap pixmap);
bool PixmapBusy(Pixmap pixmap);
void ForgetPixmap(Pixmap pixmap);

}  // namespace qv::ui

#include "platform/ui/posix/PresentClock.h"

#include <X11/extensions/Xpresent.h>
#include <poll.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/core/System.h"
#include "platform/core/TestSwitches.h"
#include "platform/ui/posix/FltkInternals.h"
#include "platform/ui/posix/RefreshRate.h"

namespace qv::ui {

namespace {

std::map<Window, PresentClock*> gClocks;
std::set<Pixmap> gBusyPixmaps;

}  // namespace

// Present's events reach FLTK's loop as generic events, which FLTK passes
// over: they are read here first.
struct PresentEvents {
  static int Handle(void* raw, void*) {
    auto* event = static_cast<XEvent*>(raw);
    if (event->type != GenericEvent || !fl_display) return 0;
    XGenericEventCookie* cookie = &event->xcookie;
    if (cookie->extension != PresentClock::Opcode(fl_display)) return 0;
    if (!XGetEventData(fl_display, cookie)) return 0;
    if (cookie->evtype == PresentCompleteNotify) {
      const auto* complete = static_cast<XPresentCompleteNotifyEvent*>(cookie->data);
      const auto clock = gClocks.find(complete->window);
      if (clock != gClocks.end()) clock->second->Reported(complete->ust, complete->msc);
    } else if (cookie->evtype == PresentIdleNotify) {
      gBusyPixmaps.erase(static_cast<XPresentIdleNotifyEvent*>(cookie->data)->pixmap);
    }
    XFreeEventData(fl_display, cookie);
    return 1;
  }
};

int PresentClock::Opcode(Display* display) {
  static Display* asked = nullptr;
  static int opcode = 0;
  if (asked != display) {
    asked = display;
    opcode = 0;
    const char* off = TestSwitch(TTestSwitch::NoPresent);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!(off && std::strcmp(off, "1") == 0) &&
        XPresentQueryExtension(display, &opcode, &event, &error) &&
        XPresentQueryVersion(display, &major, &minor)) {
      static const bool handlerAdded = (Fl::add_system_handler(PresentEvents::Handle, nullptr), true);
      (void)handlerAdded;
    } else {
      opcode = 0;
    }
  }
  return opcode;
}

PresentClock::~PresentClock() { Release(); }

void PresentClock::Release() {
  if (!FDisplay) return;
  gClocks.erase(FWindow);
  // The window may have gone with its host: a failed request is harmless.
  if (FEventId) Trapped([&] {
      XPresentFreeInput(FDisplay, FWindow, FEventId);
      return true;
    });
  FDisplay = nullptr;
  FWindow = 0;
  FEventId = 0;
  FLastUst = 0;
  FLastMsc = 0;
  FGivenMsc = 0;
  FReports = 0;
  FCountedFromZero = false;
  FAsked = false;
}

bool PresentClock::Follow(Display* display, Window window) {
  if (FDisplay == display && FWindow == window) return FEventId != 0;
  Release();
  FDisplay = display;
  FWindow = window;
  if (Opcode(display) == 0 || gClocks.count(window)) return false;
  // Frames are drawn in pixmaps of the program's own depth, which a host's
  // window of another depth cannot take.
  XWindowAttributes attributes{};
  if (!Trapped([&] { return XGetWindowAttributes(display, window, &attributes) != 0; }) ||
      attributes.depth != fl_visual->depth)
    return false;
  FPeriod = static_cast<std::int64_t>(1e6 / RefreshRate(display));
  Trapped([&] {
    FEventId = XPresentSelectInput(display, window,
                                   PresentCompleteNotifyMask | PresentIdleNotifyMask);
    // The refresh count and time now, as the first point of the clock.
    XPresentNotifyMSC(display, window, 0, 0, 0, 0);
    XSync(display, False);
    return true;
  });
  if (FEventId) gClocks[window] = this;
  return FEventId != 0;
}

void PresentClock::Reported(std::uint64_t ust, std::uint64_t msc) {
  auto time = static_cast<std::int64_t>(ust);
  // A server without a vertical blank to follow (a virtual framebuffer, a
  // remote desktop) counts its refreshes from the start of its clock in
  // whole microseconds: refresh n is due at exactly n periods, and it
  // reports the moment its timer happened to run, a few milliseconds either
  // way. While every report fits that count, the refresh's true moment is
  // taken instead, so that frames are evenly timed and every program on the
  // display reckons the same moment for the same refresh.
  if (msc > 0) {
    const std::uint64_t period = (ust + msc / 2) / msc;
    FCountedFromZero = period >= 1000 && period <= 100000 &&
                       (ust + period / 2) / period == msc &&
                       (FReports == 0 || FCountedFromZero) && (FReports == 0 || period == FZeroPeriod);
    if (FCountedFromZero) {
      FZeroPeriod = period;
      FPeriod = static_cast<std::int64_t>(period);
      time = static_cast<std::int64_t>(msc * period);
    }
  } else {
    FCountedFromZero = false;
  }
  ++FReports;
  FAsked = false;
  // Two reports some refreshes apart measure the period; a report of the
  // same or an older refresh says nothing new.
  if (!FCountedFromZero && FLastUst != 0 && msc > FLastMsc && msc - FLastMsc < 1000) {
    const std::int64_t period = (time - FLastUst) / static_cast<std::int64_t>(msc - FLastMsc);
    if (period > 1000 && period < 100000) FPeriod = period;
  }
  if (FLastUst == 0 || msc >= FLastMsc) {
    FLastUst = time;
    FLastMsc = msc;
  }
}

void PresentClock::Settle() {
  if (!FDisplay || !FEventId || !Outstanding()) return;
  const std::int64_t period = std::max<std::int64_t>(1000, FPeriod);
  const std::int64_t last = FLastUst + static_cast<std::int64_t>(FGivenMsc - FLastMsc) * period;
  const std::int64_t until = std::min(TickCountMicroseconds() + 100000, last + 20000);
  XFlush(FDisplay);
  while (Outstanding() && TickCountMicroseconds() < until) {
    XEvent event;
    while (XCheckTypedEvent(FDisplay, GenericEvent, &event)) PresentEvents::Handle(&event, nullptr);
    if (!Outstanding()) break;
    pollfd connection{ConnectionNumber(FDisplay), POLLIN, 0};
    poll(&connection, 1, 2);
  }
}

void PresentClock::KeepFresh(std::int64_t nowUs) {
  if (!FEventId || FAsked || nowUs - FLastUst < 8 * std::max<std::int64_t>(1000, FPeriod)) return;
  FAsked = true;
  Trapped([&] {
    XPresentNotifyMSC(FDisplay, FWindow, 0, 0, 0, 0);
    XFlush(FDisplay);
    return true;
  });
}

Refresh PresentClock::NextRefresh(std::int64_t earliestUs) const {
  const std::int64_t period = std::max<std::int64_t>(1000, FPeriod);
  std::int64_t ahead = 1;
  if (earliestUs > FLastUst) ahead = std::max<std::int64_t>(1, (earliestUs - FLastUst + period - 1) / period);
  std::uint64_t msc = FLastMsc + static_cast<std::uint64_t>(ahead);
  // Never a refresh that has a frame already.
  if (msc <= FGivenMsc) msc = FGivenMsc + 1;
  return {msc, FLastUst + static_cast<std::int64_t>(msc - FLastMsc) * period};
}

void MarkPixmapBusy(Pixmap pixmap) { gBusyPixmaps.insert(pixmap); }
bool PixmapBusy(Pixmap pixmap) { return gBusyPixmaps.count(pixmap) != 0; }
void ForgetPixmap(Pixmap pixmap) { gBusyPixmaps.erase(pixmap); }

}  // namespace qv::ui

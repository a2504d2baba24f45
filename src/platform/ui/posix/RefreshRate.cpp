/*
 * Works out how often the monitors refresh from RandR's mode timings. Each active CRTC's mode is
 * looked up among the screen's modes, its rate is taken as pixel clock over pixels per frame, and
 * the highest rate is kept; a missing extension, old version or implausible result gives the
 * default instead.
 */
#include "platform/ui/posix/RefreshRate.h"

#include <X11/extensions/Xrandr.h>

namespace qv::ui {

namespace {

constexpr double kDefaultRate = 60;

// Pixels per frame are hTotal times the lines: double scan draws each line twice, and interlace
// shows half the lines per field. Example: 148500000 / (2200 × 1125) = 60. Zero timings give 0,
// which never beats best.
double RateOf(const XRRModeInfo& mode) {
  double lines = mode.vTotal;
  if (mode.modeFlags & RR_DoubleScan) lines *= 2;
  if (mode.modeFlags & RR_Interlace) lines /= 2;
  if (mode.hTotal == 0 || lines <= 0) return 0;
  return static_cast<double>(mode.dotClock) / (static_cast<double>(mode.hTotal) * lines);
}

}  // namespace

double RefreshRate(Display* display) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
      !XRRQueryVersion(display, &major, &minor) || (major == 1 && minor < 2))
    return kDefaultRate;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (!resources) return kDefaultRate;
  double best = 0;
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (!crtc) continue;
    // A CRTC whose mode is None is off and adds nothing, so a screen with every CRTC off ends at
    // best 0 and takes the default.
    for (int m = 0; crtc->mode != None && m < resources->nmode; ++m)
      if (resources->modes[m].id == crtc->mode && RateOf(resources->modes[m]) > best)
        best = RateOf(resources->modes[m]);
    XRRFreeCrtcInfo(crtc);
  }
  XRRFreeScreenResources(resources);
  // Timings that give nothing sensible count as unknown.
  return best >= 10 && best <= 1000 ? best : kDefaultRate;
}

}  // namespace qv::ui

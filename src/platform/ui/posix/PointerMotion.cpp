// The pointer's motions as the server reports them, each one, for the
// forms' mouse events.
#include "platform/ui/posix/FltkInternals.h"

namespace qv::ui {

namespace {

std::vector<PointerMotion> gMotions;
constexpr size_t kMaxMotions = 1024;

// Sees every X event before FLTK does. FLTK merges the pointer motions it
// reads in one go into one move and also reports moves when the focus
// changes; the server's own motion events are kept here, each one.
int RecordPointerMotion(void* event, void*) {
  const auto* xevent = static_cast<XEvent*>(event);
  if (xevent->type == MotionNotify) {
    if (gMotions.size() >= kMaxMotions) gMotions.erase(gMotions.begin());
    gMotions.push_back({xevent->xmotion.window, xevent->xmotion.x, xevent->xmotion.y});
  }
  return 0;  // FLTK handles it as usual
}

}  // namespace

void WatchPointerMotions() { Fl::add_system_handler(RecordPointerMotion, nullptr); }

void QueuePointerMotion(Window window, int x, int y) {
  if (gMotions.size() >= kMaxMotions) gMotions.erase(gMotions.begin());
  gMotions.push_back({window, x, y});
}

std::vector<PointerMotion> TakePointerMotions(Window window) {
  std::vector<PointerMotion> taken;
  std::vector<PointerMotion> others;
  for (const auto& motion : gMotions) (motion.Target == window ? taken : others).push_back(motion);
  gMotions = std::move(others);
  return taken;
}

}  // namespace qv::ui

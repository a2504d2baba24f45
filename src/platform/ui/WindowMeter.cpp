// Measuring for a window, the same on every system: the window's outer
// width, and text in its font while the window is there.
#include <memory>
#include <optional>
#include <utility>

#include "platform/ui/ForeignWindow.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/private/FormParts.h"

namespace qv::ui {

namespace {

class WindowMeter : public TWindowTextMeter {
 public:
  WindowMeter(HWND window, TextMeasure measure) : FWindow(window), FMeasure(std::move(measure)) {}
  int OuterWidth() override {
    TRect rect;
    return GetWindowRect(FWindow, rect) ? rect.Right - rect.Left : 0;
  }
  std::optional<int> TextExtent(const String& text) override {
    if (!IsWindow(FWindow)) return std::nullopt;
    return FMeasure(text);
  }

 private:
  HWND FWindow;
  TextMeasure FMeasure;
};

}  // namespace

std::unique_ptr<TWindowTextMeter> MakeWindowMeter(HWND window, TextMeasure measure) {
  return std::make_unique<WindowMeter>(window, std::move(measure));
}

}  // namespace qv::ui

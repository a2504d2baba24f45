// Private to the forms layer: the one definition of TControl::Impl, the
// shared state (ControlState.h) with the system's part under it.
#pragma once
#include <memory>

#include "platform/ui/private/ControlState.h"

#if defined(_WIN32)
#include "platform/ui/win32/Win32Internals.h"
#else
#include "platform/ui/posix/FltkInternals.h"
#endif

namespace qv {

struct TControl::Impl : ui::NativeControl {
  using NativeControl::NativeControl;
};

namespace ui {

// A control's Impl as the kind its control made.
template <typename Kind>
Kind& ImplAs(const std::unique_ptr<TControl::Impl>& impl) {
  return static_cast<Kind&>(*impl);
}

}  // namespace ui

}  // namespace qv

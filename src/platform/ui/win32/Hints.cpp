// Hints as the system's tooltips: one tooltip window per form, a tool per
// control whose hint is shown, following the pointer over its window.
#include "platform/ui/win32/DialogControls.h"

namespace qv::ui {

namespace {

// A window property on the form holds that form's tooltip handle, so each form makes at most one
// tooltip window.
constexpr const char* kTooltipProperty = "QvTooltip";
constexpr int kHintWidth = 300;  // longer hints wrap

::HWND FormTooltip(TForm* form) {
  ::HWND formWindow = FormWindow(form);
  if (!formWindow) return nullptr;
  auto tooltip = static_cast<::HWND>(GetPropA(formWindow, kTooltipProperty));
  // A stored handle that no longer names a window is replaced by a new tooltip.
  if (tooltip && IsWindow(tooltip)) return tooltip;
  tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                            WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, formWindow, nullptr, ModuleInstance(),
                            nullptr);
  if (!tooltip) return nullptr;
  // The maximum width turns on line wrapping for long hints.
  SendMessageA(tooltip, TTM_SETMAXTIPWIDTH, 0, kHintWidth);
  SetPropA(formWindow, kTooltipProperty, tooltip);
  return tooltip;
}

}  // namespace

void UpdateTooltip(TControl::Impl& impl) {
  // A form has no tool of its own, and a control without a window is left alone.
  if (!impl.Window || impl.Form == impl.Owner) return;
  const bool shown = impl.ShowHint && !impl.Hint.empty();
  ::HWND tooltip = shown ? FormTooltip(impl.Form) : nullptr;
  ::HWND formWindow = FormWindow(impl.Form);
  // Hiding a hint deletes its tool from the form's tooltip, if there is one, and never creates a
  // tooltip.
  if (!shown) {
    auto existing = formWindow ? static_cast<::HWND>(GetPropA(formWindow, kTooltipProperty)) : nullptr;
    if (!existing) return;
    TTTOOLINFOA tool{};
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.hwnd = formWindow;
    tool.uId = reinterpret_cast<UINT_PTR>(impl.Window);
    SendMessageA(existing, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    return;
  }
  if (!tooltip) return;
  String text = impl.Hint;
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  // TTF_IDISHWND makes the control's window the tool, covering all of it. TTF_SUBCLASS lets the
  // tooltip watch that window's mouse messages itself.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = formWindow;
  tool.uId = reinterpret_cast<UINT_PTR>(impl.Window);
  tool.lpszText = text.data();
  // A tool already there only changes its text.
  TTTOOLINFOA probe = tool;
  // A null text keeps TTM_GETTOOLINFOA from writing text, so the probe only tests whether the tool
  // exists.
  probe.lpszText = nullptr;
  if (SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&probe)))
    SendMessageA(tooltip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  else
    SendMessageA(tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// The text a control's tooltip shows now, empty when it has none (for tests).
String TooltipText(TControl::Impl& impl) {
  ::HWND formWindow = FormWindow(impl.Form);
  if (!formWindow || !impl.Window) return String();
  auto tooltip = static_cast<::HWND>(GetPropA(formWindow, kTooltipProperty));
  if (!tooltip) return String();
  // Longer texts are cut to what fits in this buffer.
  char text[1024] = {};
  TTTOOLINFOA tool{};
  tool.cbSize = TTTOOLINFOA_V2_SIZE;
  tool.hwnd = formWindow;
  tool.uId = reinterpret_cast<UINT_PTR>(impl.Window);
  if (!SendMessageA(tooltip, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(&tool))) return String();
  tool.lpszText = text;
  SendMessageA(tooltip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
  return text;
}

}  // namespace qv::ui

namespace qv::ui {

// The ControlState is taken to be a TControl::Impl, which UpdateTooltip needs.
void HintChanged(ControlState& control) { UpdateTooltip(static_cast<TControl::Impl&>(control)); }

}  // namespace qv::ui

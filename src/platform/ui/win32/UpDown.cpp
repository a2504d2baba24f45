// The up-down arrows on the system's up-down control. The control's own
// position is never used: each press asks the program (Press) and the
// control is told to keep its position.
#include "platform/ui/win32/DialogControls.h"

namespace qv {

namespace {

constexpr int kRange = 1 << 20;

struct UpDownImpl : TControl::Impl {
  UpDownImpl(TUpDown* owner, TForm* form, ::HWND parent) : TControl::Impl(owner, form) {
    Width = 16;
    Height = 21;
    // No buddy and no arrow keys: the edit it sits in takes those keys.
    ui::CreateControlWindow(*this, UPDOWN_CLASSA, 0, 0, parent);
    SendMessageA(Window, UDM_SETRANGE32, static_cast<WPARAM>(-kRange), kRange);
    SendMessageA(Window, UDM_SETPOS32, 0, 0);
  }
  bool Passive() const override { return false; }

  bool Notify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    if (message == WM_NOTIFY) {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == UDN_DELTAPOS) {
        const auto* change = reinterpret_cast<const NMUPDOWN*>(lParam);
        TUpDownDirection direction =
            change->iDelta > 0 ? TUpDownDirection::updUp : TUpDownDirection::updDown;
        auto* upDown = static_cast<TUpDown*>(Owner);
        ui::Guard([upDown, direction] { upDown->Press(direction); });
        result = TRUE;  // the control keeps its own position
        return true;
      }
    }
    if (message == WM_VSCROLL || message == WM_HSCROLL) {
      result = 0;
      return true;
    }
    return TControl::Impl::Notify(message, wParam, lParam, result);
  }

  // The bounds are the form's coordinates also inside another control.
  void BoundsChanged() override {
    ::HWND parent = GetParent(Window);
    ::HWND form = ui::FormWindow(Form);
    POINT at{Left, Top};
    if (parent && form && parent != form) MapWindowPoints(form, parent, &at, 1);
    MoveWindow(Window, at.x, at.y, Width, Height, TRUE);
  }
};

}  // namespace

TUpDown::TUpDown(TForm* form, TControl* parent)
    : TControl(std::make_unique<UpDownImpl>(this, form,
                                            parent ? parent->Internals().Window : nullptr)) {
  ui::AttachControl(form, this);
}

TUpDown::~TUpDown() = default;

}  // namespace qv

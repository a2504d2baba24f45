// The buttons and the check box as every system has them: the caption is
// the program's, the system's button shows it and takes the clicks.
#include "platform/ui/private/ItemControls.h"

namespace qv {

namespace {

constexpr auto CaptionOf = ui::ImplAs<ui::CaptionImpl>;
constexpr auto CheckOf = ui::ImplAs<ui::CheckBoxImpl>;

}  // namespace

TButton::TButton(TForm* owner) : TButton(owner, false) {}
TButton::TButton(TForm* owner, bool ownerDraw) : TControl(ui::NewButton(this, owner, ownerDraw)) {
  ui::AttachControl(owner, this);
}
TButton::~TButton() = default;

String TButton::Caption() const { return CaptionOf(FImpl).Caption; }
void TButton::Caption(const String& text) {
  CaptionOf(FImpl).Caption = text;
  CaptionOf(FImpl).CaptionChanged();
}

TOwnerDrawButton::TOwnerDrawButton(TForm* owner) : TButton(owner, true) {}
TOwnerDrawButton::~TOwnerDrawButton() = default;

TCheckBox::TCheckBox(TForm* owner) : TControl(ui::NewCheckBox(this, owner)) {
  ui::AttachControl(owner, this);
}
TCheckBox::~TCheckBox() = default;

bool TCheckBox::Checked() const { return CheckOf(FImpl).Checked(); }
void TCheckBox::Checked(bool checked) {
  if (checked == Checked()) return;
  CheckOf(FImpl).Check(checked);
  Click();
}
String TCheckBox::Caption() const { return CheckOf(FImpl).Caption; }
void TCheckBox::Caption(const String& text) {
  CheckOf(FImpl).Caption = text;
  CheckOf(FImpl).CaptionChanged();
}

}  // namespace qv

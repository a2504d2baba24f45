// The read-only memo as every system has it; the text is the system's
// widget's (posix/Pages.cpp, win32/Pages.cpp).
#include "platform/ui/private/ItemControls.h"

namespace qv {

namespace {

constexpr auto MemoOf = ui::ImplAs<ui::MemoImpl>;

}  // namespace

TMemo::TMemo(TForm* owner) : TControl(ui::NewMemo(this, owner)) { ui::AttachControl(owner, this); }
TMemo::~TMemo() = default;

void TMemo::Lines(const std::vector<String>& lines) {
  const String lineBreak = MemoOf(FImpl).LineBreak();
  String text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? lineBreak : String()) + lines[i];
  MemoOf(FImpl).SetText(text);
}

String TMemo::Text() const { return MemoOf(FImpl).Text(); }

}  // namespace qv

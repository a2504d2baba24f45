// TLinkLabel: a label that looks and acts like a web link (blue,
// underlined, a hand pointer) and opens its Link when clicked.
#pragma once
#include "platform/ui/Controls.h"

namespace qv {

class TLinkLabel : public TLabel {
 public:
  explicit TLinkLabel(TForm* owner);
  String Link() const { return FLink; }
  // Also the label's tooltip.
  void Link(const String& link);
  // Opens Link (when set and the label's form has a window) with the
  // hourglass shown meanwhile, then runs OnClick.
  void Click() override;

 private:
  String FLink;
};

}  // namespace qv

/*
 * Shows the label as a blue, underlined, non-bold link with a hand pointer and its Link as the
 * tooltip; Click opens Link under an hourglass and restores the default cursor even when opening
 * throws.
 */
#include "controls/LinkLabel.h"

#include "platform/core/ShellApi.h"
#include "platform/ui/Graphics.h"

namespace qv {

TLinkLabel::TLinkLabel(TForm* owner) : TLabel(owner) {
  Cursor = TCursor::crHandPoint;
  TFont font = Font();
  font.Color = clBlue;
  font.Bold = false;
  font.Underline = true;
  Font(font);
  ShowHint(true);
}

void TLinkLabel::Link(const String& link) {
  Hint(link);
  FLink = link;
}

void TLinkLabel::Click() {
  Screen->Cursor(TCursor::crHourGlass);
  try {
    TForm* parent = ParentForm();
    if (!FLink.empty() && parent && parent->Handle() != 0)
      ShellExecute(parent->Handle(), "open", FLink, "", "", SW_SHOWMAXIMIZED);
  } catch (...) {
    Screen->Cursor(TCursor::crDefault);
    throw;
  }
  Screen->Cursor(TCursor::crDefault);
  // OnClick runs only after the link opened without an error.
  TLabel::Click();
}

}  // namespace qv

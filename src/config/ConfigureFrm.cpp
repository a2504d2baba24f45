#include "config/ConfigureFrm.h"

namespace qv {

namespace {

constexpr TColor clBtnFace = 0x00F0F0F0;

}  // namespace

TConfigureForm::TConfigureForm()
    : Label1(std::make_unique<TLabel>(this)),
      btnOk(std::make_unique<TButton>(this)),
      btnCancel(std::make_unique<TButton>(this)) {
  BorderStyle(TFormBorderStyle::bsDialog);
  Color(clBtnFace);
  SetBounds(0, 0, 360, 150);
  Label1->SetBounds(12, 12, 336, 80);
  Label1->Font(TFont{"Tahoma", 13, false, clBlack});
  Label1->Caption(
      "Vorlune Screen Saver\r\n\r\nThe settings of the show cannot be changed here yet.");
  btnOk->SetBounds(184, 110, 80, 28);
  btnOk->Caption("OK");
  btnOk->Default = true;
  btnCancel->SetBounds(270, 110, 80, 28);
  btnCancel->Caption("Cancel");
  btnCancel->Cancel = true;
  OnCreate = [this](TObject* s) { FormCreate(s); };
  btnOk->OnClick = [this](TObject* s) { btnOkClick(s); };
  btnCancel->OnClick = [this](TObject* s) { btnCancelClick(s); };
}

TConfigureForm::~TConfigureForm() = default;

void TConfigureForm::FormCreate(TObject*) {
  // The caption is built from the application title.
  Caption = "Configure " + (Application ? Application->Title : String());
  // Centred on the desktop.
  TRect desktop = VirtualScreenRect();
  SetBounds(desktop.Left + (desktop.Right - desktop.Left - Width()) / 2,
            desktop.Top + (desktop.Bottom - desktop.Top - Height()) / 2, Width(), Height());
}

void TConfigureForm::btnOkClick(TObject*) { Close(); }

void TConfigureForm::btnCancelClick(TObject*) { Close(); }

}  // namespace qv

#include "display/MainFrm.h"

namespace qv {

TMainForm::TMainForm()
    : tmrDraw(std::make_unique<TTimer>(this)),
      ImageEnView1(std::make_unique<TImageEnView>(this)),
      ImageEnIO1(std::make_unique<TImageEnIO>()),
      ImageEnProc1(std::make_unique<TImageEnProc>()),
      Label1(std::make_unique<TLabel>(this)) {
  Caption = "MainForm";
  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnKeyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
  OnClick = [this](TObject* s) { ScreenClick(s); };
  tmrDraw->OnTimer = [this](TObject* s) { tmrDrawTimer(s); };
  ImageEnProc1->OnProgress = [this](TObject* s, int per) { ImageEnProc1Progress(s, per); };
}

TMainForm::~TMainForm() = default;

// Skeleton: the handlers below are filled in by the show's work in progress.
void TMainForm::FormCreate(TObject*) { FPicture = std::make_unique<TIEBitmap>(); }
void TMainForm::FormDestroy(TObject*) { FPicture.reset(); }
void TMainForm::FormShow(TObject*) {}
void TMainForm::FormCloseQuery(TObject*, bool&) {}
void TMainForm::FormKeyDown(TObject*, std::uint16_t&, TShiftState) {}
void TMainForm::FormMouseMove(TObject*, TShiftState, int, int) {}
void TMainForm::ScreenClick(TObject*) { RequestClose(); }
void TMainForm::tmrDrawTimer(TObject*) {}
void TMainForm::ImageEnProc1Progress(TObject*, int) {}
void TMainForm::RequestClose() { Close(); }
String TMainForm::ChooseNextPicture() { return String(); }

}  // namespace qv

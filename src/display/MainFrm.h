// The display window: the full-desktop show of the user's panoramic photos.
#pragma once
#include <cstdint>
#include <memory>

#include "platform/picture/IEBitmap.h"
#include "platform/picture/ImageEnIO.h"
#include "platform/picture/ImageEnProc.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"

namespace qv {

class TMainForm : public TForm {
 public:
  TMainForm();
  ~TMainForm() override;

  // Components, in declaration order; owned by the form.
  std::unique_ptr<TTimer> tmrDraw;  // Tag 0 = a new picture is due
  std::unique_ptr<TImageEnView> ImageEnView1;
  std::unique_ptr<TImageEnIO> ImageEnIO1;
  std::unique_ptr<TImageEnProc> ImageEnProc1;
  std::unique_ptr<TLabel> Label1;

  void FormCreate(TObject* sender);
  void FormDestroy(TObject* sender);
  void FormShow(TObject* sender);
  void FormCloseQuery(TObject* sender, bool& canClose);
  void FormKeyDown(TObject* sender, std::uint16_t& key, TShiftState shift);
  void FormMouseMove(TObject* sender, TShiftState shift, int x, int y);
  void ScreenClick(TObject* sender);
  void tmrDrawTimer(TObject* sender);
  void ImageEnProc1Progress(TObject* sender, int per);

 private:
  void RequestClose();
  String ChooseNextPicture();

  bool FGoNext = false;
  String FCurrentFile;
  std::uint32_t FStartTick = 0;  // GetTickCount at the end of the preparation; 0 = none
  std::int32_t FStep = 0;        // pixels per tick: +1, -1, or 0 before the first picture
  std::int32_t FScrollPos = 0;   // left edge of the visible window in FPicture
  std::unique_ptr<TIEBitmap> FPicture;
  bool FStarted = false;
  std::int32_t FLastMouseX = -1;  // client coordinates; -1 = none seen yet
  std::int32_t FLastMouseY = -1;
};

}  // namespace qv

// The display window: the full-desktop show of the user's panoramic photos.
// In show mode it covers every monitor, pans the prepared picture one pixel
// per tick and turns keys, clicks and pointer movement into commands or a
// close request; in preview mode it is never shown.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "display/PanByTime.h"
#include "display/PanningMotion.h"
#include "display/PanoramaFit.h"
#include "display/PicturePreparation.h"
#include "display/SharedShow.h"
#include "platform/picture/IEBitmap.h"
#include "platform/picture/ImageEnIO.h"
#include "platform/picture/ImageEnProc.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Graphics.h"

namespace qv {

class TSettings;

// Virtual-key codes of the show's commands.
constexpr std::uint16_t VK_C = 0x43;  // another picture
constexpr std::uint16_t VK_D = 0x44;  // reverse the direction
constexpr std::uint16_t VK_N = 0x4E;  // the list entry after the current picture
constexpr std::uint16_t VK_S = 0x53;  // toggle stretching and save the settings

// Texts of the information label.
extern const char* const MakerWebAddress;
String StartupCaption();
String ProgressCaption(int per);
String NoPhotosCaption();

class TMainForm : public TForm {
 public:
  TMainForm();
  ~TMainForm() override;

  // Components, in declaration order; owned by the form.
  std::unique_ptr<TTimer> tmrDraw;         // Tag 0 = a new picture is due
  std::unique_ptr<TImageList> ImageList1;  // the preview picture, 160 x 120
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
  // Paints the preview picture into the host's window while it is visible,
  // then asks the application to end.
  void PaintPreview();

  // Hosted mode: the show inside a host's window (ParentWindow), at that
  // window's size.
  void StartHosted();
  // Follows the host's window: its size, and its end, which ends the show.
  void WatchHost();
  void FitToHost(int width, int height);
  // The view and the label fill the client area, the view's bitmap its size.
  void FitControls(int width, int height);
  // The desktop under a show changed: the show covers the new one and fits
  // the current photo to its height again.
  void FormDesktopChange(TObject* sender);
  std::unique_ptr<TTimer> FHostWatch;
  // The next preparation fits the current picture again (the window's size
  // changed) instead of choosing another.
  bool FRefitCurrent = false;

  // One monitor's copy of a desktop-wide show (see SharedShow): the photo,
  // its change and the pan come from the wall clock, the picture is fitted
  // to the desktop's height and only the columns this window can show are
  // kept. FSlice.Spanned is false for any other show.
  TDesktopSlice FSlice;
  TRect FHostRect{};                 // the host's window in the desktop
  std::int64_t FPeriod = 0;          // the change period whose photo is shown
  std::int64_t FPeriodStartMs = 0;   // its start on the wall clock
  std::int32_t FSharedWidth = 0;     // width of the desktop-wide picture
  std::int32_t FCropLeft = 0;        // its column at FPicture's column 0
  // Where the host's window lies now; true when that changed the slice.
  bool PlaceInDesktop();

  // The tick's work after the change test, in show mode.
  void RunTick();
  // Starts the preparation of the next picture (choice, load, fit) on its
  // own thread; the current picture keeps moving meanwhile.
  void StartPreparation();
  TPreparationSteps PreparationSteps();
  // Follows the running preparation: its progress on the label, and its
  // end, which makes its picture the current one.
  void WatchPreparation();
  void FinishPreparation(TPreparationResult result);
  void ShowPreparedPicture(TPreparationResult& result);
  std::unique_ptr<TPicturePreparation> FPreparation;
  std::unique_ptr<TTimer> FPreparationWatch;
  int FShownProgress = -1;  // the last percentage the label was given
  // Under a host nobody can answer for a photo that cannot be read: it is
  // left out of the choice from then on and the next one is prepared at once.
  std::set<String> FFailedFiles;
  // Copies the window-sized piece of the picture the pan shows at the
  // moment of the view's next frame.
  void MovePicture();
  bool GoesRound() const;
  // The no-photos text on the label.
  void ShowNoPhotos();

  bool FGoNext = false;
  String FCurrentFile;
  std::uint32_t FStartTick = 0;  // GetTickCount at the end of the preparation; 0 = none
  std::int32_t FStep = 0;        // the pan's direction: +1, -1, or 0 before the first picture
  std::int32_t FScrollPos = 0;   // the column the last frame showed (see MovePicture)
  // Where the pan of the show alone started or last turned; frames take it
  // on from there by the time they are shown.
  TPanStart FPanStart;
  std::uint32_t FLastFrameTick = 0;  // the moment of the last frame, on the tick count
  std::unique_ptr<TIEBitmap> FPicture;
  TPanoramaFit FPanorama;  // of the current picture: whether it goes round
  // Shared with a running preparation, which reads its photo list.
  std::shared_ptr<TSettings> FSettings;
  bool FStarted = false;          // the first show has started the timer
  std::int32_t FLastMouseX = -1;  // client coordinates; -1 = none seen yet
  std::int32_t FLastMouseY = -1;

  // Files whose load failed and was reported in this show: a file that keeps
  // failing is reported once, not on every attempt. Other errors are
  // reported once per text.
  std::set<String> FReportedFailures;
  std::set<String> FReportedTexts;
  void ReportFailure(const String& file, const String& text);
  void QueueError(const String& text);
  // Errors are reported from a timer of their own, after the handler that
  // met them has ended, so the show goes on behind the box. One box at a
  // time: errors that arrive while it is open wait for it to close.
  std::unique_ptr<TTimer> FErrorReport;
  std::deque<String> FPendingErrors;
  bool FReporting = false;
  void ReportPendingErrors();
  // True while the close query runs: input that arrives meanwhile (the
  // password dialog runs its own loop) must not stack a second query.
  bool FClosing = false;
};

}  // namespace qv

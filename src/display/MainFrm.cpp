#include "display/MainFrm.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display/PictureChoice.h"
#include "display/PreviewPicture.h"
#include "display/ShowTiming.h"
#include "lib/QWindowsFuncs.h"
#include "platform/core/MessageBox.h"
#include "platform/core/System.h"
#include "platform/ui/ForeignWindow.h"
#include "saver/RunState.h"
#include "saver/ScreenSaverPassword.h"
#include "saver/Settings.h"
#include "saver/SingleInstance.h"

namespace qv {

const char* const MakerWebAddress = "www.quindle.example";

String StartupCaption() {
  return String("Vorlune Screen Saver\r\n\r\nfrom Quindle Software\r\n\r\n") + MakerWebAddress;
}

String ProgressCaption(int per) {
  return StartupCaption() + "\r\n\r\n\r\nPreparing - " + IntToStr(per) + "%";
}

String NoPhotosCaption() {
  return "Vorlune Screen Saver\r\n\r\nfrom Quindle Software\r\n\r\n"
         "ERROR: No Panoramic Photos to Display!";
}

namespace {

// The window's title: the name the hosts list the program under (string
// resource 1), by which window managers and tools find the show.
constexpr const char* WindowTitle = "Quindle Vorlune Screen Saver";
constexpr std::uint32_t FirstTickInterval = 5;  // ms from the first show to the first tick
constexpr std::uint32_t PreviewPeriod = 100;    // ms between two paintings of the preview
// How often a hosted show looks at the host's window: its size and whether it
// is still there (a host destroys it at the end, often before any signal).
constexpr std::uint32_t HostWatchInterval = 50;
// How often a running preparation is looked at: its progress and its end.
constexpr std::uint32_t PreparationWatchInterval = 10;
constexpr TColor LabelColor = 7061223;  // RGB (231, 190, 107)
constexpr int LabelFontHeight = 32;     // character height, pixels

// Runs a clean-up on every way out of a scope, errors included.
template <typename F>
class TScopeExit {
 public:
  explicit TScopeExit(F action) : FAction(std::move(action)) {}
  ~TScopeExit() { FAction(); }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  F FAction;
};

}  // namespace

namespace {

// The preview picture, compiled in as R G B bytes, as an image of the list.
void AddPreviewPicture(TImageList& list) {
  TBitmap picture(PreviewPictureWidth, PreviewPictureHeight);
  const unsigned char* pixel = PreviewPicturePixels;
  for (int y = 0; y < PreviewPictureHeight; ++y)
    for (int x = 0; x < PreviewPictureWidth; ++x, pixel += 3)
      picture.Pixel(x, y, RGB(pixel[0], pixel[1], pixel[2]));
  list.AddWithMask(
      picture,
      std::vector<bool>(static_cast<size_t>(PreviewPictureWidth) * PreviewPictureHeight, true));
}

// Image index of the list as a bitmap of the list's size.
void CopyImage(const TImageList& list, int index, TIEBitmap& bitmap) {
  const TBitmap image = list.Image(index);
  bitmap.Allocate(image.Width(), image.Height(), TIEPixelFormat::ie24RGB);
  for (int y = 0; y < image.Height(); ++y)
    std::memcpy(bitmap.ScanLine(y), image.Row(y), static_cast<size_t>(image.Width()) * 3);
}

}  // namespace

TMainForm::TMainForm() {
  tmrDraw = std::make_unique<TTimer>(this);
  ImageList1 = std::make_unique<TImageList>(PreviewPictureWidth, PreviewPictureHeight);
  AddPreviewPicture(*ImageList1);
  // The label first: the view, created after it, lies above it wherever both
  // are visible.
  Label1 = std::make_unique<TLabel>(this);
  ImageEnView1 = std::make_unique<TImageEnView>(this);
  ImageEnIO1 = std::make_unique<TImageEnIO>();
  ImageEnProc1 = std::make_unique<TImageEnProc>();

  Caption = WindowTitle;
  BorderStyle(TFormBorderStyle::bsNone);
  Color(clBlack);
  FormStyle(TFormStyle::fsStayOnTop);
  KeyPreview = false;

  tmrDraw->Enabled(false);
  tmrDraw->Interval(FirstTickInterval);
  tmrDraw->Tag = 0;

  ImageEnView1->Background = clBlack;
  ImageEnView1->Visible(false);

  Label1->Alignment = TAlignment::taCenter;
  Label1->Layout = TTextLayout::tlCenter;
  TFont font;
  font.Name = "Tahoma";
  font.Height = LabelFontHeight;
  font.Bold = true;
  font.Color = LabelColor;
  Label1->Font(font);
  Label1->Caption(StartupCaption());

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnDestroy = [this](TObject* s) { FormDestroy(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnCloseQuery = [this](TObject* s, bool& c) { FormCloseQuery(s, c); };
  OnDesktopChange = [this](TObject* s) { FormDesktopChange(s); };
  const TKeyEvent keyDown = [this](TObject* s, std::uint16_t& k, TShiftState sh) {
    FormKeyDown(s, k, sh);
  };
  OnKeyDown = keyDown;
  ImageEnView1->OnKeyDown = keyDown;
  // Pointer movement over the label and the view counts as over the form:
  // the show ends by the same 3-pixel rule whatever lies under the pointer.
  const TMouseMoveEvent mouseMove = [this](TObject* s, TShiftState sh, int x, int y) {
    FormMouseMove(s, sh, x, y);
  };
  OnMouseMove = mouseMove;
  Label1->OnMouseMove = mouseMove;
  ImageEnView1->OnMouseMove = mouseMove;
  const TNotifyEvent click = [this](TObject* s) { ScreenClick(s); };
  OnClick = click;
  Label1->OnClick = click;
  ImageEnView1->OnClick = click;
  // A frame the view held back for the display's next refresh shows the pan
  // as it stands at that refresh.
  ImageEnView1->OnFrameDue = [this](TObject*) {
    if (SaverMode != TSaverMode::smSaver || !FPicture || FStep == 0) return;
    try {
      MovePicture();
    } catch (const std::exception& error) {
      QueueError(error.what());
    }
  };
  tmrDraw->OnTimer = [this](TObject* s) { tmrDrawTimer(s); };
  FErrorReport = std::make_unique<TTimer>(this);
  FErrorReport->Interval(1);
  FErrorReport->OnTimer = [this](TObject*) { ReportPendingErrors(); };
  FPreparationWatch = std::make_unique<TTimer>(this);
  FPreparationWatch->Interval(PreparationWatchInterval);
  FPreparationWatch->OnTimer = [this](TObject*) { WatchPreparation(); };
  ImageEnProc1->OnProgress = [this](TObject* s, int per) { ImageEnProc1Progress(s, per); };
}

TMainForm::~TMainForm() {
  // The timers go first, so no tick can reach a half-destroyed form.
  FHostWatch.reset();
  FErrorReport.reset();
  FPreparationWatch.reset();
  tmrDraw.reset();
  // A preparation still running is told to stop and left to end alone.
  FPreparation.reset();
}

void TMainForm::FormCreate(TObject*) {
  FGoNext = false;
  FCurrentFile.clear();
  FStartTick = 0;
  FStarted = false;
  FLastMouseX = -1;
  FLastMouseY = -1;

  ImageEnView1->SetBounds(0, 0, ClientWidth(), ClientHeight());
  ImageEnView1->Repaint();
  FPicture = std::make_unique<TIEBitmap>();
  DoubleBuffered = false;

  const TRect desktop = VirtualScreenRect();
  SetBounds(desktop.Left, desktop.Top, desktop.Right - desktop.Left, desktop.Bottom - desktop.Top);
  // The view and the label fill the client area, also after the form took
  // the desktop's size.
  ImageEnView1->SetBounds(0, 0, ClientWidth(), ClientHeight());
  Label1->SetBounds(0, 0, ClientWidth(), ClientHeight());

  FSettings = std::make_shared<TSettings>();
  // A host's dialog may set some of the settings for this show (none are
  // set without a host).
  {
    if (HostSettings.Speed >= 0) FSettings->Speed = HostSettings.Speed;
    if (HostSettings.StretchMode >= 0) FSettings->StretchMode = HostSettings.StretchMode;
    if (HostSettings.UpdateFrequency >= 0)
      FSettings->UpdateFrequency = HostSettings.UpdateFrequency;
    if (HostSettings.DisplayInSequence >= 0)
      FSettings->DisplayInSequence = HostSettings.DisplayInSequence != 0;
    if (HostSettings.ShowQuindleInfo >= 0)
      FSettings->ShowQuindleInfo = HostSettings.ShowQuindleInfo != 0;
  }
  // A stay-on-top window over the whole desktop would hide the debugger.
  if (RunningUnderDebugger()) FormStyle(TFormStyle::fsNormal);
  Label1->Visible(FSettings->ShowQuindleInfo);

  if (HostedMode) {
    StartHosted();
    return;
  }
  if (SaverMode == TSaverMode::smSaver) return;

  // Preview mode: the form is never shown; the host's window is painted.
  if (ParentWindow == 0 || !IsWindow(ParentWindow)) {
    Application->Terminate();
    Application->ShowMainForm = false;
    return;
  }
  Application->ShowMainForm = false;
  while (!IsWindowVisible(ParentWindow)) {
    // A host window destroyed before it ever showed would keep this wait
    // going for ever; the process then ends without painting.
    if (!IsWindow(ParentWindow)) {
      Application->Terminate();
      return;
    }
    Application->ProcessMessages();
    // A short pause keeps the wait from spinning a processor core.
    Sleep(10);
  }
  PaintPreview();
}

void TMainForm::FormDestroy(TObject*) {
  tmrDraw->Enabled(false);
  FPreparationWatch->Enabled(false);
  FPreparation.reset();
  FPicture.reset();
  FSettings.reset();
}

void TMainForm::FormShow(TObject*) {
  ImageEnIO1->AttachedIEBitmap(FPicture.get());
  ImageEnProc1->AttachedIEBitmap(FPicture.get());

  TIEBitmap& frame = ImageEnView1->IEBitmap();
  frame.Allocate(ClientWidth(), ClientHeight(), TIEPixelFormat::ie24RGB);
  frame.Fill(clBlack);
  ImageEnView1->Update();

  if (!FStarted) {
    FStarted = true;
    // The window paints itself before the show starts.
    Application->ProcessMessages();
    tmrDraw->Interval(FirstTickInterval);
    tmrDraw->Enabled(true);
  }
}

void TMainForm::FormCloseQuery(TObject*, bool& canClose) {
  if (SaverMode != TSaverMode::smSaver) return;
  tmrDraw->Enabled(false);
  ShowCursor(true);
  try {
    canClose = VerifyScreenSaverPassword(Handle());
  } catch (const std::exception&) {
    // A check that cannot run lets the show close, as a missing library does.
    canClose = true;
  }
  if (!canClose) {
    ShowCursor(false);
    tmrDraw->Enabled(true);
  }
}

void TMainForm::FormKeyDown(TObject*, std::uint16_t& key, TShiftState) {
  switch (key) {
    case VK_C:
      tmrDraw->Tag = 0;
      break;
    case VK_N:
      FGoNext = true;
      tmrDraw->Tag = 0;
      break;
    case VK_D:
      // Before the first picture nothing moves, and the copies of a
      // desktop-wide show take their pan from the wall clock alone.
      if (FStep != 0 && FPicture && !FSlice.Spanned)
        FPanStart = TurnedPan(FPanStart, FLastFrameTick, {FScrollPos, FStep},
                              TimerIntervalForSpeed(FSettings->Speed), GoesRound(),
                              FPicture->Width(), ClientWidth());
      FStep = -FStep;
      break;
    case VK_S:
      FSettings->StretchMode = FSettings->StretchMode == 0 ? 1 : 0;
      // A failed save leaves before the request: the new mode applies from
      // the next change on.
      FSettings->Save();
      tmrDraw->Tag = 0;
      break;
    default:
      RequestClose();
  }
}

void TMainForm::FormMouseMove(TObject*, TShiftState, int x, int y) {
  if (FLastMouseX == -1 && FLastMouseY == -1) {
    FLastMouseX = x;
    FLastMouseY = y;
    return;
  }
  const std::int64_t dx = std::llabs(std::int64_t{x} - FLastMouseX);
  const std::int64_t dy = std::llabs(std::int64_t{y} - FLastMouseY);
  if (dx > 2 && dy > 2) {
    FLastMouseX = x;
    FLastMouseY = y;
    RequestClose();
  }
}

void TMainForm::ScreenClick(TObject*) { RequestClose(); }

void TMainForm::RequestClose() {
  if (FClosing) return;
  FClosing = true;
  TScopeExit done([this] { FClosing = false; });
  Close();
}

void TMainForm::PaintPreview() {
  ReleaseSingleInstance();
  {
    TWindowDC dc(ParentWindow);
    TIEBitmap bitmap;
    CopyImage(*ImageList1, 0, bitmap);
    // The host's rectangle is read once: a later resize changes nothing.
    TRect host;
    GetWindowRect(ParentWindow, host);
    const int width = host.Right - host.Left;
    const int height = host.Bottom - host.Top;
    while (IsWindowVisible(ParentWindow)) {
      if (bitmap.Width() < width || bitmap.Height() < height)
        dc.FillRect(TRect{0, 0, width, height}, clBlack);
      if (!IsWindowVisible(ParentWindow)) break;
      dc.Draw(0, 0, bitmap);
      Sleep(PreviewPeriod);
    }
  }
  Application->Terminate();
}

void TMainForm::StartHosted() {
  Application->ShowMainForm = false;
  if (ParentWindow == 0) ParentWindow = GetDesktopWindow();
  int width = 0, height = 0;
  if (!GetClientSize(ParentWindow, width, height)) {
    // The host's window is gone already (or never was).
    Application->Terminate();
    return;
  }
  TargetWindow(ParentWindow);
  PlaceInDesktop();
  FitToHost(width, height);
  FHostWatch = std::make_unique<TTimer>(this);
  FHostWatch->Interval(HostWatchInterval);
  FHostWatch->OnTimer = [this](TObject*) { WatchHost(); };
  FHostWatch->Enabled(true);
  // The form is never shown: the show starts as its show handler would.
  FormShow(this);
}

void TMainForm::FitToHost(int width, int height) {
  SetBounds(0, 0, width, height);
  FitControls(width, height);
}

void TMainForm::FormDesktopChange(TObject*) {
  const TRect desktop = VirtualScreenRect();
  const int width = desktop.Right - desktop.Left, height = desktop.Bottom - desktop.Top;
  if (desktop.Left == Left() && desktop.Top == Top() && width == ClientWidth() &&
      height == ClientHeight())
    return;
  SetBounds(desktop.Left, desktop.Top, width, height);
  FitControls(width, height);
  if (!FCurrentFile.empty()) FRefitCurrent = true;
  tmrDraw->Tag = 0;
}

void TMainForm::FitControls(int width, int height) {
  ImageEnView1->SetBounds(0, 0, width, height);
  Label1->SetBounds(0, 0, width, height);
  TIEBitmap& frame = ImageEnView1->IEBitmap();
  frame.Allocate(width, height, TIEPixelFormat::ie24RGB);
  frame.Fill(clBlack);
  // Whatever is on the window now shows until the next frame.
  if (Label1->Visible()) Label1->Repaint();
}

void TMainForm::WatchHost() {
  int width = 0, height = 0;
  if (!GetClientSize(ParentWindow, width, height)) {
    FHostWatch->Enabled(false);
    tmrDraw->Enabled(false);
    Application->Terminate();
    return;
  }
  const bool moved = PlaceInDesktop();
  if (!moved && width == ClientWidth() && height == ClientHeight()) return;
  FitToHost(width, height);
  if (!FCurrentFile.empty()) FRefitCurrent = true;
  tmrDraw->Tag = 0;
}

bool TMainForm::PlaceInDesktop() {
  // A preview pane shows the show as its own, wherever it lies.
  if (!HostedMode || HostedPreview) return false;
  TRect rect;
  if (!GetClientScreenRect(ParentWindow, rect)) return false;
  if (rect.Left == FHostRect.Left && rect.Top == FHostRect.Top && rect.Right == FHostRect.Right &&
      rect.Bottom == FHostRect.Bottom)
    return false;
  FHostRect = rect;
  // Only a window over one monitor of several is a part of a desktop-wide
  // show; any other window (a test's, a nested host's) shows its own.
  const std::vector<TRect> monitors = MonitorRects();
  const bool overAMonitor = std::any_of(monitors.begin(), monitors.end(), [&](const TRect& m) {
    return m.Left == rect.Left && m.Top == rect.Top && m.Right == rect.Right &&
           m.Bottom == rect.Bottom;
  });
  FSlice = overAMonitor ? SliceOfDesktop(rect, DesktopBounds(monitors)) : TDesktopSlice{};
  return true;
}

void TMainForm::tmrDrawTimer(TObject*) {
  tmrDraw->Enabled(false);
  const bool changeDue =
      FSlice.Spanned
          ? SharedPeriodAt(WallClockMs(), FSettings->UpdateFrequency).Number != FPeriod
          : PictureChangeDue(GetTickCount(), FStartTick, FSettings->UpdateFrequency);
  // While a picture is prepared no change is due: its time starts when it
  // is ready.
  if (changeDue && !FPreparation) tmrDraw->Tag = 0;

  // Every way out re-arms the timer before an error is reported.
  try {
    TScopeExit rearm([this] {
      const std::uint32_t interval = TimerIntervalForSpeed(FSettings->Speed);
      // The copies of a desktop-wide show wake on the pan's own step
      // moments, so all monitors step in the same refresh.
      tmrDraw->Interval(FSlice.Spanned ? MsToNextSharedStep(WallClockMs() - FPeriodStartMs, interval)
                                       : interval);
      tmrDraw->Enabled(true);
    });
    if (SaverMode != TSaverMode::smSaver) return;
    RunTick();
  } catch (const std::exception& error) {
    QueueError(error.what());
  }
}

void TMainForm::ReportFailure(const String& file, const String& text) {
  // A file that keeps failing (a change is due again and again) is
  // reported once per show.
  if (!FReportedFailures.insert(file).second) return;
  QueueError(text);
}

void TMainForm::QueueError(const String& text) {
  if (!FReportedTexts.insert(text).second) return;
  FPendingErrors.push_back(text);
  FErrorReport->Enabled(true);
}

void TMainForm::ReportPendingErrors() {
  FErrorReport->Enabled(false);
  // A box is open (this runs again from its loop): the errors wait for it.
  if (FReporting) return;
  FReporting = true;
  TScopeExit done([this] { FReporting = false; });
  while (!FPendingErrors.empty()) {
    const String text = FPendingErrors.front();
    FPendingErrors.pop_front();
    // Under a host a box of our own would open behind the host's window,
    // where nobody can close it: the error goes to the host's log.
    if (HostedMode) {
      std::fprintf(stderr, "quorlune: %s\n", text.c_str());
      std::fflush(stderr);
      continue;
    }
    // The show has ended while a box was open: nobody reads the rest.
    if (!Visible()) {
      FPendingErrors.clear();
      break;
    }
    // The box leaves the keyboard, clicks and pointer movement to the show,
    // so they end it as at any other moment, and the show moves behind it.
    MessageBox(0, text, Application->Title, MB_OK | MB_ICONERROR | MB_NOFOCUS);
  }
}

void TMainForm::RunTick() {
  if (tmrDraw->Tag == 0 && !FPreparation) StartPreparation();
  MovePicture();
}

namespace {

// The photo of a desktop-wide show's period: the period's entry, or, where
// that one failed to load before, the next one in list order that did not
// (every copy fails alike, so the copies still agree).
String SharedPictureOfPeriod(const TStringList& fileList, std::int64_t period,
                             bool displayInSequence, const std::set<String>& failed) {
  const std::vector<String> entries =
      SharedShowEntries(fileList, SystemPictureChoiceSources().FileExists);
  const int count = static_cast<int>(entries.size());
  const int index = SharedPictureIndex(period, count, displayInSequence);
  if (index < 0) return String();
  for (int k = 0; k < count; ++k) {
    const String& entry = entries[static_cast<size_t>((index + k) % count)];
    if (!failed.count(entry)) return entry;
  }
  return String();
}

// A copy of a desktop-wide show keeps of the picture, fitted to the
// desktop's height, only the columns and rows its window can show.
void KeepOwnColumns(TPreparationResult& result, const TDesktopSlice& slice, int width,
                    int height) {
  TIEBitmap& picture = *result.Picture;
  result.FullWidth = picture.Width();
  // A picture that goes round shows every column in every window.
  const TColumnRange range = result.Panorama.FullCircle && result.FullWidth > slice.DesktopWidth
                                 ? TColumnRange{0, result.FullWidth}
                                 : SharedColumnRange(slice, result.FullWidth, width);
  result.FirstColumn = range.First;
  // One black column stands for a picture that ends left of the window.
  TIEBitmap own;
  own.Allocate(std::max(1, range.Last - range.First), height, picture.PixelFormat());
  own.Fill(clBlack);
  if (range.Last > range.First)
    picture.CopyRectTo(own, range.First, slice.Top, 0, 0, range.Last - range.First, height);
  picture.Assign(own);
}

}  // namespace

TPreparationSteps TMainForm::PreparationSteps() {
  TPreparationSteps steps;
  // Everything the thread needs is captured here: the form may go while it
  // runs. The photo list does not change while the show runs.
  const std::shared_ptr<const TSettings> settings = FSettings;
  // Under a host a file that failed is never chosen again.
  const std::set<String> failed = HostedMode ? FFailedFiles : std::set<String>();
  const bool refit = FRefitCurrent;
  FRefitCurrent = false;
  if (FSlice.Spanned) {
    // A desktop-wide show's copy always takes the period's photo: the same
    // one when only the window changed.
    const TSharedPeriod period = SharedPeriodAt(WallClockMs(), FSettings->UpdateFrequency);
    FPeriod = period.Number;
    FPeriodStartMs = period.StartMs;
    steps.Choose = [settings, failed, number = period.Number] {
      return SharedPictureOfPeriod(*settings->FileList, number, settings->DisplayInSequence,
                                   failed);
    };
  } else if (refit) {
    steps.Choose = [file = FCurrentFile, failed] { return failed.count(file) ? String() : file; };
  } else {
    // Key N counts for this choice; the choice clears it (a list of fewer
    // than two entries has no entry after the current one anyway).
    bool goNext = FGoNext;
    FGoNext = false;
    steps.Choose = [settings, failed, goNext, current = FCurrentFile]() mutable {
      TPictureChoiceSources sources = SystemPictureChoiceSources();
      if (!failed.empty()) {
        auto exists = sources.FileExists;
        sources.FileExists = [exists, &failed](const String& path) {
          return !failed.count(path) && exists(path);
        };
      }
      const String chosen = qv::ChooseNextPicture(*settings->FileList, current,
                                                  settings->DisplayInSequence, goNext, sources);
      return failed.count(chosen) ? String() : chosen;
    };
  }
  // One monitor's copy fits the picture to the whole desktop's height, as
  // the show over every monitor does.
  const int height = FSlice.Spanned ? FSlice.DesktopHeight : ClientHeight();
  steps.LoadAndFit = [stretch = FSettings->StretchMode, height, slice = FSlice,
                      width = ClientWidth(), clientHeight = ClientHeight()](
                         TPreparationResult& result, const std::function<void(int)>& progress) {
    TIEBitmap& picture = *result.Picture;
    TImageEnIO io;
    io.AttachedIEBitmap(&picture);
    io.LoadFromFileW(AnsiToWide(result.File));
    // A panorama of the whole circle goes round; a sphere keeps its horizon.
    result.Panorama = PanoramaFitFor(io.Params().GPano, picture.Width(), picture.Height());
    CutToBand(picture, result.Panorama);
    TImageEnProc proc;
    proc.AttachedIEBitmap(&picture);
    proc.OnProgress = [&progress](TObject*, int per) { progress(per); };
    switch (stretch) {
      case 1:
        proc.Resample(-1, height, TResampleFilter::rfFastLinear);
        break;
      case 2:
        proc.Resample(-1, height, TResampleFilter::rfLanczos3);
        break;
      default:
        picture.Resize(picture.Width(), height, clBlack, 0, TIEHAlign::iehCenter,
                       TIEVAlign::ievCenter);
    }
    // Decoded whole here, never later by the pan: a file damaged past its
    // header fails now, once.
    if (!picture.IsEmpty()) picture.ScanLine(0);
    if (slice.Spanned && !picture.IsEmpty()) KeepOwnColumns(result, slice, width, clientHeight);
  };
  return steps;
}

void TMainForm::StartPreparation() {
  tmrDraw->Tag = 1;
  Screen->Cursor(TCursor::crHourGlass);
  FShownProgress = -1;
  FPreparation = std::make_unique<TPicturePreparation>(PreparationSteps());
  FPreparationWatch->Enabled(true);
}

void TMainForm::WatchPreparation() {
  if (!FPreparation) {
    FPreparationWatch->Enabled(false);
    return;
  }
  // Finished first: then every percentage reported is already there.
  const bool finished = FPreparation->Finished();
  const int per = FPreparation->Progress();
  while (FShownProgress < per) ImageEnProc1Progress(this, ++FShownProgress);
  if (!finished) return;
  FPreparationWatch->Enabled(false);
  TPreparationResult result = FPreparation->TakeResult();
  FPreparation.reset();
  try {
    FinishPreparation(std::move(result));
  } catch (const std::exception& error) {
    QueueError(error.what());
  }
}

void TMainForm::FinishPreparation(TPreparationResult result) {
  Screen->Cursor(TCursor::crDefault);
  using TState = TPreparationResult::TState;
  switch (result.State) {
    case TState::Running:
    case TState::Cancelled:
      return;
    case TState::NoPicture:
      FCurrentFile.clear();
      ShowNoPhotos();
      // Under a host nothing asks again before the next change: a list
      // whose every photo failed is not tried over and over.
      if (HostedMode && FStartTick != 0) {
        FStartTick = GetTickCount();
        if (FStartTick == 0) FStartTick = 1;
      }
      return;
    case TState::Failed:
      FCurrentFile = result.File;
      ReportFailure(result.File, result.Error);
      // The picture shown so far goes on moving. Under a host the next
      // photo is prepared at once instead of the maker's text staying.
      if (HostedMode) {
        FFailedFiles.insert(result.File);
        StartPreparation();
      }
      return;
    case TState::Prepared:
      FCurrentFile = result.File;
      ShowPreparedPicture(result);
      return;
  }
}

void TMainForm::ShowPreparedPicture(TPreparationResult& result) {
  // A file without a decoder loads nothing: the picture before it stays
  // and starts again from its left end.
  if (!result.Picture->IsEmpty()) {
    FPicture = std::move(result.Picture);
    ImageEnIO1->AttachedIEBitmap(FPicture.get());
    ImageEnProc1->AttachedIEBitmap(FPicture.get());
    FSharedWidth = result.FullWidth;
    FCropLeft = result.FirstColumn;
    FPanorama = result.Panorama;
  }
  // A picture narrower than the window leaves columns the pan never writes:
  // they show black rather than what the previous picture left there.
  if (FPicture->Width() < ClientWidth() || FSlice.Spanned) ImageEnView1->IEBitmap().Fill(clBlack);
  ImageEnView1->Visible(true);
  Label1->Visible(false);
  FScrollPos = 0;
  // 0 means "no picture yet"; the one tick in 2^32 that reads 0 counts as 1.
  FStartTick = GetTickCount();
  if (FStartTick == 0) FStartTick = 1;
  FStep = 1;
  // The pan starts with the picture's first frame, which goes at once.
  FLastFrameTick = static_cast<std::uint32_t>(ImageEnView1->NextFrameTime() / 1000);
  FPanStart = {FLastFrameTick, {0, 1}};
  // The first frame goes on the screen as soon as the picture is ready.
  MovePicture();
}

void TMainForm::ShowNoPhotos() {
  Label1->Caption(NoPhotosCaption());
  Label1->Visible(true);
  // A host's window has no painting of its own: the text goes there now.
  if (HostedMode) {
    ImageEnView1->Visible(false);
    Label1->Repaint();
  }
}

bool TMainForm::GoesRound() const {
  // Only a picture wider than the view has anywhere to go round to.
  return FPanorama.FullCircle && FPicture &&
         (FSlice.Spanned ? FSharedWidth > FSlice.DesktopWidth : FPicture->Width() > ClientWidth());
}

void TMainForm::MovePicture() {
  LockWindowUpdate(Handle());
  TScopeExit unlock([] { LockWindowUpdate(0); });

  std::int32_t column = 0;
  const bool goesRound = GoesRound();
  // Every frame shows the pan as it stands at the moment the frame reaches
  // the screen (see PanByTime).
  const std::int64_t frameTime = ImageEnView1->NextFrameTime();
  FLastFrameTick = static_cast<std::uint32_t>(frameTime / 1000);
  if (FSlice.Spanned) {
    const std::int64_t frameWallUs = WallClockUsAtTick(frameTime);
    const std::int64_t ms = frameWallUs / 1000 - FPeriodStartMs;
    const std::uint32_t interval = TimerIntervalForSpeed(FSettings->Speed);
    const TPanPosition position =
        goesRound
            ? SharedWrappedPanPosition(ms, interval, FSharedWidth, FSlice.DesktopWidth)
            : SharedPanPosition(ms, interval, FSharedWidth, FSlice.DesktopWidth);
    FScrollPos = position.ScrollPos;
    FStep = position.Step;
    column = goesRound ? SharedWrappedColumn(FSlice, position.ScrollPos, FSharedWidth)
                       : position.ScrollPos + FSlice.Left - FCropLeft;
  } else {
    const std::int64_t steps =
        PanStepsBetween(FPanStart.Tick, FLastFrameTick,
                        TimerIntervalForSpeed(FSettings->Speed));
    // A frame before a turn's start (key D) still shows where the pan stood.
    const TPanPosition position =
        PanStartsAfter(FPanStart, FLastFrameTick) ? TPanPosition{FScrollPos, FStep}
        : goesRound ? WrappedPanPositionAfter(FPanStart, steps, FPicture->Width(), ClientWidth())
                    : PanPositionAfter(FPanStart, steps, FPicture->Width(), ClientWidth());
    column = position.ScrollPos;
    FScrollPos = position.ScrollPos;
    FStep = position.Step;
  }
  if (ClientWidth() > 0) {
    // A picture that goes round: a frame across the join in two pieces.
    if (goesRound)
      FPicture->CopyWrappedTo(ImageEnView1->IEBitmap(), column, 0);
    else
      FPicture->CopyRectTo(ImageEnView1->IEBitmap(), column, 0, 0, 0, ClientWidth(), ClientHeight());
  }
  ImageEnView1->Update();
}

void TMainForm::ImageEnProc1Progress(TObject*, int per) {
  Label1->Caption(ProgressCaption(per));
  // Repainting every fifth percent only: the loop is blocked meanwhile, so
  // the label paints itself.
  if (per % 5 == 0) Label1->Repaint();
}

}  // namespace qv

/*
 * Runs the choice and the load on a detached thread that shares one block of state with the owning
 * object; the interface thread polls Progress and Finished and, once Finished reads true, takes
 * the result under the lock. The destructor only sets Cancel: the thread notices it at each
 * checkpoint and in every progress report, records Cancelled, and keeps the shared block alive
 * through its own pointer until it ends.
 */
#include "display/PicturePreparation.h"

#include <mutex>
#include <thread>

namespace qv {

namespace {

// Raised before a thread starts and lowered only after it has dropped its steps, so a nonzero
// count means a thread may still be running.
std::atomic<int> gRunning{0};

// Thrown from the progress report once the preparation is no longer wanted.
struct TCancelled {};

}  // namespace

struct TPicturePreparation::TShared {
  TPreparationSteps Steps;
  std::atomic<int> Progress{-1};
  std::atomic<bool> Cancel{false};
  std::atomic<bool> Finished{false};
  std::mutex Lock;  // guards Result
  TPreparationResult Result;

  void Run() {
    TPreparationResult result;
    try {
      if (Cancel) throw TCancelled();
      result.File = Steps.Choose();
      if (result.File.empty()) {
        result.State = TPreparationResult::TState::NoPicture;
      } else {
        if (Cancel) throw TCancelled();
        result.Picture = std::make_unique<TIEBitmap>();
        Steps.LoadAndFit(result, [this](int per) {
          if (Cancel) throw TCancelled();
          // Keeps the reported percentage from going down: a report of 40 after 55 leaves 55.
          if (per > Progress) Progress = per;
        });
        if (Cancel) throw TCancelled();
        result.State = TPreparationResult::TState::Prepared;
      }
    } catch (const TCancelled&) {
      result.Picture.reset();
      result.State = TPreparationResult::TState::Cancelled;
    } catch (const std::bad_alloc&) {
      result.Picture.reset();
      result.State = TPreparationResult::TState::Failed;
      result.Error = "Not enough memory to prepare the picture \"" + result.File + "\"";
    } catch (const std::exception& error) {
      result.Picture.reset();
      result.State = TPreparationResult::TState::Failed;
      result.Error = error.what();
    }
    {
      std::lock_guard<std::mutex> guard(Lock);
      Result = std::move(result);
    }
    // Set only after the result is stored under the lock, so a caller that sees it true finds the
    // result already there.
    Finished = true;
  }
};

TPicturePreparation::TPicturePreparation(TPreparationSteps steps)
    : FShared(std::make_shared<TShared>()) {
  FShared->Steps = std::move(steps);
  ++gRunning;
  // The thread holds its own share: what it works on lives as long as it runs.
  std::thread([shared = FShared] {
    shared->Run();
    // The steps (and what they hold) go before the count says so.
    shared->Steps = TPreparationSteps{};
    --gRunning;
  }).detach();
}

TPicturePreparation::~TPicturePreparation() { FShared->Cancel = true; }

int TPicturePreparation::Progress() const { return FShared->Progress; }

bool TPicturePreparation::Finished() const { return FShared->Finished; }

TPreparationResult TPicturePreparation::TakeResult() {
  std::lock_guard<std::mutex> guard(FShared->Lock);
  return std::move(FShared->Result);
}

int RunningPreparations() { return gRunning; }

}  // namespace qv

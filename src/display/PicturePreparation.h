// The preparation of the show's next picture on a thread of its own: the
// choice (which may test a million list entries), the load and the fit to
// the screen's height. The user-interface thread keeps answering keys,
// clicks and pointer movement and keeps the current picture moving; it looks
// at the preparation's progress and result from a timer.
#pragma once
#include <atomic>
#include <functional>
#include <memory>

#include "display/PanoramaFit.h"
#include "platform/core/Classes.h"
#include "platform/picture/IEBitmap.h"

namespace qv {

// What a preparation makes: the chosen file and its picture, fitted.
struct TPreparationResult {
  enum class TState { Running, Prepared, NoPicture, Failed, Cancelled };
  TState State = TState::Running;
  String File;                        // the choice; empty when there was none
  std::unique_ptr<TIEBitmap> Picture;  // Prepared only
  String Error;                       // Failed only: the error's text
  // A copy that keeps only some columns of a wider picture (see
  // SharedColumnRange): that picture's width and the first column kept.
  std::int32_t FullWidth = 0;
  std::int32_t FirstColumn = 0;
  TPanoramaFit Panorama;  // Prepared only: whether the picture goes round
};

// The steps, run in this order on the preparation's thread; each may throw.
// Progress is a whole percentage of the stretch, reported by the stretch.
struct TPreparationSteps {
  std::function<String()> Choose;
  // Loads result.File into result.Picture (an empty bitmap) and fits it;
  // calls progress(per) as it goes.
  std::function<void(TPreparationResult& result, const std::function<void(int)>& progress)>
      LoadAndFit;
};

class TPicturePreparation {
 public:
  // Starts the steps at once.
  explicit TPicturePreparation(TPreparationSteps steps);
  // Asks the steps to stop and lets them end on their own: the thread owns
  // everything it uses, so the caller never waits for a decoder.
  ~TPicturePreparation();
  TPicturePreparation(const TPicturePreparation&) = delete;
  TPicturePreparation& operator=(const TPicturePreparation&) = delete;

  // The highest percentage reported so far; -1 before the first.
  int Progress() const;
  bool Finished() const;
  // The result, once Finished; taken once.
  TPreparationResult TakeResult();

 private:
  struct TShared;
  std::shared_ptr<TShared> FShared;
};

// Preparations whose thread has not ended yet, abandoned ones included: a
// program that ends while one decodes need not wait for it.
int RunningPreparations();

}  // namespace qv

/*
 * Swaps in a message box handler that records each box and answers it from the queue; the
 * destructor puts the previous handler back.
 */
#include "support/MessageBoxRecorder.h"

namespace qv::test {

MessageBoxRecorder::MessageBoxRecorder(int defaultAnswer) : FDefaultAnswer(defaultAnswer) {
  FPrevious = SetMessageBoxHandler(
      [this](HWND owner, const String& text, const String& caption, std::uint32_t flags) {
        FBoxes.push_back(TRecordedBox{owner, text, caption, flags});
        // With the queue empty, the default answer is given (IDOK unless the constructor was given
        // another).
        if (FAnswers.empty()) return FDefaultAnswer;
        const int answer = FAnswers.front();
        FAnswers.pop_front();
        return answer;
      });
}

MessageBoxRecorder::~MessageBoxRecorder() { SetMessageBoxHandler(std::move(FPrevious)); }

}  // namespace qv::test

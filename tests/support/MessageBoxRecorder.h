// Records the message boxes shown while it lives and answers them as told,
// in place of the user.
#pragma once
#include <deque>
#include <vector>

#include "platform/core/MessageBox.h"

namespace qv::test {

struct TRecordedBox {
  HWND Owner = 0;
  String Text;
  String Caption;
  std::uint32_t Flags = 0;
};

class MessageBoxRecorder {
 public:
  // Boxes are answered by the queued answers first, then by defaultAnswer.
  explicit MessageBoxRecorder(int defaultAnswer = IDOK);
  ~MessageBoxRecorder();
  MessageBoxRecorder(const MessageBoxRecorder&) = delete;
  MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

  void QueueAnswer(int answer) { FAnswers.push_back(answer); }
  const std::vector<TRecordedBox>& Boxes() const { return FBoxes; }
  void Clear() { FBoxes.clear(); }

 private:
  int FDefaultAnswer;
  std::deque<int> FAnswers;
  std::vector<TRecordedBox> FBoxes;
  MessageBoxHandler FPrevious;
};

}  // namespace qv::test

/*
 * Tests the message-box layer of MessageBox.h. With no handler installed, MessageBox writes
 * "caption: text" to standard error and returns the refusing answer for its buttons. With a
 * MessageBoxRecorder installed, each call is recorded with its owner, text, caption and flags, and
 * answered from the recorder's queue or its default. MessageDlg is checked for the caption and
 * flags each dialog kind produces.
 */
#include <gtest/gtest.h>

#include "platform/core/MessageBox.h"
#include "support/MessageBoxRecorder.h"

namespace qv {
namespace {

TEST(MessageBox, WithoutAHandlerGoesToStandardErrorAndRefuses) {
  // The previous handler is saved and restored at the end, so later tests keep theirs. EXPECT
  // failures do not return early, so the restore always runs.
  const MessageBoxHandler previous = SetMessageBoxHandler(nullptr);
  struct TCase {
    std::uint32_t Flags;
    int Answer;
  };
  // The refusing answer is IDOK for an OK-only box, IDCANCEL for OK/Cancel and IDNO for Yes/No.
  for (const TCase& c : {TCase{MB_OK | MB_ICONERROR, IDOK}, TCase{MB_OKCANCEL, IDCANCEL},
                         TCase{MB_YESNO | MB_ICONQUESTION, IDNO}}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBox(0, "The text.", "The caption", c.Flags), c.Answer);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "The caption: The text.\n");
  }
  SetMessageBoxHandler(previous);
}

TEST(MessageBox, HandlerSeesEverythingAndAnswers) {
  // IDCANCEL is the answer once the queue is empty. The queued IDYES answers only the first box,
  // which is why the second call gets IDCANCEL.
  test::MessageBoxRecorder recorder(IDCANCEL);
  recorder.QueueAnswer(IDYES);
  EXPECT_EQ(MessageBox(77, "Question?", "Title", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(MessageBox(0, "Again?", "Title", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(recorder.Boxes().size(), 2u);
  EXPECT_EQ(recorder.Boxes()[0].Owner, 77u);
  EXPECT_EQ(recorder.Boxes()[0].Text, "Question?");
  EXPECT_EQ(recorder.Boxes()[0].Caption, "Title");
  EXPECT_EQ(recorder.Boxes()[0].Flags, MB_YESNO | MB_ICONQUESTION);
}

TEST(MessageBox, DialogKindsGiveCaptionAndFlags) {
  test::MessageBoxRecorder recorder;
  struct TCase {
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    const char* Caption;
    std::uint32_t Flags;
  };
  const TCase cases[] = {
      {TMsgDlgType::mtWarning, TMsgDlgButtons::mbOK, "Warning", MB_ICONWARNING | MB_OK},
      {TMsgDlgType::mtError, TMsgDlgButtons::mbOK, "Error", MB_ICONERROR | MB_OK},
      {TMsgDlgType::mtInformation, TMsgDlgButtons::mbOKCancel, "Information",
       MB_ICONINFORMATION | MB_OKCANCEL},
      {TMsgDlgType::mtConfirmation, TMsgDlgButtons::mbYesNo, "Confirm", MB_ICONQUESTION | MB_YESNO},
  };
  for (const auto& c : cases) {
    recorder.Clear();
    // A recorder built without an answer gives IDOK, even for Yes/No. The return value therefore
    // only shows that the call reached the handler.
    EXPECT_EQ(MessageDlg("text", c.Type, c.Buttons), IDOK);
    ASSERT_EQ(recorder.Boxes().size(), 1u);
    EXPECT_EQ(recorder.Boxes()[0].Caption, c.Caption);
    EXPECT_EQ(recorder.Boxes()[0].Flags, c.Flags);
  }
}

}  // namespace
}  // namespace qv

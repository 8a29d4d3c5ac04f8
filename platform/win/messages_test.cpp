/*
 * Tests the recording of debug output and message boxes and the order in which boxes get their
 * answers. The recorded state is process-wide, so each test clears it first. ClearMessages leaves
 * the standing answer alone, so the tests set IDOK back explicitly.
 */
#include "win/messages.h"

#include "hostsdk_control.h"

#include <gtest/gtest.h>

namespace {

TEST(Messages, DebugOutputAndMessageBoxesAreRecorded) {
  HostControl::ClearMessages();
  OutputDebugStringA("first");
  // A null pointer is recorded as an empty string.
  OutputDebugStringA(nullptr);
  EXPECT_EQ(HostControl::DebugOutput(), std::vector<std::string>({"first", ""}));

  EXPECT_EQ(MessageBoxA(nullptr, "Continue?", "Sky", MB_YESNO), IDOK) << "the default answer";
  HostControl::SetMessageBoxAnswer(IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "Really?", "Sun", MB_YESNO | MB_ICONQUESTION), IDNO);
  // Restores the default, since ClearMessages does not reset the answer.
  HostControl::SetMessageBoxAnswer(IDOK);
  const auto boxes = HostControl::MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Really?");
  EXPECT_EQ(boxes[1].caption, "Sun");
  EXPECT_EQ(boxes[1].type, MB_YESNO | MB_ICONQUESTION);
  HostControl::ClearMessages();
  EXPECT_TRUE(HostControl::MessageBoxCalls().empty());
}

TEST(Messages, QueuedAnswersComeFirstInOrder) {
  HostControl::ClearMessages();
  HostControl::SetMessageBoxAnswer(IDOK);
  HostControl::QueueMessageBoxAnswers({IDYES, IDNO});
  EXPECT_EQ(MessageBoxA(nullptr, "1", "", MB_YESNO), IDYES);
  EXPECT_EQ(MessageBoxA(nullptr, "2", "", MB_YESNO), IDNO);
  EXPECT_EQ(MessageBoxA(nullptr, "3", "", MB_YESNO), IDOK);
  HostControl::QueueMessageBoxAnswers({IDNO});
  HostControl::ClearMessages();
  // ClearMessages also dropped the queued IDNO, so the standing answer IDOK comes back.
  EXPECT_EQ(MessageBoxA(nullptr, "4", "", MB_YESNO), IDOK) << "cleared with the records";
  HostControl::ClearMessages();
}

}  // namespace

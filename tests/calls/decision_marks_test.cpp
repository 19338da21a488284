// A decision the server never confirmed: its entry in the caller list is
// found by the call it decided, wherever the entry has moved since, and
// marked; never another entry.
#include <string>

#include "calls/calls_fixture.h"

namespace nuvtest {
namespace {

// The time stored for every call logged in these tests.
constexpr const char *kStamp = "1999-03-15-1432";
// Session and call ids are set on each logged call; a mark finds its entry only by this pair.
constexpr unsigned kSession = 3;
constexpr int kCall = 42;

class DecisionMarks : public CallerListTest {
 protected:
  void SetUp() override {
    CallerListTest::SetUp();
    // The list is loaded first, so that changes are saved; the recorders are cleared afterwards so
    // the drawing done by the load does not count.
    ASSERT_EQ(1, VcLoadList());
    ResetWindowRecorders();
  }

  // A call logged by a pop-up: a decision (noted with its ids) or not.
  static void Log(const char *name, const char *action, bool decision, int callId = kCall) {
    SetCall(0, name, "(204) 555-3636", kStamp);
    Caller[0].sessionId = kSession;
    Caller[0].callId = callId;
    AddCallerToList(0, action);
    // Only a decision is noted, so VcMarkDecision can find its entry later.
    if (decision) VcNoteDecision(Caller[0]);
  }

  // Joins the entries as "name=action", oldest first, with "|" between them.
  static std::string Actions() {
    std::string s;
    for (int i = 0; i < CallListEnd; ++i)
      s += std::string(s.empty() ? "" : "|") + CallerLog[i].name + "=" + CallerLog[i].action;
    return s;
  }
};

TEST_F(DecisionMarks, TheDecidedEntryIsMarkedWhereverItMoved) {
  struct Case {
    const char *what;
    void (*meanwhile)();
    int changed;
    const char *want;  // name=action of each entry after the report
  } cases[] = {
      {"nothing happened meanwhile", [] {}, 1, "A=Missed Call|D=Answered (not confirmed)"},
      {"later calls were logged", [] { Log("E", "Missed Call", false); }, 1,
       "A=Missed Call|D=Answered (not confirmed)|E=Missed Call"},
      {"the same caller decided again on another call", [] { Log("D", "Ignored", true, kCall + 1); }, 1,
       "A=Missed Call|D=Answered (not confirmed)|D=Ignored"},
      {"the same caller logged again, same texts", [] { Log("D", "Answered", false); }, 1,
       "A=Missed Call|D=Answered (not confirmed)|D=Answered"},
      {"an older entry was deleted", [] { DeleteCallerFromList(0); }, 1, "D=Answered (not confirmed)"},
      {"the entry itself was deleted", [] { VcClearOne(); }, 0, "A=Missed Call"},
      {"the list was cleared", [] { VcClearAll(); }, 0, ""},
      {"the entry was pushed out of a full list",
       [] {
         // Eighty new entries fill the list and push out both A and D, so nothing is left to mark.
         for (int i = 0; i < kCallerListMax; ++i) Log("F", "Missed Call", false);
       },
       0, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    VcClearAll();
    Log("A", "Missed Call", false);
    Log("D", "Answered", true);
    c.meanwhile();
    ResetWindowRecorders();
    // With 0 as the last argument the entry gets " (not confirmed)" appended; the return is the
    // number of entries changed.
    EXPECT_EQ(c.changed, VcMarkDecision(kSession, kCall, 0));
    // A full list holds 80 F entries that the expected text does not spell out, so the text is
    // compared only when the list is not full.
    if (CallListEnd < kCallerListMax) {
      EXPECT_EQ(c.want, Actions());
    }
    int marks = 0;
    for (int i = 0; i < CallListEnd; ++i)
      marks += std::strstr(CallerLog[i].action, "(not confirmed)") != nullptr;
    EXPECT_EQ(c.changed, marks);
    if (!c.changed) continue;
    // Saved at once.
    const Bytes file = ReadBytes("CALLER.LOG");
    bool stored = false;
    for (int i = 0; i < CallListEnd; ++i)
      stored |= FieldAt(file, i, 80, 50) == "Answered (not confirmed)";
    EXPECT_TRUE(stored);
  }
}

TEST_F(DecisionMarks, MarkIsCutToTheFieldAndTakenBackWhenConfirmed) {
  const std::string longAction = "Sent to (204) 555-7777 extension 12345678901";  // 44 characters
  Log("D", longAction.c_str(), true);
  ASSERT_EQ(1, VcMarkDecision(kSession, kCall, 0));
  // 44 characters plus the 16 of " (not confirmed)" make 60, which are cut to the 49 the field
  // holds before its terminator.
  const std::string marked = (longAction + " (not confirmed)").substr(0, 49);
  EXPECT_EQ(marked, CallerLog[0].action);
  EXPECT_EQ(marked, Windows().lastEntry.action) << "the entry in view is drawn again";
  // A second report changes nothing, so the mark is never doubled.
  EXPECT_EQ(0, VcMarkDecision(kSession, kCall, 0)) << "marked once";
  EXPECT_EQ(marked, CallerLog[0].action);
  // The server's late answer shows it had the decision after all.
  ASSERT_EQ(1, VcMarkDecision(kSession, kCall, 1));
  // Confirming brings back all 44 characters, which the cut text could not supply; the original
  // action is kept elsewhere.
  EXPECT_EQ(longAction, CallerLog[0].action);
  EXPECT_EQ(longAction, FieldAt(ReadBytes("CALLER.LOG"), 0, 80, 50));
  // Another session's call of the same identifier is not this one.
  EXPECT_EQ(0, VcMarkDecision(kSession + 1, kCall, 0));
}

TEST_F(DecisionMarks, EntryOutOfViewIsSavedButNotDrawn) {
  Log("D", "Acknowledged", true);
  Log("E", "Missed Call", false);
  VcPrev();
  VcPrev();  // D in view
  VcNext();  // E in view
  ResetWindowRecorders();
  // D is out of view: its mark is saved, nothing is drawn, and the log window is notified once.
  ASSERT_EQ(1, VcMarkDecision(kSession, kCall, 0));
  EXPECT_STREQ("", Windows().lastEntry.name) << "nothing drawn";
  EXPECT_EQ(1, Windows().notifications) << "the log window is told";
  EXPECT_EQ("Acknowledged (not confirmed)", FieldAt(ReadBytes("CALLER.LOG"), 0, 80, 50));
}

TEST_F(DecisionMarks, ReloadedListForgetsTheDecisions) {
  Log("D", "Answered", true);
  const Bytes image = ReadBytes("CALLER.LOG");
  // Taking a list image replaces the list, and the decisions noted before are forgotten, so the
  // report below finds nothing to mark.
  ASSERT_EQ(1, VcTakeListImage(image.data(), static_cast<int>(image.size())));
  EXPECT_EQ(0, VcMarkDecision(kSession, kCall, 0));
  EXPECT_STREQ("Answered", CallerLog[0].action);
}

}  // namespace
}  // namespace nuvtest

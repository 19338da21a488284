// Boxes shown from a timer, socket or pop-up handler run a message loop of
// their own: while one is up the count-down runs out, the server ends the
// call, a new call takes the freed slot, the user presses another button.
// Each case opens the box for real (through the decisions, the tick and the
// call end) and makes that happen while it is up, then checks what was
// logged, what reached the server and what stands in the slot.

#include <functional>
#include <string>
#include <vector>

#include "popup_rig.h"
#include "platform/files.h"
#include "shell/held_save.h"
#include "shell/main_timer.h"

namespace popuptest {
namespace {

using Strings = std::vector<std::string>;

// The tick as the program runs it, with the pop-up windows' part: a missed
// call's pop-up closes.
const MainTickHooks kTick = {
    nullptr, nullptr, nullptr, [](int slot) { return hQryWndPop[slot] ? 1 : 0; }, nullptr,
    [](int slot) { ClosePopupWindow(slot); }, nullptr, nullptr, nullptr, nullptr, nullptr,
};

constexpr const char *kJane = "7:Jane:2045551000:1999-03-15-1432";
constexpr const char *kKim = "8:Kim:2045552000:1999-03-15-1433";
constexpr const char *kNewman = "9:Newman:2045559999:1999-03-15-1440";

class MeanwhileTest : public PopupTest {
 public:
  using PopupTest::LoseSession;
  using PopupTest::Open;
  using PopupTest::session_;

  void SetUp() override {
    PopupTest::SetUp();
    ASSERT_EQ(VcLoadList(), 1);  // an empty CALLER.LOG: saves now write it
    ASSERT_EQ(Open(kJane), 0);
    Sent();
    PopupWindows() = PopupWindowLog();
    logged_ = CallListEnd;
  }

  // The count-down of slot's call runs out at the next tick.
  static void Expire(int slot) {
    TimerCountDown[slot] = 1;
    MainTick(kTick);
  }
  // Ticks until a failed save is told (the ticks try it again first).
  static void TickUntilTold() {
    for (int tick = 0; tick <= kHeldSaveRetries && !g_told; ++tick) MainTick(kTick);
  }
  static bool g_told;
  // CALLER.LOG cannot be replaced: its staging name is taken by a folder.
  static void BreakSaves() {
    char staging[64];
    ASSERT_EQ(PlatStagingName(CallerLogName, staging, sizeof staging), 1);
    std::filesystem::create_directory(staging);
  }

  // "name: action" of every entry written since the case began.
  Strings Logged() const {
    Strings out;
    for (int i = logged_; i < CallListEnd; ++i)
      out.push_back(std::string(CallerLog[i].name) + ": " + CallerLog[i].action);
    return out;
  }
  // Who stands in slot 0: a caller whose call is still open, or "free".
  static std::string Slot0() {
    if (!hQryWndPop[0]) return "free";
    return std::string(Caller[0].name) + (Caller[0].sessionId != 0 ? " open" : " finished");
  }

  int logged_ = 0;
};

bool MeanwhileTest::g_told = false;

// What happens while the box is up.
struct Meanwhile {
  const char *caption;  // the box during which it happens
  std::function<void(MeanwhileTest &)> happen;
};

struct Depth {
  int now = 0, deepest = 0, boxes = 0;
  bool done = false;
  const Meanwhile *meanwhile = nullptr;
  MeanwhileTest *test = nullptr;
};
Depth g_depth;

int BoxWithLoop(PlatWindow owner, const char *text, const char *caption, unsigned style) {
  nuvtest::RecordBox(owner, text, caption, style);
  ++g_depth.boxes;
  ++g_depth.now;
  if (g_depth.now > g_depth.deepest) g_depth.deepest = g_depth.now;
  if (!g_depth.done && g_depth.meanwhile && std::string(caption) == g_depth.meanwhile->caption) {
    g_depth.done = true;
    MeanwhileTest::g_told = true;
    g_depth.meanwhile->happen(*g_depth.test);
  }
  --g_depth.now;
  return style & kMbYesNo ? kIdYes : kIdOk;
}

TEST_F(MeanwhileTest, NothingAfterABoxTrustsTheSlotItReadBefore) {
  const char *lost = "NUV: Session Lost";
  const char *ask = "Confirm Disconnect";
  const char *saveFailed = "NUV: Error";
  const auto expireAndNewCall = [](MeanwhileTest &t) {
    Expire(0);
    t.Open(kNewman);
  };
  const auto endAndNewCall = [](MeanwhileTest &t) {
    PopupCallEnded("7:", t.session_);
    t.Open(kNewman);
  };
  struct Case {
    const char *what;
    std::function<void(MeanwhileTest &)> before;
    std::function<void(MeanwhileTest &)> act;
    Meanwhile meanwhile;
    Strings logged;
    Strings sent;
    std::string slot0;
  } cases[] = {
      {"Ignore on a lost session, the call missed and a new one in its slot meanwhile",
       [](MeanwhileTest &t) { t.LoseSession(); }, [](MeanwhileTest &) { PopupDecide(0, kPopupIgnore); },
       {lost, expireAndNewCall}, {"Jane: Missed Call", "Jane: Missed Call"}, {}, "Newman open"},
      {"Answer on a lost session, the same meanwhile",
       [](MeanwhileTest &t) { t.LoseSession(); }, [](MeanwhileTest &) { PopupDecide(0, kPopupAnswer); },
       {lost, expireAndNewCall}, {"Jane: Missed Call", "Jane: Missed Call"}, {}, "Newman open"},
      {"a basic bar on a lost session, the same meanwhile",
       [](MeanwhileTest &t) { t.LoseSession(); }, [](MeanwhileTest &) { BasicPopupDecide(0, kBasicTopBar); },
       {lost, expireAndNewCall}, {"Jane: Missed Call", "Jane: Missed Call"}, {}, "Newman open"},
      {"Transfer to the one number on a lost session: the new call is not closed",
       [](MeanwhileTest &t) {
         SetField(Config.NUMBER1, "(204) 555-1212");
         t.LoseSession();
       },
       [](MeanwhileTest &) { PopupDecide(0, kPopupTransfer); },
       {lost, expireAndNewCall}, {"Jane: Missed Call", "Jane: Missed Call"}, {}, "Newman open"},
      {"a transfer bar on a lost session",
       [](MeanwhileTest &t) {
         SetField(Config.NUMBER1, "(204) 555-1212");
         SetField(Config.NUMBER2, "(204) 555-1313");
         PopupDecide(0, kPopupTransfer);
         t.LoseSession();
       },
       [](MeanwhileTest &) { PopupDecide(0, kPopupBar1 + 1); },
       {lost, expireAndNewCall}, {"Jane: Missed Call", "Jane: Missed Call"}, {}, "Newman open"},
      {"Yes to the disconnect question after the call was missed: nothing is sent",
       [](MeanwhileTest &) { SetField(Config.RAS, "1"); },
       [](MeanwhileTest &) { PopupDecide(0, kPopupAnswer); },
       {ask, expireAndNewCall}, {"Jane: Missed Call"}, {}, "Newman open"},
      {"Yes to the disconnect question after the server ended the call",
       [](MeanwhileTest &) { SetField(Config.RAS, "1"); },
       [](MeanwhileTest &) { PopupDecide(0, kPopupAnswer); },
       {ask, endAndNewCall}, {"Jane: Disconnected"}, {}, "Newman open"},
      {"the missed call's save fails, told by a tick; Ignore pressed on its pop-up and a new call "
       "meanwhile",
       [](MeanwhileTest &) { BreakSaves(); },
       [](MeanwhileTest &) {
         Expire(0);
         TickUntilTold();
       },
       {saveFailed,
        [](MeanwhileTest &t) {
          PopupDecide(0, kPopupIgnore);
          t.Open(kNewman);
        }},
       {"Jane: Missed Call"}, {}, "Newman open"},
      {"a decision's save fails, told by a tick; the count-down runs out and a new call comes "
       "meanwhile",
       [](MeanwhileTest &) { BreakSaves(); },
       [](MeanwhileTest &) {
         PopupDecide(0, kPopupIgnore);
         TickUntilTold();
       },
       {saveFailed, expireAndNewCall}, {"Jane: Ignored"}, {"c 7"}, "Newman open"},
      {"the call end's save fails, told by a tick; a new call comes meanwhile",
       [](MeanwhileTest &) { BreakSaves(); },
       [](MeanwhileTest &t) {
         PopupCallEnded("7:", t.session_);
         TickUntilTold();
       },
       {saveFailed, [](MeanwhileTest &t) { t.Open(kNewman); }}, {"Jane: Disconnected"}, {},
       "Newman open"},
      {"the save fails again while its box is up: one box, both calls logged",
       [](MeanwhileTest &t) {
         BreakSaves();
         ASSERT_EQ(t.Open(kKim), 1);
       },
       [](MeanwhileTest &) {
         Expire(0);
         TickUntilTold();
       },
       {saveFailed, [](MeanwhileTest &) { Expire(1); }},
       {"Jane: Missed Call", "Kim: Missed Call"}, {}, "free"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    c.before(*this);
    Sent();
    g_depth = Depth{};
    g_told = false;
    g_depth.meanwhile = &c.meanwhile;
    g_depth.test = this;
    PlatSetMessageBoxHook(&BoxWithLoop);
    c.act(*this);
    PlatSetMessageBoxHook(nuvtest::RecordBox);
    EXPECT_TRUE(g_depth.done) << "the box never came";
    EXPECT_EQ(g_depth.deepest, 1);
    EXPECT_EQ(Logged(), c.logged);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_EQ(Slot0(), c.slot0);
  }
}

}  // namespace
}  // namespace popuptest

// The user's decisions after they leave: which ones the server never
// confirmed, how an answer is tied to the request it answers across a new
// LOGIN, and what a sender that is no server of the cluster can cause.

#include "engine_harness.h"

namespace enginetest {
namespace {

class Decisions : public Engine {
 protected:
  Server s;

  void SetUp() override {
    Engine::SetUp();
    ASSERT_EQ(Install(0, {&s}), 0);
    ASSERT_EQ(LogIn(s), 0x60000001);
  }

  // Sends a PACKN for callId; returns its sequence text as sent.
  std::string Decide(int callId) {
    EXPECT_EQ(NuvProtoSendPacket(login, SessionOf(s), CMD_PACKN, nullptr, callId, 0, 0), 0);
    Dgram d;
    EXPECT_TRUE(s.Next(&d));
    EXPECT_EQ(d.cmd, 'd');
    return d.seq;
  }

  // Ticks until a packet left in flight makes the session count as lost and
  // send a new LOGIN (with resends 1 and a time-out of 10, the tenth tick);
  // with nothing in flight, the server asks for the new login.
  void LoseSession() {
    for (int i = 0; i < 10; ++i) NuvProtoTimerTick(login);
    if (s.Commands().find('a') == std::string::npos) Deliver(s, Make('g', Seq(), ""));
    s.Drain();
    ASSERT_EQ(SessionOf(s)->pendingCommand, CMD_LOGIN);
  }

  // A fresh sequence text for each packet of the server.
  int serverSequence = 200;
  std::string Seq() {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", serverSequence++ % 1000);
    return text;
  }

  // The server acknowledges and answers the LOGIN just sent (sequence 000);
  // returns the status of the answer's receipt, flags removed.
  int Relog() {
    EXPECT_EQ(Deliver(s, Make('p', "000", "")), 1);
    const int rc = Deliver(s, Make('h', Seq(), "0:2:12345"));
    s.Drain();
    EXPECT_EQ(SessionOf(s)->loginState, kNuvLoggedIn);
    return rc & NUV_STATUS_MASK;
  }

  // The reports due, taken: "unconfirmed 77 confirmed 78" (call ids).
  std::string Reports() {
    std::string out;
    unsigned sessionId = 0;
    int callId = 0, confirmed = 0;
    while (NuvProtoNextDecisionReport(login, &sessionId, &callId, &confirmed)) {
      EXPECT_EQ(sessionId, SessionOf(s)->id);
      out += std::string(out.empty() ? "" : " ") + (confirmed ? "confirmed " : "unconfirmed ") +
             std::to_string(callId);
    }
    return out;
  }
};

TEST_F(Decisions, OnlyDecisionsGivenUpWithoutVALIDOrAnswerAreReported) {
  struct Case {
    const char *what;
    int decisions;       // PACKNs for calls 71, 72, ...
    int acknowledged;    // the first ones get their VALID
    bool answered;       // then the server's SUCCESS comes (no VALID for the rest)
    const char *want;
  } cases[] = {
      {"no VALID, no answer", 1, 0, false, "unconfirmed 71"},
      {"acknowledged", 1, 1, false, ""},
      {"one acknowledged, the next not", 2, 1, false, "unconfirmed 72"},
      {"answered although its VALID was lost", 1, 0, true, ""},
      {"the answer of one of two in flight names neither", 2, 0, true, "unconfirmed 71 unconfirmed 72"},
      {"an answer while the acknowledged one's is due names neither", 2, 1, true, "unconfirmed 72"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> seqs;
    for (int i = 0; i < c.decisions; ++i) seqs.push_back(Decide(71 + i));
    for (int i = 0; i < c.acknowledged; ++i) ASSERT_EQ(Deliver(s, Make('p', seqs[i], "")), 1);
    if (c.answered) {
      EXPECT_EQ(Deliver(s, Make('h', Seq(), "")), 0);
    }
    s.Drain();
    LoseSession();
    EXPECT_EQ(Reports(), c.want);
    EXPECT_EQ(Reports(), "") << "each report is made once";
    // Back to a logged-in session with no late answer awaited for the next case.
    ASSERT_EQ(Relog(), 1);
    for (int i = 0; i < kNuvLateAnswerSeconds; ++i) NuvProtoTimerTick(login);
    s.Drain();
  }
}

TEST_F(Decisions, EveryWayOfGivingUpReports) {
  const char *ways[] = {"the server asks for a new login", "a second INVALID", "the network goes down"};
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(ways[way]);
    Decide(81);
    if (way == 0) {
      Deliver(s, Make('g', Seq(), ""));
    } else if (way == 1) {
      Deliver(s, Make('o', "999", ""));
      Deliver(s, Make('o', "999", ""));
    } else {
      NuvProtoClusterLogoutEx(login, 1);
    }
    s.Drain();
    unsigned sessionId = 0;
    int callId = 0, confirmed = -1;
    ASSERT_EQ(NuvProtoNextDecisionReport(login, &sessionId, &callId, &confirmed), 1);
    EXPECT_EQ(callId, 81);
    EXPECT_EQ(confirmed, 0);
    if (SessionOf(s)) {
      ASSERT_EQ(Relog(), 1);
    }
  }
}

// An answer carries nothing that names its request. While a LOGIN awaits its
// answer, a SUCCESS or FAIL is the LOGIN's, unless it is a copy of an answer
// already taken, or the session has decisions of its earlier login given up
// without an answer and it is a FAIL or a SUCCESS without a login answer.
TEST_F(Decisions, LateAnswerAfterANewLoginIsDroppedAndConfirmsItsDecision) {
  struct Case {
    const char *what;
    char command;
    const char *payload;
  } cases[] = {
      {"a late SUCCESS", 'h', ""},
      {"a late FAIL", 'i', ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Decide(91);
    LoseSession();
    EXPECT_EQ(Reports(), "unconfirmed 91");
    const std::string answer = Seq();
    {
      TraceLog trace;
      EXPECT_EQ(Deliver(s, Make(c.command, answer, c.payload)), 1);
      EXPECT_TRUE(trace.Has("Answer to a request of an earlier login acknowledged and dropped"));
    }
    EXPECT_EQ(s.Commands(), "p");
    EXPECT_EQ(SessionOf(s)->loginState, kNuvNotLoggedIn);
    EXPECT_EQ(SessionOf(s)->pendingCommand, CMD_LOGIN);
    EXPECT_EQ(Reports(), "confirmed 91");
    // Its copy, resent by the server, changes nothing either.
    EXPECT_EQ(Deliver(s, Make(c.command, answer, c.payload)), 1);
    EXPECT_EQ(Reports(), "");
    // The LOGIN's own answer logs the session in.
    EXPECT_EQ(Relog(), 1);
  }
}

TEST_F(Decisions, CopyOfAnAnswerTakenBeforeTheLoginIsNotTheLoginsAnswer) {
  const std::string seq = Decide(95);
  ASSERT_EQ(Deliver(s, Make('p', seq, "")), 1);
  ASSERT_EQ(Deliver(s, Make('h', "080", "")), 0);  // the answer, handed on
  ASSERT_EQ(Deliver(s, Make('g', "081", "")), 1);  // RELOGIN
  s.Drain();
  ASSERT_EQ(SessionOf(s)->pendingCommand, CMD_LOGIN);
  // Nothing was given up, yet the copy of the earlier answer is known.
  EXPECT_EQ(Deliver(s, Make('i', "080", "")), 1);
  EXPECT_EQ(SessionOf(s)->pendingCommand, CMD_LOGIN);
  EXPECT_EQ(Relog(), 1);
}

TEST_F(Decisions, WithoutAnythingGivenUpTheAnswerIsTheLoginsOwn) {
  ASSERT_EQ(Deliver(s, Make('g', "090", "")), 1);  // RELOGIN
  s.Drain();
  // A SUCCESS without a login answer is the server's fault, shown as before.
  EXPECT_EQ(Deliver(s, Make('h', "091", "")), ECONTENT);
  ASSERT_EQ(Deliver(s, Make('g', "092", "")), 1);
  s.Drain();
  EXPECT_EQ(Deliver(s, Make('i', "093", "")), 1);
  EXPECT_EQ(SessionOf(s)->pendingCommand, 0) << "the FAIL answered the LOGIN";
}

TEST_F(Decisions, LateAnswersAreAwaitedForAMinute) {
  Decide(97);
  LoseSession();
  EXPECT_EQ(Reports(), "unconfirmed 97");
  ASSERT_EQ(Relog(), 1);
  for (int i = 0; i < kNuvLateAnswerSeconds; ++i) NuvProtoTimerTick(login);
  s.Drain();
  // No decision left to answer: a SUCCESS now is handed on, nothing reported.
  EXPECT_EQ(Deliver(s, Make('h', "100", "")), 0);
  EXPECT_EQ(Reports(), "");
}

TEST_F(Decisions, EmptyDatagramIsAnErrorOnlyFromAServerOfTheCluster) {
  Server stranger;
  struct Case {
    const char *what;
    Server *from;
    int want;
  } cases[] = {{"from a stranger", &stranger, 1}, {"from the server", &s, ESOCK}};
  for (const Case &c : cases) {
    TraceLog trace;
    EXPECT_EQ(Deliver(*c.from, Bytes()), c.want) << c.what;
    const std::string line =
        "Dropped empty datagram from unknown sender 127.0.0.1:" + std::to_string(c.from->port);
    EXPECT_EQ(trace.Has(line.c_str()), c.from == &stranger) << c.what;
  }
  EXPECT_EQ(stranger.Commands(), "") << "no answer to a stranger";
}

}  // namespace
}  // namespace enginetest

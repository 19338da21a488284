// The operator's control lines and the command-line arguments.

#include <gtest/gtest.h>

#include "nuvsim/control.h"
#include "sim_fixture.h"

namespace nuvsim_test {
namespace {

// Adds control-line running to the simulator fixture; each call to run overwrites reply_ with the
// text the control code answered.
class SimControlTest : public SimTest {
 protected:
  // The fixed stamp passed here is what a call line without its own stamp gets as the fourth
  // payload field, as the second call case shows.
  ControlResult run(const std::string &line) { return runControl(sim_, line, "2026-12-10-1200", reply_); }
  std::string lastPayload() {
    const auto out = outRecords();
    return out.empty() ? std::string("<none>") : out.back()->payload;
  }
  std::string reply_;
};

// Each line must produce a last outgoing record with the expected command letter and payload and
// the note "operator". The two-field disconnect is passed on unchanged. A bare "config ips" fills
// in the simulator's own list, here one MAP server on the fixture's port. "config text" sends its
// text with no prefix. The "@0" prefix addresses server 0 alone.
TEST_F(SimControlTest, SendCommandsBuildTheirPayloads) {
  login();
  struct Case {
    const char *line;
    char command;
    std::string payload;
  } cases[] = {
      {"call 42 \"John Smith\" 5551230000 1999-03-15-1432", 'j', "42:John Smith:5551230000:1999-03-15-1432"},
      {"call 7 Jane 5559876543", 'j', "7:Jane:5559876543:2026-12-10-1200"},
      {"disconnect 42", 'k', "42"},
      {"disconnect 42:caller hung up", 'k', "42:caller hung up"},
      {"message Your bill is due", 'm', "Your bill is due"},
      {"relogin", 'g', ""},
      {"resend", 'n', ""},
      {"duty", 'q', ""},
      {"config ips 2:192.0.2.1/10002:192.0.2.2/10003", 's', "ips:2:192.0.2.1/10002:192.0.2.2/10003"},
      {"config ips", 's', "ips:1:127.0.0.1/" + std::to_string(sim_.serverPort(0))},
      {"config time 10:2:60", 's', "time:10:2:60"},
      {"config ip1 192.0.2.7/10002", 's', "ip1:192.0.2.7/10002"},
      {"config ip2 anything", 's', "ip2:anything"},
      {"config custom None:1234:1:0", 's', "custom:None:1234:1:0"},
      {"config text hello there", 's', "hello there"},
      {"packet l configure me", 'l', "configure me"},
      {"@0 message only here", 'm', "only here"},
  };
  // ASSERT stops at the first failing line, so later cases are not checked against a wrong last
  // record.
  for (const Case &c : cases) {
    ASSERT_EQ(run(c.line), kControlOk) << c.line << ": " << reply_;
    const auto out = outRecords();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back()->command, c.command) << c.line;
    EXPECT_EQ(out.back()->payload, c.payload) << c.line;
    EXPECT_EQ(out.back()->note, "operator");
  }
}

// The five bytes are passed on untouched, NUL and 0xFF included. They are too few for a header, so
// the record keeps the ShortHeader status.
TEST_F(SimControlTest, RawSendsTheBytesAsTheyAre) {
  login();
  ASSERT_EQ(run("raw 37 2e 30 00 FF"), kControlOk) << reply_;
  const auto got = client_.receive(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].bytes, bytes({0x37, 0x2e, 0x30, 0x00, 0xFF}));
  EXPECT_EQ(outRecords().back()->status, DecodeStatus::ShortHeader);
}

// These settings change server 0. "retry 4 7" gives the resend interval in seconds (4 becomes 4000
// ms) and then the resend count. "sizeorder le" selects Little.
TEST_F(SimControlTest, SettingsChangeTheAnswers) {
  const char *lines[] = {"login fail", "firstcall 1", "service 3", "signature ABC", "version 6.0", "sizeorder le",
                         "retry 4 7", "invalid on", "silent on", "wrongport on", "redirectpush off"};
  for (const char *line : lines) ASSERT_EQ(run(line), kControlOk) << line << ": " << reply_;
  const Behaviour &b = sim_.behaviour(0);
  EXPECT_EQ(b.login, Reply::Fail);
  EXPECT_EQ(b.firstCall, 1);
  EXPECT_EQ(b.service, 3);
  EXPECT_EQ(b.signature, "ABC");
  EXPECT_EQ(b.version, "6.0");
  EXPECT_EQ(b.sizeOrder, SizeOrder::Little);
  EXPECT_EQ(b.resendMs, 4000);
  EXPECT_EQ(b.maxResends, 7);
  EXPECT_TRUE(b.invalid && b.silent && b.wrongPort);
  EXPECT_FALSE(b.redirectPush);

  // "fault dir in" turns fault injection on for incoming datagrams and off for outgoing ones.
  // "fault off" zeroes the percentages.
  ASSERT_EQ(run("fault drop 10"), kControlOk);
  ASSERT_EQ(run("fault reorder 30"), kControlOk);
  ASSERT_EQ(run("fault delayms 250"), kControlOk);
  ASSERT_EQ(run("fault dir in"), kControlOk);
  EXPECT_EQ(sim_.faults().dropPercent, 10);
  EXPECT_EQ(sim_.faults().reorderPercent, 30);
  EXPECT_EQ(sim_.faults().delayMs, 250);
  EXPECT_TRUE(sim_.faults().incoming);
  EXPECT_FALSE(sim_.faults().outgoing);
  ASSERT_EQ(run("fault off"), kControlOk);
  EXPECT_EQ(sim_.faults().dropPercent + sim_.faults().reorderPercent, 0);
  ASSERT_EQ(run("status"), kControlOk);
  // The status reply names each server as "S<index> <kind> <address>:<port>".
  EXPECT_NE(reply_.find("S0 MAP 127.0.0.1:"), std::string::npos) << reply_;
}

// Once "decision drop" is set, the first new decision and every later copy of it are dropped
// without an ACK or an answer. Each copy is recorded as Dropped with the note "lost decision".
TEST_F(SimControlTest, DroppedDecisionIsLostWithEveryCopy) {
  login();
  ASSERT_EQ(run("decision drop"), kControlOk) << reply_;
  const std::string lost = clientPacket("7.0", "5551234567", "001", 'd', "42");
  for (int copy = 0; copy < 3; ++copy) deliver(lost);
  EXPECT_TRUE(client_.receive(1, 300).empty()) << "neither acknowledged nor answered";
  int dropped = 0;
  for (const Record &r : sim_.records())
    if (r.dir == Direction::In && r.command == 'd') {
      EXPECT_EQ(r.fate, Fate::Dropped);
      EXPECT_EQ(r.note, "lost decision");
      ++dropped;
    }
  EXPECT_EQ(dropped, 3);
  // Only that one: the next decision is acknowledged and answered.
  deliver(clientPacket("7.0", "5551234567", "002", 'd', "43"));
  EXPECT_EQ(client_.receive(2, 2000).size(), 2u);
  EXPECT_EQ(sim_.stats().decisions, 1u);
  // An extra argument after "decision drop" is refused.
  EXPECT_EQ(run("decision drop x"), kControlError);
}

// Every bad line must be refused before anything is sent, so the record count stays the same. "@1"
// names a server the fixture does not have. Percentages above 100 or below 0 are refused, and so
// is a zero resend interval.
TEST_F(SimControlTest, BadLinesAreRefusedWithoutEffect) {
  login();
  const size_t before = sim_.records().size();
  const char *bad[] = {"frobnicate",       "call",           "call x Jane 555",    "call 1 Jane",
                       "@1 duty",          "@x duty",        "login maybe",        "fault drop 101",
                       "fault drop -1",    "fault jitter 5", "invalid perhaps",    "raw 4",
                       "raw zz",           "raw",            "config",             "config bogus 1",
                       "version 7.0.123",  "retry 0 1",      "seed x",             "packet ab x",
                       "disconnect",       "service ten"};
  for (const char *line : bad) EXPECT_EQ(run(line), kControlError) << line;
  EXPECT_EQ(sim_.records().size(), before);
  // Empty lines and lines starting with '#' succeed and do nothing; "quit" has its own result.
  EXPECT_EQ(run(""), kControlOk);
  EXPECT_EQ(run("# a comment"), kControlOk);
  EXPECT_EQ(run("quit"), kControlQuit);
}

// The form is "address:port" with an optional ",map" or ",redirect" (map when left out). Port 0 is
// accepted; ports above 65535, unknown kinds, octets above 255, addresses of three parts and empty
// addresses are refused.
TEST(SimControlParse, ListenArguments) {
  struct Case {
    const char *text;
    bool ok;
    const char *addr;
    uint16_t port;
    ServerKind kind;
  } cases[] = {
      {"127.0.0.1:10002", true, "127.0.0.1", 10002, ServerKind::Map},
      {"0.0.0.0:9,redirect", true, "0.0.0.0", 9, ServerKind::Redirect},
      {"10.1.2.3:0,map", true, "10.1.2.3", 0, ServerKind::Map},
      {"127.0.0.1", false, "", 0, ServerKind::Map},
      {"127.0.0.1:70000", false, "", 0, ServerKind::Map},
      {"127.0.0.1:10002,proxy", false, "", 0, ServerKind::Map},
      {"256.0.0.1:1", false, "", 0, ServerKind::Map},
      {"1.2.3:1", false, "", 0, ServerKind::Map},
      {":1", false, "", 0, ServerKind::Map},
  };
  for (const Case &c : cases) {
    std::string addr;
    uint16_t port = 0;
    ServerKind kind = ServerKind::Map;
    ASSERT_EQ(parseListen(c.text, addr, port, kind), c.ok) << c.text;
    // After a refusal the output values are not checked.
    if (!c.ok) continue;
    EXPECT_EQ(addr, c.addr);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(kind, c.kind);
  }
}

// Pairs of hex digits may be separated by spaces, and either case is accepted. The last argument
// caps the byte count: "0aff" is exactly 2 bytes, but three bytes exceed it. An odd digit count or
// a non-hex letter is refused.
TEST(SimControlParse, HexBytes) {
  std::string out;
  EXPECT_TRUE(parseHex("00 ff 7A", out, 10));
  EXPECT_EQ(out, bytes({0, 0xFF, 0x7A}));
  EXPECT_TRUE(parseHex("0aff", out, 2));
  EXPECT_FALSE(parseHex("0aff01", out, 2));  // over the cap
  EXPECT_FALSE(parseHex("abc", out, 10));
  EXPECT_FALSE(parseHex("0g", out, 10));
}

}  // namespace
}  // namespace nuvsim_test

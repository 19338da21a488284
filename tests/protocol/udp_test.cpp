/*
 * Exercises the UDP layer over real loopback sockets. It covers parsing and looking up remote
 * addresses, opening and closing local sockets, sending and receiving datagrams, and naming
 * Windows Sockets error codes. A global environment starts the socket library before any test and
 * cleans it up after all of them. The LoopbackPair fixture binds two sockets on system-chosen
 * ports and makes only the server non-blocking. It then builds a remote record for each socket;
 * Receive waits for readability before reading, so the tests do not depend on timing. TraceCapture
 * gathers trace text so tests can check which paths logged a lookup or a warning.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/packet.h"
#include "protocol/udp.h"
#include "support/engine_rig.h"
#include "trace_capture.h"

namespace {

// Windows Sockets must be started before any socket call (Wine included).
class SocketEnvironment : public ::testing::Environment {
 public:
  // ASSERT here records a fatal failure before any test runs, so a library that did not start is
  // reported at once rather than as failures scattered through the socket tests.
  void SetUp() override { ASSERT_EQ(0, PlatSockStartup()); }
  void TearDown() override { PlatSockCleanup(); }
};
// gtest takes ownership of the environment; the pointer is kept only so the registration runs
// during static initialisation.
const auto *const socketEnvironment = ::testing::AddGlobalTestEnvironment(new SocketEnvironment);

// Gives the four address bytes as one word, so a test can compare the whole IPv4 address with zero
// in one check; memcpy avoids an unaligned or aliasing read.
uint32_t AddrWord(const PlatSockAddr &a) {
  uint32_t v;
  std::memcpy(&v, a.addr, 4);
  return v;
}

// Two sockets on the loopback interface, each knowing the other as remote.
class LoopbackPair : public ::testing::Test {
 protected:
  // Zero-initialised so TearDown can close both records even when SetUp stops part way; closing a
  // record whose socket is 0 is tolerated, which ClosedSocketFailsWithoutCrashing also relies on.
  UdpLocal server{};
  UdpLocal client{};
  UdpRemote toServer{};
  UdpRemote toClient{};

  void SetUp() override {
    // Port 0 lets the system pick a free port, so runs do not collide; PortOf reads the chosen
    // port back.
    ASSERT_EQ(0, UDP_openSocketLocal(&server, "127.0.0.1", 0));
    ASSERT_EQ(0, UDP_openSocketLocal(&client, "127.0.0.1", 0));
    // Only the server reads without blocking: with nothing queued its read returns at once, which
    // NoDatagramWaitingReadsZero depends on.
    ASSERT_EQ(0, PlatSockSetNonBlocking(server.socket));
    // The remote records must be built after both binds, because they need the ports the system
    // chose.
    ASSERT_EQ(0, UDP_specifySocketRemote(&toServer, "127.0.0.1", PortOf(server)));
    ASSERT_EQ(0, UDP_specifySocketRemote(&toClient, "127.0.0.1", PortOf(client)));
  }
  void TearDown() override {
    UDP_closeSocket(&server);
    UDP_closeSocket(&client);
  }
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a helper that returns a
  // value.
  static uint16_t PortOf(const UdpLocal &l) {
    PlatSockAddr a{};
    EXPECT_EQ(0, PlatSockLocalAddress(l.socket, &a));
    return UdpAddressPort(a);
  }
  // Waits for the datagram in flight (not for time to pass), then reads it.
  int Receive(void *buf, int size) {
    // Five-second ceiling; the wait returns 1 once a datagram is queued, so the read after it does
    // not take the nothing-waiting path.
    EXPECT_EQ(1, PlatSockWaitReadable(server.socket, 5000));
    return UDP_recvPacket(&server, buf, size);
  }
};

}  // namespace

TEST(UdpRemoteAddress, DottedAddressFillsTheSocketAddress) {
  TraceCapture trace;
  UdpRemote r;
  // The 0x5A fill shows that the call writes every byte checked below, rather than the test
  // leaning on a zeroed record.
  std::memset(&r, 0x5A, sizeof r);
  ASSERT_EQ(0, UDP_specifySocketRemote(&r, "192.0.2.7", 10002));
  EXPECT_STREQ("192.0.2.7", r.host);
  EXPECT_EQ(10002, r.port);
  const uint8_t expect[16] = {2, 0, 0x27, 0x12, 192, 0, 2, 7, 0, 0, 0, 0, 0, 0, 0, 0};
  // All 16 bytes are compared, so any padding left at 0x5A fails the test.
  EXPECT_EQ(0, std::memcmp(expect, &r.address, 16));
  EXPECT_EQ("", trace.text);  // no lookup for dotted text
}

TEST(UdpRemoteAddress, UnusableAddressesAreRejected) {
  struct Case {
    const char *host;
    const char *trace;
  } cases[] = {
      {nullptr, ""},
      {"", ""},
      {"0.0.0.0", ""},
      {"255.255.255.255", ""},
      {"1host.example", ""},  // begins with a digit: parsed, never looked up
      {"192.0.2.300", ""},
      {"no-such-host.invalid", "DNS Lookup on \"no-such-host.invalid\"\r\n"},
  };
  // Each case gets its own capture, so only the unresolvable name is seen to reach the lookup and
  // trace it.
  for (const Case &c : cases) {
    TraceCapture trace;
    UdpRemote r{};
    EXPECT_EQ(1, UDP_specifySocketRemote(&r, c.host, 10002)) << (c.host ? c.host : "(none)");
    EXPECT_EQ(c.trace, trace.text);
  }
  // A null record is refused with the same 1 as an unusable address.
  EXPECT_EQ(1, UDP_specifySocketRemote(nullptr, "192.0.2.7", 1));
}

TEST(UdpRemoteAddress, HostNameIsLookedUpAndTraced) {
  TraceCapture trace;
  UdpRemote r{};
  ASSERT_EQ(0, UDP_specifySocketRemote(&r, "localhost", 10002));
  EXPECT_EQ("DNS Lookup on \"localhost\"\r\n", trace.text);
  EXPECT_EQ(2, r.address.family);
  EXPECT_EQ(10002, UdpAddressPort(r.address));
  EXPECT_EQ(127, r.address.addr[0]);

  PlatSockAddr a;
  // On a 0x5A-filled address, UDP_gethostbyname must leave the port at 0 and clear the eight
  // padding bytes, unlike UDP_specifySocketRemote, which sets the port.
  std::memset(&a, 0x5A, sizeof a);
  ASSERT_EQ(0, UDP_gethostbyname("localhost", &a));
  EXPECT_EQ(0, UdpAddressPort(a));
  const uint8_t zero[8] = {};
  EXPECT_EQ(0, std::memcmp(zero, a.zero, 8));
}

TEST(UdpRemoteAddress, OverlongHostTextIsCutAndTerminated) {
  const std::string longName(300, 'h');
  UdpRemote r{};
  // The 300-character name fails to resolve, yet the stored host text is still cut to 127
  // characters and terminated.
  EXPECT_EQ(1, UDP_specifySocketRemote(&r, longName.c_str(), 1));
  EXPECT_EQ(127u, std::strlen(r.host));
  UdpLocal l{};
  // The result of the open is not checked; only the copied host text matters, and the record is
  // closed either way.
  UDP_openSocketLocal(&l, longName.c_str(), 0);
  EXPECT_EQ(127u, std::strlen(l.host));
  UDP_closeSocket(&l);
}

TEST(UdpLocalSocket, OpensOnAnyAddressAndCloses) {
  UdpLocal l;
  std::memset(&l, 0x5A, sizeof l);
  // A null host binds on any address: host stays empty and bound holds family 2, a zero address
  // and the requested port 0.
  ASSERT_EQ(0, UDP_openSocketLocal(&l, nullptr, 0));
  EXPECT_NE(0u, l.socket);
  EXPECT_STREQ("", l.host);
  EXPECT_EQ(2, l.bound.family);
  EXPECT_EQ(0u, AddrWord(l.bound));
  EXPECT_EQ(0, UdpAddressPort(l.bound));
  UDP_closeSocket(&l);
  // Closing zeroes the handle; closing a null record is tolerated, and opening into null returns
  // -1.
  EXPECT_EQ(0u, l.socket);
  UDP_closeSocket(nullptr);
  EXPECT_EQ(-1, UDP_openSocketLocal(nullptr, nullptr, 0));
}

TEST(UdpLocalSocket, BindFailureClosesTheSocket) {
  UdpLocal first{};
  ASSERT_EQ(0, UDP_openSocketLocal(&first, "127.0.0.1", 0));
  PlatSockAddr a{};
  ASSERT_EQ(0, PlatSockLocalAddress(first.socket, &a));

  UdpLocal second{};
  // The port is already held by first, so the bind fails with -2; the new socket is closed with
  // its handle zeroed, while the requested port stays in port.
  EXPECT_EQ(-2, UDP_openSocketLocal(&second, "127.0.0.1", UdpAddressPort(a)));
  EXPECT_EQ(0u, second.socket);
  EXPECT_EQ(UdpAddressPort(a), second.port);
  UDP_closeSocket(&first);
}

TEST_F(LoopbackPair, DatagramTravelsWithItsSource) {
  uint8_t out[kPacketSlotSize];
  // The login packet comes to 43 bytes for these fields, and the same count is checked on send and
  // on receipt.
  const int n = NuvPacketBuild(out, sizeof out, "7.0", "2045553636", NuvPacketSequenceField(0),
                               CMD_LOGIN, "abcde:1");
  ASSERT_EQ(43, UDP_sendPacket(&client, &toServer, out, n));

  uint8_t in[kPacketReceiveSize];
  ASSERT_EQ(43, Receive(in, sizeof in));
  EXPECT_EQ(0, std::memcmp(out, in, 43));
  // sourceLength is the size the receive reported for the sender's address; 16 is the size of an
  // IPv4 socket address.
  EXPECT_EQ(16, server.sourceLength);
  EXPECT_EQ(2, server.source.family);
  EXPECT_TRUE(UdpSameEndpoint(server.source, toClient.address));
}

TEST_F(LoopbackPair, NoDatagramWaitingReadsZero) {
  uint8_t in[64];
  // With nothing queued, the read gives 0 rather than -1 and leaves the would-block code as the
  // last error.
  EXPECT_EQ(0, UDP_recvPacket(&server, in, sizeof in));
  EXPECT_EQ(kWsaEWouldBlock, PlatSockLastError());
  EXPECT_STREQ("WSAEWOULDBLOCK", GetWSAErrorString(PlatSockLastError()));
}

TEST_F(LoopbackPair, EmptyDatagramIsToldApartWithItsSender) {
  ASSERT_EQ(0, UDP_sendPacket(&client, &toServer, "", 0));
  uint8_t in[64];
  // A zero-length datagram comes back as kUdpEmptyDatagram, so it is not mistaken for the 0 of
  // nothing waiting, and its sender is still recorded.
  EXPECT_EQ(kUdpEmptyDatagram, Receive(in, sizeof in));
  EXPECT_TRUE(UdpSameEndpoint(server.source, toClient.address));
}

TEST_F(LoopbackPair, ClosedSocketFailsWithoutCrashing) {
  UDP_closeSocket(&client);
  // Once the handle is 0, send and receive return -1 instead of using it, and a null local record
  // is refused the same way.
  EXPECT_EQ(-1, UDP_sendPacket(&client, &toServer, "x", 1));
  uint8_t in[8];
  EXPECT_EQ(-1, UDP_recvPacket(&client, in, sizeof in));
  EXPECT_EQ(-1, UDP_sendPacket(nullptr, &toServer, "x", 1));
}

TEST_F(LoopbackPair, ClosedPortErrorReadsAsNothingWaiting) {
  // Windows reports an earlier datagram's ICMP "port unreachable" as the next
  // read's error; only these two codes are passed over.
  struct Case {
    int error;
    int result;
    const char *trace;
  } cases[] = {
      {kWsaEConnReset, 0, "Warning: Ignored receive error WSAECONNRESET\r\n"},
      {kWsaEConnRefused, 0, "Warning: Ignored receive error WSAECONNREFUSED\r\n"},
      {10050, -1, ""},  // WSAENETDOWN stays a read error
  };
  for (const Case &c : cases) {
    TraceCapture trace;
    uint8_t in[64];
    {
      // Makes the next receive on the server socket fail once with the given code; hits counts the
      // calls intercepted, and the fault ends with its scope before the recovery check.
      nuvtest::SocketFault fault(server.socket, PLAT_SOCK_RECV, c.error, 1);
      EXPECT_EQ(c.result, UDP_recvPacket(&server, in, sizeof in)) << c.error;
      EXPECT_EQ(1, fault.hits);
    }
    EXPECT_EQ(c.trace, trace.text);
    // The socket carries on with the next datagram.
    ASSERT_EQ(3, UDP_sendPacket(&client, &toServer, "abc", 3));
    EXPECT_EQ(3, Receive(in, sizeof in)) << c.error;
  }
}

TEST_F(LoopbackPair, DatagramLongerThanTheBufferIsRefusedWhole) {
  constexpr int kSize = 10240;
  std::vector<uint8_t> out(kSize + 1, 'L');
  std::vector<uint8_t> in(kSize + 64, 0xEE);
  ASSERT_EQ(kSize + 1, UDP_sendPacket(&client, &toServer, out.data(), kSize + 1));
  // Passed over as nothing read; the platform reports why.
  EXPECT_EQ(0, Receive(in.data(), kSize));
  EXPECT_EQ(kWsaEMsgSize, PlatSockLastError());
  // The bytes past the size given to the read keep their 0xEE fill, so the refused read wrote
  // nothing beyond its buffer.
  for (int i = kSize; i < kSize + 64; ++i) ASSERT_EQ(0xEE, in[static_cast<size_t>(i)]) << i;
  // Consumed: nothing of it is left for the next read.
  EXPECT_EQ(0, UDP_recvPacket(&server, in.data(), kSize));

  // A datagram that just fits is read whole.
  ASSERT_EQ(kSize, UDP_sendPacket(&client, &toServer, out.data(), kSize));
  EXPECT_EQ(kSize, Receive(in.data(), kSize));
  // Exactly kSize bytes fit; the byte after them is left untouched.
  EXPECT_EQ(0xEE, in[kSize]);
}

TEST(UdpErrorNames, WindowsSocketsCodes) {
  struct Case {
    int code;
    const char *name;
  } cases[] = {
      {10035, "WSAEWOULDBLOCK"},     {10004, "WSAEINTR"},          {10048, "WSAEADDRINUSE"},
      {10065, "WSAEHOSTUNREACH"},    {10091, "WSASYSNOTREADY"},    {10093, "WSANOTINITIALISED"},
      {10101, "WSAEDISCON"},         {11001, "WSAHOST_NOT_FOUND"}, {11004, "WSANO_DATA"},
      {0, "Unknown Error Code"},     {10066, "Unknown Error Code"}, {-1, "Unknown Error Code"},
      {10000, "Unknown Error Code"}, {11005, "Unknown Error Code"},
  };
  // Codes outside the table, including 0 and negatives, all map to the same fallback text.
  for (const Case &c : cases) EXPECT_STREQ(c.name, GetWSAErrorString(c.code)) << c.code;
}

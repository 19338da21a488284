// Which remote-access connection is the dial-up line.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "shell/dialup_pick.h"

namespace {

TEST(DialUpPick, OnlyModemAndIsdnInAnyCaseAreDialUp) {
  const struct {
    const char *type;
    int dialUp;
  } cases[] = {
      {"modem", 1}, {"MODEM", 1}, {"Modem", 1}, {"isdn", 1}, {"ISDN", 1}, {"iSdN", 1},
      {"vpn", 0},   {"PPPoE", 0}, {"pad", 0},   {"x25", 0},  {"serial", 0}, {"", 0},
      {"modem ", 0}, {" modem", 0}, {"modems", 0}, {"mode", 0}, {"isd", 0}, {"isdn2", 0},
  };
  for (const auto &c : cases) {
    char field[kDialUpDeviceTypeSize] = {};
    std::strncpy(field, c.type, sizeof field - 1);
    EXPECT_EQ(c.dialUp, IsDialUpDeviceType(field, sizeof field)) << '"' << c.type << '"';
  }
  EXPECT_EQ(0, IsDialUpDeviceType(nullptr, 17));
}

TEST(DialUpPick, ATypeIsReadOnlyWithinItsRoom) {
  // "modem" filling the room exactly, without a terminator: still a modem.
  const char exact[5] = {'m', 'o', 'd', 'e', 'm'};
  EXPECT_EQ(1, IsDialUpDeviceType(exact, sizeof exact));
  // A room too small for the word is not read beyond.
  EXPECT_EQ(0, IsDialUpDeviceType(exact, 4));
  // A full field of letters that only begins with the word is another type.
  char full[kDialUpDeviceTypeSize];
  std::memset(full, 'x', sizeof full);
  std::memcpy(full, "isdn", 4);
  EXPECT_EQ(0, IsDialUpDeviceType(full, sizeof full));
}

TEST(DialUpPick, TheFirstDialUpConnectionWhereverItStands) {
  using Types = char[4][kDialUpDeviceTypeSize];
  const struct {
    std::initializer_list<const char *> types;
    int picked;
  } cases[] = {
      {{}, -1},
      {{"modem"}, 0},
      {{"vpn"}, -1},
      {{"vpn", "modem"}, 1},
      {{"PPPoE", "VPN", "ISDN"}, 2},
      {{"vpn", "PPPoE", "vpn", "pad"}, -1},
      {{"modem", "isdn"}, 0},
      {{"vpn", "isdn", "modem"}, 1},
  };
  for (const auto &c : cases) {
    Types types = {};
    int n = 0;
    for (const char *t : c.types) std::strncpy(types[n++], t, kDialUpDeviceTypeSize - 1);
    EXPECT_EQ(c.picked, PickDialUpConnection(types, n)) << "case with " << n << " connections";
  }
  Types modems = {"modem", "modem", "modem", "modem"};
  EXPECT_EQ(-1, PickDialUpConnection(modems, 0));
  EXPECT_EQ(-1, PickDialUpConnection(modems, -3));
  EXPECT_EQ(-1, PickDialUpConnection(nullptr, 4));
}

}  // namespace

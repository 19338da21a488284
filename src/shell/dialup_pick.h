#pragma once
// Which of the remote-access service's connections is the dial-up line. The
// service also lists VPN tunnels and broadband (PPPoE) links, in no promised
// order; only a modem or ISDN connection holds the telephone line, so only
// such a connection counts as the dial-up and only it is ever hung up.

#include <cstddef>

// Room of a connection's device type text as the service reports it
// ("modem", "isdn", "vpn", "PPPoE", ...), terminator included.
constexpr std::size_t kDialUpDeviceTypeSize = 17;

// 1 when the device type (at most size bytes, a terminator not required) is
// "modem" or "isdn" in any case; 0 for anything else, an empty or null text too.
int IsDialUpDeviceType(const char *type, std::size_t size);

// The index of the first of count connections whose device type is a dial-up
// line; -1 when there is none (count 0 or below, or types null, too).
int PickDialUpConnection(const char (*types)[kDialUpDeviceTypeSize], int count);

/*
 * Drives the client's protocol core from a terminal. CliParseArgs reads the options, and CliStart
 * loads NUV.INI, stores any given number and password, checks the account and starts the protocol
 * on nuvLogin. The caller's loop then calls CliSocketReadable for each waiting datagram, CliTick
 * once a second and CliCommand for each input line, and CliStop ends the run. CliStart must
 * succeed before the others run, since they all use nuvLogin and its socket. Every result goes out
 * as one flushed line through CliEmit, and each entry point ends with CliReportLogin, which writes
 * LOGIN only on a change.
 */
#include "cli.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/config.h"
#include "config/settings.h"
#include "config/validate.h"
#include "platform/string_table.h"
#include "platform/udp_socket.h"
#include "protocol/app_hooks.h"
#include "protocol/event.h"
#include "protocol/nuvproto.h"
#include "protocol/packet.h"
#include "protocol/trace.h"

namespace {

// The main timer's network watchdog: the first check one tick after start,
// then every four ticks.
int NetWatchDog = 1;
// The last LOGIN state written. Starting at 0 means no "LOGIN 0" line at start, only "LOGIN 1"
// when the flag first turns on.
int ReportedLogin = 0;

// ---------------------------------------------------------------------------
// Trace lines arrive in pieces ("High-level transmit req failed: " and then
// the status name); a TRACE line is written for each completed "\r\n" line.
std::string TracePending;
// A trace that never brings "\r\n" would otherwise grow without end. Past this many bytes,
// whatever is pending goes out as one TRACE line.
constexpr size_t kTraceLineMax = 16384;

// CliStart installs this as the trace sink when --trace is given. A piece without "\r\n" is only
// kept; a later piece that brings "\r\n" completes it. The text before each "\r\n" is written and
// the pair itself is dropped.
void TraceText(void *, const char *text) {
  TracePending += text;
  size_t end;
  while ((end = TracePending.find("\r\n")) != std::string::npos) {
    CliEmit("TRACE\t" + CliEscape(std::string_view(TracePending).substr(0, end)));
    TracePending.erase(0, end + 2);
  }
  if (TracePending.size() > kTraceLineMax) {
    CliEmit("TRACE\t" + CliEscape(TracePending));
    TracePending.clear();
  }
}

// ---------------------------------------------------------------------------
// Reading numbers of the command lines.

std::vector<std::string_view> Words(std::string_view line, size_t max,
                                    std::string_view *rest = nullptr) {
  // Splits off at most max words at spaces, tabs and carriage returns, and *rest gets what follows
  // them with outer blanks trimmed. Example: "transfer 5 7 (204) 555-3636" with max 3 gives
  // transfer, 5 and 7, with rest "(204) 555-3636". Counting \r as blank lets lines ended by \r\n
  // read like lines ended by \n.
  std::vector<std::string_view> words;
  size_t i = 0;
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size() && words.size() < max) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) break;
    size_t j = i;
    while (j < line.size() && !blank(line[j])) ++j;
    words.push_back(line.substr(i, j - i));
    i = j;
  }
  if (rest) {
    while (i < line.size() && blank(line[i])) ++i;
    size_t end = line.size();
    while (end > i && blank(line[end - 1])) --end;
    *rest = line.substr(i, end - i);
  }
  return words;
}

// Decimal, within [lo, hi]; false for anything else.
bool ReadDecimal(std::string_view word, long long lo, long long hi, long long *out) {
  size_t i = 0;
  const bool negative = !word.empty() && word[0] == '-';
  if (negative || (!word.empty() && word[0] == '+')) ++i;
  // At most 12 digits are allowed; 999999999999 fits a long long with room to spare, so v cannot
  // overflow. "", "-" and "+" alone are refused. The range is checked after the sign, so "-5"
  // fails when lo is 0.
  if (i >= word.size() || word.size() - i > 12) return false;
  long long v = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return false;
    v = v * 10 + (word[i] - '0');
  }
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool ReadCall(std::string_view sessionWord, std::string_view callWord, unsigned *sessionId,
              int *callId) {
  long long s = 0, c = 0;
  // sessionId takes the whole unsigned 32-bit range and callId the whole int range, so the casts
  // below keep the value.
  if (!ReadDecimal(sessionWord, 0, 0xFFFFFFFFll, &s)) return false;
  if (!ReadDecimal(callWord, -2147483647ll - 1, 2147483647ll, &c)) return false;
  *sessionId = static_cast<unsigned>(s);
  *callId = static_cast<int>(c);
  return true;
}

void Complain(const std::string &text) {
  std::fprintf(stderr, "nuvcli: %s\n", text.c_str());
  std::fflush(stderr);
}

// A decision goes to the server that reported the call.
int Decide(unsigned sessionId, char command, const char *text, int callId, int b) {
  // Every decision writes SENT with the transmit status, whether or not the transmit succeeded.
  const int status = NuvProtoTransmit(&nuvLogin, sessionId, command, text, callId, b);
  CliEmit("SENT\t" + std::to_string(status));
  return status;
}

// Copies at most size - 1 characters and terminates.
void CopyText(char *dst, size_t size, const char *src) {
  // size must be at least 1. A null src gives an empty string, and a longer src is cut: size 4
  // keeps 3 characters.
  size_t n = 0;
  if (src)
    while (n + 1 < size && src[n]) ++n;
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// "%d" of a settings text; false when it holds no number.
bool ScanInt(const char *text, int *out) { return std::sscanf(text, "%d", out) == 1; }

}  // namespace

// ---------------------------------------------------------------------------

std::string CliEscape(std::string_view text) {
  // Only \n and \r are replaced, each by two characters; every other byte passes unchanged.
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else
      out += c;
  }
  return out;
}

void CliEmit(const std::string &line) {
  // Flushing after each line lets a program reading through a pipe see every event as it happens.
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void CliReportLogin() {
  const int now = LoggedIn ? 1 : 0;
  // Nothing is written unless the state changed.
  if (now == ReportedLogin) return;
  ReportedLogin = now;
  CliEmit(std::string("LOGIN\t") + (now ? "1" : "0"));
}

const char *CliUsage() {
  return "usage: nuvcli [--number N] [--password P] [--trace]\n"
         "  Runs the client's protocol core in the current folder with its NUV.INI.\n"
         "  --number, --password  store the monitored number and the password\n"
         "  --trace               also write the protocol trace (TRACE lines)\n"
         "Commands on standard input (sessionId and callId in decimal):\n"
         "  answer S C | transfer S C NUMBER | ack S C | ignore S C | willcall S C\n"
         "  network up | network down | quit\n";
}

bool CliParseArgs(int argc, char **argv, CliOptions *options, std::string *error) {
  // Options are read in order, and a repeated --number or --password keeps the last value. A value
  // option in last place has nothing after it and counts as incomplete.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--number" || arg == "--password") && i + 1 < argc) {
      (arg == "--number" ? options->number : options->password) = argv[++i];
    } else if (arg == "--trace") {
      options->trace = true;
    } else if (arg == "--help" || arg == "-h") {
      options->help = true;
    } else {
      *error = "unknown or incomplete option: " + std::string(arg);
      return false;
    }
  }
  return true;
}

int CliStart(const CliOptions &options) {
  // The sink is installed first, so the trace of the start itself is captured.
  if (options.trace) Debug_SetSink(&TraceText, nullptr, nullptr);

  // As the program's start: service profile, SERVICE default, settings.
  InitServiceProfile();
  char serviceDefault[96];
  // The string-table default for SERVICE is kept here because it also serves as the service number
  // when Config.SERVICE holds none.
  PlatLoadString(kIdsServiceDefault, serviceDefault, sizeof serviceDefault);
  InitDefaultService(serviceDefault);
  GetInfoFile();

  // The options are what the password dialog would be given: its buffers
  // start from the stored values, OK checks both and saves them together.
  if (options.number || options.password) {
    // The dialog buffers start from the stored values, so giving only --number keeps the stored
    // password. Both values are checked before anything is saved.
    CopyText(PasswordDlgNumber, sizeof PasswordDlgNumber, Config.USERID);
    CopyText(PasswordDlgPassword, sizeof PasswordDlgPassword, Config.PASSWORD);
    if (options.number) {
      // Leaving the number field shows the pretty form (a seven-digit number
      // takes the stored area code).
      char typed[kPasswordDlgTextSize];
      // A copy bounded to the dialog's field size is passed, not the argument itself.
      CopyText(typed, sizeof typed, options.number);
      CopyText(PasswordDlgNumber, sizeof PasswordDlgNumber, MakePhoneNumberPretty(typed));
    }
    if (options.password) CopyText(PasswordDlgPassword, sizeof PasswordDlgPassword, options.password);
    // A failing check returns before the save, so NUV.INI keeps its old account.
    if (!CheckNUVNumber(nullptr, PasswordDlgNumber, 0)) {
      Complain("the number must have 10 digits, including the area code, e.g. (204) 555-3636");
      return kCliExitNoAccount;
    }
    if (!CheckPassword(nullptr, PasswordDlgPassword, 0, 0)) {
      Complain("the password must be 5 to 11 characters from blank to '~', without ':'");
      return kCliExitNoAccount;
    }
    CopyText(Config.USERID, sizeof Config.USERID, PasswordDlgNumber);
    CopyText(Config.PASSWORD, sizeof Config.PASSWORD, PasswordDlgPassword);
    SaveInfoFile();
  }

  // The account check of the main window's creation.
  const int numberOk = CheckConfigNUVNumber();
  const int passwordOk = CheckConfigPassword();
  // A stored password that fails its check is cleared in memory only; the return below follows in
  // that case anyway.
  if (!passwordOk) Config.PASSWORD[0] = '\0';
  if (!numberOk || !passwordOk) {
    Complain("no valid monitored number and password stored in NUV.INI; "
             "give them with --number and --password");
    return kCliExitNoAccount;
  }

  // Protocol start, field by field as the main window's creation fills it.
  char userId[kConfigFieldSize];
  // The protocol gets the number as CrunchPhoneNumber returns it, copied into a local buffer of
  // field size.
  CopyText(userId, sizeof userId, CrunchPhoneNumber(Config.USERID));
  NuvProtoParams params{};
  params.userId = userId;
  params.password = Config.PASSWORD;
  params.version = Config.VERSION;
  // service comes from Config.SERVICE, else the string-table default, else -1. Every other setting
  // that holds no number also becomes -1, and retryInterval is always -1.
  if (!ScanInt(Config.SERVICE, &params.service) &&
      !ScanInt(serviceDefault, &params.service))
    params.service = -1;
  if (!ScanInt(Config.PACKETTIMEOUT, &params.packetTimeout)) params.packetTimeout = -1;
  params.retryInterval = -1;
  if (!ScanInt(Config.DUTY, &params.dutySeconds)) params.dutySeconds = -1;
  if (!ScanInt(Config.PACKETRESENDS, &params.maxResends)) params.maxResends = -1;
  params.fallbackSeconds = static_cast<int>(Config_readOnly.fallbackSeconds);
  params.switchSeconds = static_cast<int>(Config_readOnly.switchSeconds);
  params.loginValidSeconds = static_cast<int>(Config_readOnly.loginValidSeconds);
  params.fallbackCallback = &NuvEventProvideFallbackServer;
  const int status = NuvProtoInit(&nuvLogin, &params);
  // Socket creation and bind errors get a hint appended to the message.
  if (status != 0) {
    Complain("the protocol could not start: error " + std::to_string(status) +
             (status == ESOCKCREATE || status == ESOCKBIND || status == ESOCK
                  ? " (the UDP socket could not be created)"
                  : ""));
    return kCliExitStartFailed;
  }
  // RAS '1' selects connection type 1; anything else selects 0.
  NuvEventConnectionType(&nuvLogin, Config.RAS[0] == '1' ? 1 : 0);
  return kCliExitOk;
}

// The socket handle for the main loop's wait, valid only after CliStart has succeeded.
uintptr_t CliSocket() { return nuvLogin.local.socket; }

void CliSocketReadable() {
  // A nonzero status goes out as ERROR. The datagram may also have changed the login state, hence
  // the report.
  const int status = NuvProtoProcessIncoming(&nuvLogin);
  if (status != 0) CliEmit("ERROR\t" + std::to_string(status));
  CliReportLogin();
}

void CliTick() {
  // With NetWatchDog at 1, the first tick brings it to 0 and runs the check; each later check
  // comes four ticks after the previous one.
  if (NetWatchDog != 0 && --NetWatchDog == 0) {
    NetWatchDog = 4;
    // The network counts as always up, as with RAS "0".
    const int old = NetUp;
    NetUp = 1;
    // A network change is reported only when NetUp was not already 1, but the login check runs at
    // every watchdog check.
    if (NetUp != old) NuvEventNetworkChange(&nuvLogin, NetUp);
    NuvEventLoginChange(&nuvLogin);
  }
  // After the watchdog, the protocol's own tick runs first, then queued decision outcomes are
  // reported, then any login change.
  NuvProtoTimerTick(&nuvLogin);
  NuvEventReportDecisions(&nuvLogin);
  CliReportLogin();
}

bool CliCommand(std::string_view line) {
  std::string_view rest;
  // At most three words are split off, and anything after them lands in rest. Example: "ack 5 7
  // extra" gives rest "extra" and is refused below, while transfer needs rest for its number.
  const std::vector<std::string_view> w = Words(line, 3, &rest);
  if (w.empty()) return true;
  const std::string_view verb = w[0];

  // quit is the only command that returns false; every other line, valid or not, returns true.
  if (verb == "quit") return false;
  if (verb == "network") {
    // Only exactly "network up" or "network down" is accepted; anything more is refused.
    if (w.size() == 2 && rest.empty() && (w[1] == "up" || w[1] == "down")) {
      NuvEventNetworkChange(&nuvLogin, w[1] == "up" ? 1 : 0);
      CliReportLogin();
    } else {
      Complain("usage: network up|down");
    }
    return true;
  }

  unsigned sessionId = 0;
  int callId = 0;
  const bool decision = verb == "answer" || verb == "transfer" || verb == "ack" ||
                        verb == "ignore" || verb == "willcall";
  if (!decision) {
    Complain("unknown command: " + std::string(line));
    return true;
  }
  const bool needsNumber = verb == "transfer";
  if (w.size() != 3 || !ReadCall(w[1], w[2], &sessionId, &callId) ||
      (needsNumber ? rest.empty() : !rest.empty())) {
    Complain("usage: " + std::string(verb) + " sessionId callId" + (needsNumber ? " number" : ""));
    return true;
  }

  if (verb == "answer") {
    // Answer: the subscriber's own number, after the answer delay.
    const int delay = Config.USEAOL[0] == '0' ? 10 : std::atoi(Config.AOLTIMER);
    char own[kConfigFieldSize];
    CopyText(own, sizeof own, CrunchPhoneNumber(Config.USERID));
    const int status = Decide(sessionId, CMD_PACCEPT, own, callId, delay);
    // The hang-up after an answer happens only when the transmit did not return ESESS, RAS is '1'
    // and HANGUP is '0'.
    if (status != ESESS && Config.RAS[0] == '1' && Config.HANGUP[0] == '0')
      NuvEventHangupOnSuccess(&nuvLogin, CMD_PACCEPT);
  } else if (verb == "transfer") {
    char typed[kConfigFieldSize];
    // The typed number is cut to kConfigFieldSize - 1 bytes before CrunchPhoneNumber reduces it.
    CopyText(typed, sizeof typed, std::string(rest).c_str());
    char digits[kConfigFieldSize];
    CopyText(digits, sizeof digits, CrunchPhoneNumber(typed));
    Decide(sessionId, CMD_PACCEPT, digits, callId, 10);
  } else if (verb == "ack") {
    Decide(sessionId, CMD_PACKN, nullptr, callId, 0);
  } else if (verb == "ignore") {
    Decide(sessionId, CMD_PIGNORE, nullptr, callId, 0);
  } else {
    Decide(sessionId, CMD_PACKN2, nullptr, callId, -1);
  }
  CliReportLogin();
  return true;
}

void CliStop() {
  // The orderly exit logs out when the application counts itself logged in.
  if (LoggedIn) NuvProtoClusterLogout(&nuvLogin);
  // The logout above runs while the socket is still open. The settings are saved whether or not it
  // ran, and the trace sink is removed last.
  SaveInfoFile();
  UDP_closeSocket(&nuvLogin.local);
  Debug_SetSink(nullptr, nullptr, nullptr);
}

/*
 * Parses one line of operator text and carries it out against a Simulator, leaving the answer in
 * reply and returning kControlOk, kControlError or kControlQuit. The line is trimmed; blank lines
 * and lines starting with '#' do nothing. An optional leading "@N" word limits the command to
 * server N, and the next word picks the command. Send commands call the simulator's send methods
 * and `sent` turns their count or negative code into text. Setting commands change each addressed
 * server's Behaviour through configure, or the simulator's shared Faults directly. parseHex and
 * parseListen are also offered as helpers outside this parser.
 */
#include "control.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace nuvsim {

namespace {

// parseHex is given this as its cap, so a raw command with more bytes than this fails with the
// usage text instead of being cut short.
constexpr size_t kMaxRaw = 65507;  // largest UDP payload over IPv4

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Works on the view alone, without copying; an all-blank input gives an empty view.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Takes the next word off s; a word that starts with '"' runs to the next '"'.
std::string_view nextWord(std::string_view &s) {
  // Leading blanks are skipped, but trailing ones are left on s for the next call to trim. A
  // quoted word with no closing quote takes the rest of s. Example: s = `"Jo Ann" 555` gives w =
  // `Jo Ann` and leaves s = ` 555`.
  s = trim(s);
  // An empty result is how callers see a missing argument.
  if (s.empty()) return {};
  std::string_view w;
  if (s.front() == '"') {
    const size_t end = s.find('"', 1);
    w = s.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    s.remove_prefix(end == std::string_view::npos ? s.size() : end + 1);
  } else {
    size_t end = 0;
    while (end < s.size() && !isBlank(s[end])) ++end;
    w = s.substr(0, end);
    s.remove_prefix(end);
  }
  return w;
}

bool parseInt(std::string_view text, long lo, long hi, long &out) {
  // 20 characters plus the terminator always fit in the 24-byte buffer, so snprintf never
  // truncates a length that passes this check.
  if (text.empty() || text.size() > 20) return false;
  char buf[24];
  std::snprintf(buf, sizeof buf, "%.*s", int(text.size()), text.data());
  char *end = nullptr;
  const long v = std::strtol(buf, &end, 10);
  if (*end != 0 || v < lo || v > hi) return false;
  out = v;
  return true;
}

// The comma expression both stores the value and returns true in one statement.
bool parseOnOff(std::string_view text, bool &out) {
  if (text == "on" || text == "1") return out = true, true;
  if (text == "off" || text == "0") return out = false, true;
  return false;
}

bool parseReply(std::string_view text, Reply &out) {
  if (text == "success") return out = Reply::Success, true;
  if (text == "fail") return out = Reply::Fail, true;
  if (text == "silent") return out = Reply::Silent, true;
  return false;
}

// Any value other than Success or Fail is printed as "silent".
const char *replyName(Reply r) {
  return r == Reply::Success ? "success" : r == Reply::Fail ? "fail" : "silent";
}

// Lets every error path set its text and leave in a single `return fail(...)`.
ControlResult fail(std::string &reply, const char *text) {
  reply = text;
  return kControlError;
}

// The answer to an operator send: how many datagrams went out.
ControlResult sent(std::string &reply, int result, const char *what) {
  // kSimNoSlot and kSimTooLong get their own text. Any other negative code is reported as a bad
  // server index. A count of 0 is still success, e.g. "RESEND sent to 0 client(s)".
  if (result == kSimNoSlot) return fail(reply, "all resend slots are in use; nothing sent");
  if (result == kSimTooLong) return fail(reply, "payload too long");
  if (result < 0) return fail(reply, "bad server index");
  reply = std::string(what) + " sent to " + std::to_string(result) + " client(s)";
  return kControlOk;
}

}  // namespace

// Blanks may appear anywhere, even between the two digits of a byte, so "0a 1B" and "0a1b" give
// the same two bytes. Each pair is high nibble first; "4 1" gives 0x41. out is cleared first and
// may hold a partial result when false is returned.
bool parseHex(std::string_view text, std::string &out, size_t cap) {
  out.clear();
  int high = -1;
  for (char c : text) {
    if (isBlank(c)) continue;
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return false;
    if (high < 0) {
      high = v;
    } else {
      // Input longer than cap bytes fails as a whole rather than being truncated.
      if (out.size() == cap) return false;
      out += char(high << 4 | v);
      high = -1;
    }
  }
  // An odd number of digits leaves a lone high nibble and fails.
  return high < 0;
}

bool parseListen(std::string_view text, std::string &addr, uint16_t &port, ServerKind &kind) {
  kind = ServerKind::Map;
  const size_t comma = text.find(',');
  if (comma != std::string_view::npos) {
    const std::string_view k = text.substr(comma + 1);
    if (k == "map") kind = ServerKind::Map;
    else if (k == "redirect") kind = ServerKind::Redirect;
    else return false;
    text = text.substr(0, comma);
  }
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  long p = 0;
  if (!parseInt(text.substr(colon + 1), 0, 65535, p)) return false;
  addr.assign(text.substr(0, colon));
  uint32_t a;
  if (!parseIpv4(addr.c_str(), &a)) return false;
  port = uint16_t(p);
  return true;
}

const char *controlHelp() {
  return "commands (prefix @N to address server N only):\n"
         "  call <callId> <name> <number> [stamp]   PINCOMING (quote a name with blanks)\n"
         "  disconnect <callId>[:text]  message <text>  relogin  resend  duty\n"
         "  config ips [count:addr/port:...]  config time a:b:c  config ip1 addr/port\n"
         "  config ip2 <text>  config custom number:pin:notify:answer  config text <payload>\n"
         "  packet <letter> [payload]  raw <hex>\n"
         "  login success|fail|silent  decision success|fail|silent  invalid on|off\n"
         "  fault drop|dup|delay|reorder <percent>  fault delayms <ms>  fault dir in|out|both\n"
         "  fault off  seed <n>  silent on|off  wrongport on|off\n"
         "  service <n>  firstcall <0|1>  signature <text>  version <text>|client\n"
         "  sizeorder net|le  redirectpush on|off  retry <seconds> <count>\n"
         "  flood calls|short|letters|oversize|mixed|empty <count> <per second> [foreign]\n"
         "  stats  status  help  quit";
}

// defaultStamp stands in for the call command's optional stamp. reply is cleared first, so
// commands that succeed without text leave it empty.
ControlResult runControl(Simulator &sim, std::string_view line, std::string_view defaultStamp,
                         std::string &reply) {
  reply.clear();
  std::string_view rest = trim(line);
  if (rest.empty() || rest.front() == '#') return kControlOk;

  int target = kAllServers;
  if (rest.front() == '@') {
    std::string_view t = nextWord(rest);
    long n = 0;
    // N must be 0..serverCount()-1; with no servers the upper bound is -1, so every "@N" is
    // refused.
    if (!parseInt(t.substr(1), 0, sim.serverCount() - 1, n)) return fail(reply, "no such server");
    target = int(n);
  }
  const std::string_view cmd = nextWord(rest);
  // The lambdas passed here capture locals by reference; this holds up because configure runs f on
  // each server before returning.
  auto setAll = [&](const std::function<void(Behaviour &)> &f, const char *what) {
    sim.configure(target, f);
    reply = what;
    return kControlOk;
  };

  if (cmd == "quit" || cmd == "exit") return kControlQuit;
  if (cmd == "help") {
    reply = controlHelp();
    return kControlOk;
  }
  // A name with blanks must be quoted, otherwise its second word is taken as the number. A missing
  // number gives the usage text. The call id must fit in 32 bits so the int cast keeps its value.
  if (cmd == "call") {
    long id = 0;
    const std::string_view idText = nextWord(rest);
    const std::string_view name = nextWord(rest);
    const std::string_view number = nextWord(rest);
    std::string_view stamp = nextWord(rest);
    if (!parseInt(idText, -2147483647L - 1, 2147483647L, id) || number.empty())
      return fail(reply, "usage: call <callId> <name> <number> [stamp]");
    if (stamp.empty()) stamp = defaultStamp;
    return sent(reply, sim.sendCall(target, int(id), name, number, stamp), "PINCOMING");
  }
  if (cmd == "disconnect") {
    // Everything after the command, trimmed, is passed on unparsed, e.g. "42:busy".
    if (trim(rest).empty()) return fail(reply, "usage: disconnect <callId>[:text]");
    return sent(reply, sim.sendDisconnect(target, trim(rest)), "PDISCONNECT");
  }
  // No check for empty text: "message" alone sends an empty MESSAGE payload.
  if (cmd == "message") return sent(reply, sim.sendMessage(target, trim(rest)), "MESSAGE");
  if (cmd == "relogin") return sent(reply, sim.sendRelogin(target), "RELOGIN");
  if (cmd == "resend") return sent(reply, sim.sendResend(target), "RESEND");
  if (cmd == "duty") return sent(reply, sim.sendDuty(target), "DUTY");
  if (cmd == "config") {
    const std::string_view form = nextWord(rest);
    const std::string_view arg = trim(rest);
    std::string payload;
    if (form == "ips") payload = arg.empty() ? sim.mapServerList() : "ips:" + std::string(arg);
    else if (form == "time" || form == "ip1" || form == "ip2" || form == "custom")
      payload = std::string(form) + ":" + std::string(arg);
    else if (form == "text") payload.assign(arg);
    else return fail(reply, "usage: config ips|time|ip1|ip2|custom|text ...");
    return sent(reply, sim.sendConfig(target, payload), "CONFIGNEW");
  }
  if (cmd == "packet") {
    const std::string_view letter = nextWord(rest);
    // Exactly one character, which becomes the command byte as it stands, whether or not it names
    // a known command.
    if (letter.size() != 1) return fail(reply, "usage: packet <letter> [payload]");
    return sent(reply, sim.sendNumbered(target, letter[0], trim(rest)), "packet");
  }
  if (cmd == "raw") {
    std::string bytes;
    // Empty hex input is refused, so a raw datagram always has at least one byte.
    if (!parseHex(rest, bytes, kMaxRaw) || bytes.empty()) return fail(reply, "usage: raw <hex bytes>");
    return sent(reply, sim.sendRaw(target, reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()),
                "raw datagram");
  }
  if (cmd == "stats") {
    reply = formatStats(sim.stats());
    return kControlOk;
  }
  if (cmd == "flood") {
    FloodKind kind;
    long count = 0, rate = 0;
    const char *usage = "usage: flood calls|short|letters|oversize|mixed|empty <count> <per second> [foreign]";
    // count must be 1..100000000 and rate 1..1000000 per second. The only extra word allowed is
    // "foreign"; anything after it gives the usage text.
    if (!parseFloodKind(nextWord(rest), &kind) || !parseInt(nextWord(rest), 1, 100000000L, count) ||
        !parseInt(nextWord(rest), 1, 1000000L, rate))
      return fail(reply, usage);
    const std::string_view from_ = nextWord(rest);
    if ((!from_.empty() && from_ != "foreign") || !trim(rest).empty()) return fail(reply, usage);
    const bool foreign = from_ == "foreign";
    // Without @N: the first server that has a logged-in client.
    int from = target;
    // The outer condition ends the scan once a server is found. The inner loop may set the same s
    // more than once, which does no harm.
    for (int s = 0; from == kAllServers && s < sim.serverCount(); ++s)
      for (int i = 0; i < sim.peerCount(s); ++i)
        if (sim.peer(s, i)->loggedIn) from = s;
    if (from == kAllServers) return fail(reply, "no server has a logged-in client");
    // Only the reply text uses this count. startFlood sends to whichever peers are logged in at
    // each step.
    int clients = 0;
    for (int i = 0; i < sim.peerCount(from); ++i) clients += sim.peer(from, i)->loggedIn ? 1 : 0;
    if (sim.startFlood(from, kind, uint64_t(count), uint64_t(rate), foreign) != kSimOk)
      return fail(reply, "bad server index");
    reply = "flood of " + std::to_string(count) + " from S" + std::to_string(from) +
            (foreign ? "'s second port" : "") + " to " + std::to_string(clients) + " client(s)";
    return kControlOk;
  }
  // Every command below reads this one argument word here.
  const std::string_view arg = nextWord(rest);
  // Checked ahead of the general decision command so that "drop" is not taken as a reply name. A
  // missing count means 1, and 0 turns dropping off.
  if (cmd == "decision" && arg == "drop") {
    long n = 1;
    const std::string_view count = nextWord(rest);
    if (!count.empty() && !parseInt(count, 0, 1000000, n))
      return fail(reply, "usage: decision drop [count]");
    return setAll([&](Behaviour &b) { b.dropDecisions = int(n); }, "ok");
  }
  if (cmd == "login" || cmd == "decision") {
    Reply r;
    if (!parseReply(arg, r)) return fail(reply, "usage: login|decision success|fail|silent");
    const bool login = cmd == "login";
    // login and decision share parsing and differ only in which Behaviour field receives the
    // reply.
    return setAll([&](Behaviour &b) { (login ? b.login : b.decision) = r; }, "ok");
  }
  if (cmd == "invalid" || cmd == "silent" || cmd == "wrongport" || cmd == "redirectpush") {
    bool on;
    if (!parseOnOff(arg, on)) return fail(reply, "usage: <switch> on|off");
    // A pointer to member selects which of the four bool fields the lambda sets.
    bool Behaviour::*field = cmd == "invalid" ? &Behaviour::invalid
                           : cmd == "silent"  ? &Behaviour::silent
                           : cmd == "wrongport" ? &Behaviour::wrongPort
                                                : &Behaviour::redirectPush;
    return setAll([&](Behaviour &b) { b.*field = on; }, "ok");
  }
  if (cmd == "service" || cmd == "firstcall") {
    long n = 0;
    if (!parseInt(arg, -2147483647L - 1, 2147483647L, n)) return fail(reply, "usage: service|firstcall <n>");
    const bool service = cmd == "service";
    return setAll([&](Behaviour &b) { (service ? b.service : b.firstCall) = int(n); }, "ok");
  }
  if (cmd == "signature") {
    std::string text(arg);
    // An empty signature is accepted and clears the field.
    if (text.size() > 64) return fail(reply, "signature longer than 64 characters");
    return setAll([&](Behaviour &b) { b.signature = text; }, "ok");
  }
  if (cmd == "version") {
    // "client" stores an empty version. sendAck and sendPeer then use the version the client
    // itself sent.
    std::string text = arg == "client" ? std::string() : std::string(arg);
    if (arg.empty() || text.size() > kLenVersion) return fail(reply, "usage: version <text of 1..5>|client");
    return setAll([&](Behaviour &b) { b.version = text; }, "ok");
  }
  if (cmd == "sizeorder") {
    if (arg != "net" && arg != "le") return fail(reply, "usage: sizeorder net|le");
    const SizeOrder o = arg == "net" ? SizeOrder::Big : SizeOrder::Little;
    return setAll([&](Behaviour &b) { b.sizeOrder = o; }, "ok");
  }
  if (cmd == "retry") {
    long seconds = 0, count = 0;
    // seconds (1..86400) are stored as milliseconds. count is the number of resends before a
    // pending packet is dropped, so 0 means no resend. Example: "retry 2 3" gives resendMs 2000
    // and maxResends 3.
    if (!parseInt(arg, 1, 86400, seconds) || !parseInt(nextWord(rest), 0, 1000000, count))
      return fail(reply, "usage: retry <seconds> <count>");
    return setAll([&](Behaviour &b) { b.resendMs = int(seconds * 1000); b.maxResends = int(count); }, "ok");
  }
  if (cmd == "seed") {
    char buf[24];
    // At most 20 characters are copied. An empty argument or trailing text gives the usage text.
    std::snprintf(buf, sizeof buf, "%.*s", int(arg.size() < 20 ? arg.size() : 20), arg.data());
    char *end = nullptr;
    const unsigned long long s = std::strtoull(buf, &end, 10);
    if (arg.empty() || *end != 0) return fail(reply, "usage: seed <n>");
    sim.seed(s);
    reply = "ok";
    return kControlOk;
  }
  if (cmd == "fault") {
    Faults &f = sim.faults();
    if (arg == "off") {
      // Only the four percentages are cleared; delayms and the direction stay as they were.
      f.dropPercent = f.dupPercent = f.delayPercent = f.reorderPercent = 0;
      reply = "ok";
      return kControlOk;
    }
    const std::string_view value = nextWord(rest);
    if (arg == "dir") {
      if (value != "in" && value != "out" && value != "both") return fail(reply, "usage: fault dir in|out|both");
      // "in" turns on incoming faults only, "out" outgoing only, and "both" both.
      f.incoming = value != "out";
      f.outgoing = value != "in";
      reply = "ok";
      return kControlOk;
    }
    long n = 0;
    if (arg == "delayms") {
      if (!parseInt(value, 0, 3600000, n)) return fail(reply, "usage: fault delayms <ms>");
      f.delayMs = int(n);
      reply = "ok";
      return kControlOk;
    }
    // The name picks which percentage to set. An unknown name gives null and so the usage text.
    int *share = arg == "drop" ? &f.dropPercent : arg == "dup" ? &f.dupPercent
               : arg == "delay" ? &f.delayPercent : arg == "reorder" ? &f.reorderPercent : nullptr;
    if (!share || !parseInt(value, 0, 100, n)) return fail(reply, "usage: fault drop|dup|delay|reorder <percent>");
    *share = int(n);
    reply = "ok";
    return kControlOk;
  }
  // One line per server, then one indented line per known client, then a final faults line. Each
  // line is built with snprintf into a fixed buffer, so text that runs too long is cut off.
  if (cmd == "status") {
    std::string out;
    for (int s = 0; s < sim.serverCount(); ++s) {
      char addr[16];
      formatIpv4(sim.serverAddr(s), addr);
      const Behaviour &b = sim.behaviour(s);
      char line[256];
      std::snprintf(line, sizeof line,
                    "S%d %s %s:%u (wrong port %u) login=%s decision=%s invalid=%d silent=%d wrongport=%d "
                    "clients=%d pending=%d\n",
                    s, sim.serverKind(s) == ServerKind::Map ? "MAP" : "Redirect", addr, unsigned(sim.serverPort(s)),
                    unsigned(sim.serverWrongPort(s)), replyName(b.login), replyName(b.decision), int(b.invalid),
                    int(b.silent), int(b.wrongPort), sim.peerCount(s), sim.pendingCount(s));
      out += line;
      for (int i = 0; i < sim.peerCount(s); ++i) {
        const Peer *p = sim.peer(s, i);
        formatIpv4(p->addr, addr);
        std::snprintf(line, sizeof line, "  client %s:%u user=%s v=%s %s\n", addr, unsigned(p->port), p->userId,
                      p->version, p->loggedIn ? "logged in" : "not logged in");
        out += line;
      }
    }
    const Faults &f = sim.faults();
    char line[160];
    std::snprintf(line, sizeof line, "faults drop=%d dup=%d delay=%d reorder=%d delayms=%d in=%d out=%d",
                  f.dropPercent, f.dupPercent, f.delayPercent, f.reorderPercent, f.delayMs, int(f.incoming),
                  int(f.outgoing));
    reply = out + line;
    return kControlOk;
  }
  return fail(reply, "unknown command (try help)");
}

}  // namespace nuvsim

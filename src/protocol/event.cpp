/*
 * Carries the protocol engine's results up to the application and the application's requests down
 * to it. NuvProtoProcessIncoming receives one packet, first reacts to the login and configuration
 * change flags, then hands the payload to an application hook chosen by its command. Network
 * changes start or stop the timer and log in through the fallback callback or log out. The globals
 * LoggedIn and NetUp and the settings in Config are shared with the application. Decision reports
 * are drained after each incoming packet and each network change.
 */
#include "protocol/event.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "config/config.h"
#include "config/settings.h"
#include "config/validate.h"
#include "protocol/app_hooks.h"
#include "protocol/packet.h"
#include "protocol/trace.h"

namespace {

// The payload handed to the application is read in place. A datagram whose
// payload lacks its NUL within dataSize is ended on the first trailer byte,
// which the datagram is long enough to hold (the engine accepted it as
// 35 + dataSize bytes); the trailer is never interpreted.
char *TerminatedPayload(uint8_t *packet) {
  const uint32_t dataSize = NuvPacketDataSize(packet);
  uint8_t *payload = packet + kPacketHeaderSize;
  if (!std::memchr(payload, 0, dataSize)) payload[dataSize] = 0;
  return reinterpret_cast<char *>(payload);
}

// The version field read as a decimal number is at least 7.0.
bool VersionAtLeast7(const uint8_t *packet) {
  // Zero-filled one byte beyond the field, so strtod stops inside text even when the version fills
  // every byte; "7.10" reads as 7.1 and passes, "6.9" does not.
  char text[kPacketVersionSize + 1] = {};
  const std::string_view v = NuvPacketVersion(packet);
  std::memcpy(text, v.data(), v.size() < kPacketVersionSize ? v.size() : kPacketVersionSize);
  return std::strtod(text, nullptr) >= 7.0;
}

// Copies at most one settings field's worth of text (39 characters).
void SetField(char (&field)[kConfigFieldSize], std::string_view text) {
  const size_t n = text.size() < kConfigFieldSize - 1 ? text.size() : kConfigFieldSize - 1;
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

// "custom:number:PIN:notify:answer" of a version 7.0 (or later) CONFIGNEW.
// Other CONFIGNEW payloads that reach the application are ignored.
int HandleConfigNew(const uint8_t *packet, const char *payload) {
  const std::string_view text(payload);
  // A compare at position 0 never throws, and a payload shorter than seven characters simply
  // compares unequal; in both early returns Config is left untouched.
  if (!VersionAtLeast7(packet) || text.compare(0, 7, "custom:") != 0) return NUV_OK;

  NuvConfigCustom custom{};
  // A payload that fails to parse, or has fewer than three items, changes no setting.
  if (NuvPacketParseConfigCustom(text, &custom) != NUV_OK || custom.items < 3) return ECONTENT;

  // A number starting with "None" keeps the stored CUSTOMIZENUMBER.
  if (custom.number.compare(0, 4, "None") != 0) {
    // MakePhoneNumberPretty reads a terminated text of at most 40 bytes.
    char number[kCustomFieldMax + 1] = {};
    std::memcpy(number, custom.number.data(),
                custom.number.size() < kCustomFieldMax ? custom.number.size() : kCustomFieldMax);
    const char *pretty = MakePhoneNumberPretty(number);
    // A null or empty pretty number also keeps the old value.
    if (pretty && pretty[0]) SetField(Config.CUSTOMIZENUMBER, pretty);
  }
  // An empty PIN keeps the stored one, while the notify flag is rewritten on every accepted
  // payload.
  if (!custom.pin.empty()) SetField(Config.CUSTOMIZEPIN, custom.pin);
  Config.CUSTOMNOTIFY[0] = custom.notify ? '1' : '0';
  Config.CUSTOMNOTIFY[1] = 0;
  // With only three items the answer flag was not sent: it keeps its value.
  if (custom.items >= 4) {
    Config.CUSTOMANSWER[0] = custom.answer ? '1' : '0';
    Config.CUSTOMANSWER[1] = 0;
  }
  return NUV_OK;
}

// Any service value outside both sets shows no pop-up, though an incoming call still counts as
// received.
bool BasicService(int service) { return service == -1 || service == 0 || service == 3; }
bool FullService(int service) { return service == 1 || service == 2; }

int HandleIncoming(NuvProtoLogin *login);

}  // namespace

// Makes one DecisionConfirmation call for each report, until NuvProtoNextDecisionReport has none
// left.
void NuvEventReportDecisions(NuvProtoLogin *login) {
  unsigned sessionId = 0;
  int callId = 0, confirmed = 0;
  while (NuvProtoNextDecisionReport(login, &sessionId, &callId, &confirmed))
    DecisionConfirmation(sessionId, callId, confirmed);
}

int NuvProtoProcessIncoming(NuvProtoLogin *login) {
  // Decisions are reported on every path, including error returns from HandleIncoming.
  const int status = HandleIncoming(login);
  NuvEventReportDecisions(login);
  return status;
}

namespace {

int HandleIncoming(NuvProtoLogin *login) {
  NuvProtoSession *session = nullptr;
  uint8_t *packet = nullptr;
  int result = NuvProtoRecvPacket(login, &session, &packet);

  // Both change handlers run before the packet's own status is looked at, so a failing receive
  // still updates the lights and saves the settings.
  const bool flagged = (result & (FLAG_LOGIN_CHANGED | FLAG_CONFIG_CHANGED)) != 0;
  if (result & FLAG_LOGIN_CHANGED) {
    Debug_MessageListString(kTraceLoginChanged);
    NuvEventLoginChange(login);
  }
  if (result & FLAG_CONFIG_CHANGED) {
    Debug_MessageListString(kTraceConfigChanged);
    NuvEventConfigChange(login);
  }
  if (flagged) {
    // A flagged success carries nothing for the application.
    result &= NUV_STATUS_MASK;
    if (result == NUV_OK_NOTHING) return NUV_OK;
    if (result != NUV_OK) return result;
  } else if (result == NUV_OK_NOTHING) {
    return NUV_OK;
  } else if (result != NUV_OK) {
    return result;
  }

  if (!session || !packet) {
    Debug_MessageListString(kTraceNullPacket);
    return NUV_OK;
  }

  char *payload = TerminatedPayload(packet);
  const int service = login->service;
  switch (NuvPacketCommand(packet)) {
    case CMD_SUCCESS:
      // The hang-up request fires once: it is cleared when a SUCCESS arrives while the session's
      // pending command matches it, and a zero request never matches.
      if (login->hangupOnSuccess != 0 && login->hangupOnSuccess == session->pendingCommand) {
        login->hangupOnSuccess = 0;
        HangUpNetwork();
      }
      break;
    case CMD_FAIL:
      break;
    case CMD_PINCOMING:
      if (BasicService(service))
        IncommingCallBasicPopup(payload, session->id);
      else if (FullService(service))
        IncommingCallPopup(payload, session->id);
      // Set whatever the service; NuvEventLoginChange uses it to stop the green blink.
      login->firstCallReceived = 1;
      break;
    case CMD_PDISCONNECT:
      if (BasicService(service))
        ShutDownIncommingCallBasicPopup(payload, session->id);
      else if (FullService(service))
        ShutDownIncommingCallPopup(payload, session->id);
      break;
    case CMD_MESSAGE:
      CreateMessageWindow(GetMainInstance(), GetMainWindowHandle(), payload);
      break;
    case CMD_CONFIGNEW:
      // The status of the configuration update, ECONTENT included, goes straight back to the
      // caller.
      return HandleConfigNew(packet, payload);
    default:
      Debug_MessageListString(kTraceEventUnknownCommand);
      break;
  }
  return NUV_OK;
}

}  // namespace

int NuvProtoTransmit(NuvProtoLogin *login, unsigned sessionId, char command, const char *text,
                     int a, int b) {
  NuvProtoSession *session = NuvProtoFindSessionById(login, sessionId);
  // An unknown session id sends nothing.
  if (!session) return ESESS;
  const int status = NuvProtoSendPacket(login, session, command, text, a, b, 0);
  if (status != NUV_OK) {
    Debug_MessageListString(kTraceTransmitFailed);
    Debug_MessageListProtoErr(status);
  }
  return status;
}

int NuvEventNetworkChange(NuvProtoLogin *login, int up) {
  if (up) {
    Debug_MessageListString(kTraceNetworkUp);
    login->networkDown = 0;
    NuvProtoTimerEnable(login, 1);
    // The text from the fallback callback is released with std::free here, so it must come from
    // malloc.
    if (!login->loggedIn) {
      login->fallbackStage = 0;
      char *text = nullptr;
      if (login->fallbackCallback) login->fallbackCallback(login, &text);
      if (text) {
        const int status = NuvProtoClusterLogin(login, text);
        std::free(text);
        if (status != NUV_OK) return status;
      }
    }
  } else {
    Debug_MessageListString(kTraceNetworkDown);
    login->networkDown = 1;
    int status = NUV_OK;
    // Logout runs only when logged in, but LoggedIn, the timer and the decision reports are
    // handled before any logout error is returned.
    if (login->loggedIn) status = NuvProtoClusterLogoutEx(login, 1);
    LoggedIn = 0;
    NuvProtoTimerEnable(login, 0);
    NuvEventReportDecisions(login);
    if (status != NUV_OK) return status;
  }
  Debug_NuvProtoTimerTick(login);
  NuvEventReportDecisions(login);
  return NUV_OK;
}

int NuvEventHangupOnSuccess(NuvProtoLogin *login, int command) {
  login->hangupOnSuccess = command;
  return NUV_OK;
}

int NuvEventConnectionType(NuvProtoLogin *login, int type) {
  login->connectionType = type;
  return NUV_OK;
}

void NuvEventLoginChange(NuvProtoLogin *login) {
  // A logged-in map session whose service class is out of range or has a zero profile is reported
  // as misconfigured, and the timer stops.
  if (login->loggedIn && login->serverCount >= 1 && login->sessions &&
      login->sessions[0].kind == kNuvKindMap) {
    const int service = login->service;
    if (service < 0 || service >= kServiceClassCount || NuvServiceProfile[service] == 0) {
      HandleMisconfiguredAccount();
      NuvProtoTimerEnable(login, 0);
    }
  }
  // With NetUp 0 both lights go off whatever the login state; otherwise green blinks while logged
  // in until the first call, and red blinks while logged out.
  if (NetUp == 0) {
    LoggedIn = 0;
    SetBlinkGreen(0);
    SetBlinkState(0);
    return;
  }
  if (login->loggedIn) {
    LoggedIn = 1;
    SetBlinkGreen(login->firstCallReceived == 0 ? 1 : 0);
    SetBlinkState(0);
  } else {
    LoggedIn = 0;
    SetBlinkGreen(0);
    SetBlinkState(1);
  }
}

void NuvEventConfigChange(NuvProtoLogin *login) {
  // NuvEventNetworkChange puts this back to 0 on a network up while logged out.
  login->fallbackStage = 1;
  SaveInfoFile();
  Debug_NuvEventConfigChange(login);
}

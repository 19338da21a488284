// The pop-ups' slots, call notifications, geometry, buttons and outlines.

#include "calls/popup_logic.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "config/config.h"
#include "config/settings.h"
#include "config/validate.h"
#include "shell/main_timer.h"
#include "shell/msgbox.h"
#include "shell/status.h"
#include "skin/bands_generated.h"

namespace {

// How many characters of a call-ended payload are examined at most; the id is the part before the
// first colon.
constexpr int kCallEndedIdLimit = 48;  // characters of a call-ended payload read as the id
// The count TakeCall gives a new slot's TimerCountDown; TakeOutCall sets it back to 0.
constexpr std::int32_t kPopupCountDown = 20;
constexpr unsigned kIdsCalling = 1216;  // "%1 Calling"
constexpr int kTitleFormatSize = 256;

bool ValidSlot(int slot) { return slot >= 0 && slot < kPopupSlots; }

// Copies a field into a text of the active-call table, cut to fit.
void SetCallText(char (&out)[kActiveCallTextSize], std::string_view field) {
  // Keeps one byte for the terminator, so a field longer than the text is cut to size - 1
  // characters.
  const std::size_t n = field.size() < sizeof out - 1 ? field.size() : sizeof out - 1;
  if (n > 0) std::memcpy(out, field.data(), n);  // an empty field may have no data
  out[n] = '\0';
}

}  // namespace

// Skips leading spaces and tabs, takes one optional sign, then reads digits up to the first
// non-digit; text with no digits gives 0. Example: " -12x" gives -12.
std::int32_t PopupDecimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Saturates rather than wrapping: a runaway number must not turn into
  // another call's identifier or a negative delay.
  constexpr long long kMax = 2147483647LL;
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // The value is held at 2^31 while it grows. So "-99999999999" gives -2147483648 and
    // "99999999999" gives 2147483647.
    if (value > kMax + 1) value = kMax + 1;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(value > kMax ? kMax : value);
}

// --- Slots ---------------------------------------------------------------

int FindFreePopupSlot() {
  // A slot is free while its window handle is null; -1 when every slot has a window.
  for (int i = 0; i < kPopupSlots; ++i)
    if (!hQryWndPop[i]) return i;
  return -1;
}

int SlotOfWindow(const PlatWindow table[kPopupSlots], PlatWindow window, int previous) {
  // A null window would match a free slot, so it finds nothing.
  if (table && window)
    for (int i = 0; i < kPopupSlots; ++i)
      if (table[i] == window) return i;
  // An unknown or null window keeps the previous slot when that one is valid, otherwise slot 0.
  return ValidSlot(previous) ? previous : 0;
}

// --- A call notification ---------------------------------------------------

void SplitCallPayload(const char *payload, ActiveCall *call) {
  if (!call) return;
  const char *text = payload ? payload : "";
  const std::string_view examined(text, strnlen(text, kPopupPayloadLimit));

  std::string_view fields[4];
  std::size_t at = 0;
  // Fields are id, name, number and time, split at colons: "17:Ann:5551234:stamp" gives id 17,
  // name "Ann", number "5551234" and time "stamp". Fields missing from the payload stay empty. The
  // fourth field also ends at a colon, and whatever follows it is dropped.
  for (int f = 0; f < 4 && at <= examined.size(); ++f) {
    const std::size_t end = examined.find(':', at);
    const std::size_t stop = end == std::string_view::npos ? examined.size() : end;
    fields[f] = examined.substr(at, stop - at);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }

  // The id field is cut to the text size before it is parsed, so a long digit run saturates
  // instead of being read in full.
  call->callId = PopupDecimal(fields[0].substr(0, kActiveCallTextSize - 1));
  SetCallText(call->name, fields[1]);
  // The number goes through the pretty form from a terminated copy; its
  // result lives in a buffer the next call overwrites.
  char digits[kActiveCallTextSize];
  SetCallText(digits, fields[2]);
  // A null result from MakePhoneNumberPretty leaves the number empty.
  const char *pretty = MakePhoneNumberPretty(digits);
  SetCallText(call->number, pretty ? std::string_view(pretty, strnlen(pretty, kActiveCallTextSize))
                                   : std::string_view());
  SetCallText(call->time, fields[3]);
}

std::int32_t CallEndedId(const char *payload) {
  if (!payload) return 0;
  // A null payload gives id 0. For "17:..." the text before the colon gives 17.
  std::string_view text(payload, strnlen(payload, kCallEndedIdLimit));
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos) text = text.substr(0, colon);
  return PopupDecimal(text);
}

int FindCallSlot(std::int32_t callId, std::int32_t sessionId) {
  // Finished calls carry session 0; nothing may match them.
  if (sessionId == 0) return -1;
  for (int i = 0; i < kPopupSlots; ++i)
    if (Caller[i].callId == callId && Caller[i].sessionId == sessionId) return i;
  return -1;
}

// --- A call while boxes are up ------------------------------------------------

CallTicket TicketOf(int slot) {
  // An invalid slot gives a ticket with session 0, which HoldsCall never accepts.
  if (!ValidSlot(slot)) return CallTicket{-1, 0, 0, nullptr};
  return CallTicket{slot, Caller[slot].callId, Caller[slot].sessionId, hQryWndPop[slot]};
}

bool HoldsCall(const CallTicket &ticket) {
  if (!ValidSlot(ticket.slot) || ticket.sessionId == 0) return false;
  const ActiveCall &call = Caller[ticket.slot];
  // True only if the same window is still open and still holds the same call. A finished call
  // (session 0), a closed window, or a slot reused for another call all give false.
  return hQryWndPop[ticket.slot] && hQryWndPop[ticket.slot] == ticket.window &&
         call.callId == ticket.callId && call.sessionId == ticket.sessionId;
}

// The box can run while the slot changes under it. When the call is no longer held, the answer
// becomes kBoxNotShown, so the caller does not act on a decision about a call that has gone.
int CallBox(int slot, PlatWindow owner, unsigned captionId, unsigned textId, unsigned style) {
  const CallTicket ticket = TicketOf(slot);
  const int answer = stringMessageBox(owner, captionId, textId, style);
  return HoldsCall(ticket) ? answer : kBoxNotShown;
}

// Returns the record as it was, then marks the slot finished. callId becomes finishedId and the
// session becomes 0, so neither FindCallSlot nor HoldsCall matches the slot again. The countdown
// stops. The name, number and time stay in the slot, and hQryWndPop is left for the caller to
// close.
ActiveCall TakeOutCall(int slot, std::int32_t finishedId) {
  ActiveCall copy{};
  if (!ValidSlot(slot)) return copy;
  copy = Caller[slot];
  Caller[slot].callId = finishedId;
  Caller[slot].sessionId = 0;
  Caller[slot].hwnd = nullptr;
  TimerCountDown[slot] = 0;
  return copy;
}

int TakeCall(const char *payload, unsigned sessionId) {
  // -1 when PopupsActive already counts every slot, or when no slot has a null window.
  if (PopupsActive >= kPopupSlots) return -1;
  const int slot = FindFreePopupSlot();
  if (slot < 0) return -1;

  ActiveCall &call = Caller[slot];
  // Zeroed first, so that text fields missing from the payload end up empty and not holding the
  // previous call's text.
  std::memset(&call, 0, sizeof call);
  SplitCallPayload(payload, &call);
  call.sessionId = static_cast<std::int32_t>(sessionId);

  TimerCountDown[slot] = kPopupCountDown;
  PhoneTime = 1;  // ring at the next tick
  // A green blink that is on is turned off when a call arrives.
  if (GetBlinkGreen()) SetBlinkGreen(0);
  return slot;
}

char *PopupTitle(int slot, char *out, int size) {
  if (!out || size <= 0) return out;
  out[0] = '\0';
  if (!ValidSlot(slot)) return out;
  char number[kActiveCallTextSize];
  // The number is copied with a bounded length, so the format always gets a terminated text even
  // if the stored field has no terminator.
  SetCallText(number, std::string_view(Caller[slot].number,
                                       strnlen(Caller[slot].number, kActiveCallTextSize)));
  // Formatted in full first: the formatter gives nothing rather than a cut
  // text when the result does not fit.
  char full[kTitleFormatSize];
  LoadFmtMessage(kIdsCalling, full, sizeof full, static_cast<const char *>(number));
  std::snprintf(out, static_cast<std::size_t>(size), "%s", full);
  return out;
}

// --- Geometry and buttons ----------------------------------------------------

void PopupPosition(int screenWidth, int screenHeight, int windowWidth, int windowHeight, int slot,
                   int *x, int *y) {
  // Centred across the screen and placed one third of the way down, with each slot shifted 20
  // pixels right and down. Example: an 800x600 screen, a 265x320 window and slot 1 give x = 535 /
  // 2 + 20 = 287 and y = 280 / 3 + 20 = 113.
  const int offset = 20 * (ValidSlot(slot) ? slot : 0);
  if (x) *x = (screenWidth - windowWidth) / 2 + offset;
  if (y) *y = (screenHeight - windowHeight) / 3 + offset;
}

// The four main buttons share their second and fourth values. The transfer bars, like the basic
// bars, step by 29 in those values.
const SkinButton BTNAnswer = MakeSkinButton(8, 142, 69, 176);
const SkinButton BTNTransfer = MakeSkinButton(72, 142, 131, 176);
const SkinButton BTNAck = MakeSkinButton(135, 142, 194, 176);
const SkinButton BTNIgnore = MakeSkinButton(198, 142, 257, 176);
const SkinButton BTNTrnBar1 = MakeSkinButton(17, 204, 248, 227);
const SkinButton BTNTrnBar2 = MakeSkinButton(17, 233, 248, 256);
const SkinButton BTNTrnBar3 = MakeSkinButton(17, 262, 248, 285);
const SkinButton BTNTrnBar4 = MakeSkinButton(17, 291, 248, 314);
const SkinButton BTNBasicTop = MakeSkinButton(16, 152, 247, 175);
const SkinButton BTNBasicMiddle = MakeSkinButton(16, 181, 247, 204);
const SkinButton BTNBasicBottom = MakeSkinButton(16, 210, 247, 233);

// Pairs each skin button with the code PopupDecide receives. The bars get kPopupBar1 + 0 to 3, so
// subtracting kPopupBar1 indexes NUMBER1 to NUMBER4.
const SkinButtonEntry PopupButtons[kPopupButtonCount] = {
    {&BTNAnswer, kPopupAnswer},        {&BTNTransfer, kPopupTransfer},
    {&BTNIgnore, kPopupIgnore},        {&BTNAck, kPopupAcknowledge},
    {&BTNTrnBar1, kPopupBar1},         {&BTNTrnBar2, kPopupBar1 + 1},
    {&BTNTrnBar3, kPopupBar1 + 2},     {&BTNTrnBar4, kPopupBar1 + 3},
};

const SkinButtonEntry BasicPopupButtons[kBasicPopupButtonCount] = {
    {&BTNBasicTop, kBasicTopBar},
    {&BTNBasicMiddle, kBasicMiddleBar},
    {&BTNBasicBottom, kBasicBottomBar},
};

bool PopupButtonEnabled(int slot, int code) {
  switch (code) {
    case kPopupAnswer:
    case kPopupIgnore:
    case kPopupAcknowledge:
      return true;
    case kPopupTransfer:
      return GetTransferNumberCount() > 0;
    default:
      break;
  }
  const int k = code - kPopupBar1;
  if (k < 0 || k >= 4 || !ValidSlot(slot)) return false;
  // A bar is enabled only while this slot's drop-down is open and its index is below
  // TransferNumbers. With three numbers, bars 0 to 2 are enabled and bar 3 is not. Unknown codes
  // give false.
  return PopUpState[slot] == kPopUpStateDropDown && k < TransferNumbers;
}

const char *GetTransferBarText(int k) {
  const char *names[] = {Config.NAME1, Config.NAME2, Config.NAME3, Config.NAME4};
  const char *numbers[] = {Config.NUMBER1, Config.NUMBER2, Config.NUMBER3, Config.NUMBER4};
  if (k < 0 || k >= 4) return "";
  // A bar shows the configured name when one is set, otherwise the number; an index outside 0 to 3
  // gives "".
  return names[k][0] ? names[k] : numbers[k];
}

int PopupRegionBands(int dropDownNumbers, const NuvBand **bands) {
  const NuvBand *list = nullptr;
  int count = 0;
  // 0 selects the plain pop-up outline, and 2 to 4 select the drop-down outlines with that many
  // bars. Any other count, 1 included, gives a null list and 0 bands. PressTransfer opens a
  // drop-down only for 2 to 4 numbers.
  switch (dropDownNumbers) {
    case 0: list = PopupRegionRect; count = PopupRegionRectCount; break;
    case 2: list = PopupDropDownRegionRect2; count = PopupDropDownRegionRect2Count; break;
    case 3: list = PopupDropDownRegionRect3; count = PopupDropDownRegionRect3Count; break;
    case 4: list = PopupDropDownRegionRect4; count = PopupDropDownRegionRect4Count; break;
    default: break;
  }
  if (bands) *bands = list;
  return count;
}

int PopupButtonsRegionBands(int dropDownNumbers, const NuvBand **bands) {
  const NuvBand *list = nullptr;
  int count = 0;
  // The same choice as PopupRegionBands, made among the button-area outlines.
  switch (dropDownNumbers) {
    case 0: list = PopupButtonsRegionRect; count = PopupButtonsRegionRectCount; break;
    case 2: list = PopupDropDownButtonsRegionRect2; count = PopupDropDownButtonsRegionRect2Count; break;
    case 3: list = PopupDropDownButtonsRegionRect3; count = PopupDropDownButtonsRegionRect3Count; break;
    case 4: list = PopupDropDownButtonsRegionRect4; count = PopupDropDownButtonsRegionRect4Count; break;
    default: break;
  }
  if (bands) *bands = list;
  return count;
}

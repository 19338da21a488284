#include "calls/callerlist.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "calls/active_call.h"
#include "platform/files.h"
#include "platform/locale_time.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "shell/held_save.h"
#include "shell/msgbox.h"

CallerRecord CallerLog[kCallerListMax];
std::int32_t CallListEnd = 0;
std::int32_t CallListInView = 0;
const char *const CallerLogName = "CALLER.LOG";
const unsigned char LogVersion = 0x22;

namespace {

constexpr unsigned kNoTimeText = 1039;
constexpr unsigned kNoCallersText = 1120;
constexpr unsigned kExportFileText = 1600;
constexpr unsigned kFirstColumnTitle = 1032;  // then Number, Time, Action
constexpr unsigned kErrorCaption = 1408;
constexpr unsigned kSaveFailedText = 1409;
constexpr unsigned kLoadFailedText = 1410;
constexpr unsigned kHeldText = 1411;

constexpr int kHeaderSize = 9;  // version byte, count, index in view
static_assert(sizeof CallerLog == kCallerListMax * 130, "slots are stored back to back");
static_assert(kHeaderSize + sizeof CallerLog == kCallerLogFileSize, "CALLER.LOG is 10409 bytes");

// What the list in memory is of the stored one. Until VcLoadList has run it
// is not the stored one, and writing it would wipe the user's log. A log
// that is there but could not be read (held by a backup tool or a virus
// scanner) is not either: the list then holds only the calls since, and the
// file is read again before anything is written over it.
enum ListState { kListNotLoaded, kListLoaded, kListUnread };
ListState g_state = kListNotLoaded;
bool g_toldUnread = false;  // the user hears once that the log is held

// What an entry holding a decision was: the call it decided and its texts
// as logged. Kept beside each record and moved with it, never stored.
struct DecisionTag {
  int used;
  unsigned sessionId;
  std::int32_t callId;
  CallerRecord logged;  // the record as logged, its action without a mark
};
DecisionTag Tags[kCallerListMax];

int BoundedLength(const char *s, int max) {
  int n = 0;
  while (n < max && s[n] != '\0') ++n;
  return n;
}

// Copies at most srcMax bytes of src (terminated or not) into a field, cut to
// fit and always terminated; the rest of the field is cleared.
template <std::size_t N>
void SetField(char (&field)[N], const char *src, int srcMax) {
  std::memset(field, 0, N);
  if (!src) return;
  int n = BoundedLength(src, srcMax);
  if (n > static_cast<int>(N) - 1) n = static_cast<int>(N) - 1;
  std::memcpy(field, src, static_cast<std::size_t>(n));
}

template <std::size_t N>
void TerminateField(char (&field)[N]) {
  if (!std::memchr(field, '\0', N)) field[N - 1] = '\0';
}

void MakeEmptySlot(CallerRecord &r) {
  const std::ptrdiff_t index = &r - CallerLog;
  if (index >= 0 && index < kCallerListMax) Tags[index].used = 0;
  std::memset(&r, 0, sizeof r);
  PlatLoadString(kNoCallersText, r.name, sizeof r.name);
}

void MoveDown(int from, int end) {  // records from..end-1 go one place lower
  if (from < 1 || from >= end) return;
  std::memmove(&CallerLog[from - 1], &CallerLog[from],
               static_cast<std::size_t>(end - from) * sizeof(CallerRecord));
  std::memmove(&Tags[from - 1], &Tags[from], static_cast<std::size_t>(end - from) * sizeof(DecisionTag));
  Tags[end - 1].used = 0;  // the place left behind holds no entry
}

bool SameTexts(const CallerRecord &a, const CallerRecord &b) {
  return std::strncmp(a.name, b.name, sizeof a.name) == 0 &&
         std::strncmp(a.number, b.number, sizeof a.number) == 0 &&
         std::strncmp(a.time, b.time, sizeof a.time) == 0;
}

void PutInt32(unsigned char *p, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

std::int32_t GetInt32(const unsigned char *p) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<std::uint32_t>(p[i]) << (8 * i);
  return static_cast<std::int32_t>(u);
}

void PackList(unsigned char (&file)[kCallerLogFileSize]) {
  file[0] = LogVersion;
  PutInt32(file + 1, CallListEnd);
  PutInt32(file + 5, CallListInView);
  std::memcpy(file + kHeaderSize, CallerLog, sizeof CallerLog);
}

// A stored count and view index that the list can hold; anything else is
// read like a file of another version.
bool StoredStateValid(std::int32_t end, std::int32_t inView) {
  if (end < 0 || end > kCallerListMax) return false;
  if (end == 0) return inView == 0;
  return inView >= 0 && inView < end;
}

bool IndexShown(int index) {
  if (CallListEnd <= 0) return index == 0;
  return index >= 0 && index < CallListEnd;
}

// Appends printf-style text to buf; false when it does not fit.
bool Appendf(char *buf, int size, int &len, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  const int n = std::vsnprintf(buf + len, static_cast<std::size_t>(size - len), fmt, ap);
  va_end(ap);
  if (n < 0 || n >= size - len) return false;
  len += n;
  return true;
}

// The list written whole; a failed write waits for the ticks.
int WriteList() {
  unsigned char file[kCallerLogFileSize];
  PackList(file);
  return PlatReplaceFile(CallerLogName, file, sizeof file) ? 1 : 0;
}

void TellSaveFailed() {
  stringMessageBox(nullptr, kErrorCaption, kSaveFailedText, kMbOk | kMbIconError);
}

HeldSave g_save = {WriteList, TellSaveFailed, 0};

}  // namespace

void CallerListReset() {
  std::memset(CallerLog, 0, sizeof CallerLog);
  std::memset(Tags, 0, sizeof Tags);
  CallListEnd = 0;
  CallListInView = 0;
  g_state = kListNotLoaded;
  g_toldUnread = false;
  g_save.retriesLeft = 0;
}

void AddCallerToList(int slot, const char *action) {
  if (slot < 0 || slot >= kPopupSlots) return;
  // A copy: the save below may show a box, in whose loop the slot can change.
  const ActiveCall call = Caller[slot];
  LogCall(call, action);
}

void LogCall(const ActiveCall &call, const char *action) {
  if (CallListEnd >= kCallerListMax) {
    CallListEnd = kCallerListMax - 1;
    MoveDown(1, kCallerListMax);
  }
  const int index = CallListEnd;
  CallerRecord &r = CallerLog[index];
  Tags[index].used = 0;
  SetField(r.name, call.name, kActiveCallTextSize);
  SetField(r.number, call.number, kActiveCallTextSize);
  char raw[kActiveCallTextSize + 1];
  const int rawLen = BoundedLength(call.time, kActiveCallTextSize);
  std::memcpy(raw, call.time, static_cast<std::size_t>(rawLen));
  raw[rawLen] = '\0';
  std::memset(r.time, 0, sizeof r.time);
  MakeNiceTimeDate(r.time, raw, sizeof r.time);
  SetField(r.action, action, sizeof r.action);  // longer texts are cut at 49 anyway

  CallListInView = index;
  CallListEnd = index + 1;
  VcList(index);
  EnableLogMenuItems(1);
  VcSaveList();
  NotifyLogWindow(CallListEnd, 0);
}

int DeleteCallerFromList(int index) {
  if (index < 0 || index >= CallListEnd) return CallListEnd;
  MoveDown(index + 1, CallListEnd);
  --CallListEnd;
  if (CallListEnd > 0) {
    CallListInView = CallListEnd - 1;
    return CallListEnd;
  }
  EnableLogMenuItems(0);
  CallListInView = 0;
  MakeEmptySlot(CallerLog[0]);
  NotifyLogWindow(0, 1);
  return 0;
}

void VcClearOne() {
  if (CallListEnd <= 0) return;
  if (CallListInView < 0 || CallListInView >= CallListEnd) CallListInView = CallListEnd - 1;
  if (CallListInView == CallListEnd - 1) {
    MakeEmptySlot(CallerLog[CallListEnd - 1]);
    --CallListEnd;
    if (CallListEnd == 0) {
      VcClearAll();
      return;
    }
    VcList(CallListEnd - 1);
  } else {
    MoveDown(CallListInView + 1, CallListEnd);
    --CallListEnd;
    VcList(CallListInView);
  }
  VcSaveList();
  NotifyLogWindow(CallListEnd, 0);
}

void VcClearAll() {
  for (CallerRecord &r : CallerLog) MakeEmptySlot(r);
  CallListInView = 0;
  CallListEnd = 0;
  VcList(0);
  VcSaveList();
  EnableLogMenuItems(0);
  NotifyLogWindow(0, 0);
}

void VcList(int index) {
  // Only an entry of the list (or slot 0 of an empty one) can come into view.
  if (!IndexShown(index)) return;
  UpdateLedDisplay(CallerLog[index]);
  char position[32] = "";
  if (CallListEnd > 0) std::snprintf(position, sizeof position, "%d/%d", index + 1, CallListEnd);
  UpdateCallerSpot(position);
  CallListInView = index;
}

void VcNext() {
  if (CallListEnd <= 0) return;
  int index = CallListInView + 1;
  if (index > CallListEnd - 1) index = CallListEnd - 1;
  if (index < 0) index = 0;
  VcList(index);
}

void VcPrev() {
  if (CallListEnd <= 0) return;
  int index = CallListInView - 1;
  if (index < 0) index = 0;
  if (index > CallListEnd - 1) index = CallListEnd - 1;
  VcList(index);
}

int GetCallerListEnd() { return CallListEnd; }
int GetCallListNumber() { return CallListEnd; }
int GetCallerInView() { return CallListInView; }

void RequestUpdateLedDisplay() {
  int index = CallListInView;
  if (index < 0 || index >= kCallerListMax) index = 0;
  UpdateLedDisplay(CallerLog[index]);
}

namespace {

// The log in memory shown again after it changed under the display.
void ShowList() {
  if (CallListEnd == 0) {
    VcList(0);
    EnableLogMenuItems(0);
  } else {
    VcList(CallListInView);
    EnableLogMenuItems(1);
  }
  NotifyLogWindow(CallListEnd, 0);
}

// Reads the held log again; when it can be read, the calls logged since
// follow its records (the oldest going when they do not fit). A file that
// is no log of this version counts as an empty one, as at start-up.
bool ReadHeldLogAgain() {
  unsigned char file[kCallerLogFileSize + 1];
  const int got = PlatReadFile(CallerLogName, file, sizeof file);
  if (got < 0 && PlatFileExists(CallerLogName)) return false;
  CallerRecord since[kCallerListMax];
  const int sinceCount = CallListEnd;
  std::memcpy(since, CallerLog, sizeof since);
  for (CallerRecord &r : CallerLog) MakeEmptySlot(r);
  CallListEnd = 0;
  CallListInView = 0;
  if (got >= 0) VcTakeListImage(file, got);
  for (int i = 0; i < sinceCount; ++i) {
    if (CallListEnd >= kCallerListMax) {
      CallListEnd = kCallerListMax - 1;
      MoveDown(1, kCallerListMax);
    }
    CallerLog[CallListEnd++] = since[i];
  }
  if (sinceCount > 0) CallListInView = CallListEnd - 1;
  g_state = kListLoaded;
  ShowList();
  return true;
}

}  // namespace

namespace {

// Whether the list may be written over the file: not before it was loaded,
// and a held log only once it was read again. *result is VcSaveList's
// answer when it may not.
bool MayWrite(int *result) {
  if (g_state == kListNotLoaded) {
    *result = 1;
    return false;
  }
  if (g_state == kListUnread && !ReadHeldLogAgain()) {
    // Nothing is written over the held log. With no call to keep there is
    // nothing to tell; otherwise the user hears it once.
    *result = CallListEnd == 0 ? 1 : 0;
    if (CallListEnd == 0 || g_toldUnread) return false;
    g_toldUnread = true;
    stringMessageBox(nullptr, kErrorCaption, kHeldText, kMbOk | kMbIconWarning);
    return false;
  }
  return true;
}

}  // namespace

int VcSaveList() {
  int result = 0;
  if (!MayWrite(&result)) return result;
  return HeldSaveNow(g_save);
}

void VcSaveTick() {
  if (g_state == kListLoaded) HeldSaveTick(g_save);
}

int VcSaveListFinal() {
  int result = 0;
  if (!MayWrite(&result)) return result;
  return HeldSaveFinal(g_save);
}

int VcLoadList() {
  g_state = kListLoaded;
  if (!PlatFileExists(CallerLogName)) {
    unsigned char file[kCallerLogFileSize];
    PackList(file);
    if (!PlatReplaceFile(CallerLogName, file, sizeof file)) {
      stringMessageBox(nullptr, kErrorCaption, kLoadFailedText, kMbOk | kMbIconError);
      return 0;
    }
  } else {
    // One byte more than a log holds, so that a longer file shows itself.
    unsigned char file[kCallerLogFileSize + 1];
    const int got = PlatReadFile(CallerLogName, file, sizeof file);
    if (got < 0) {
      // Held by another program: kept, and read again before the first save.
      g_state = kListUnread;
      for (CallerRecord &r : CallerLog) MakeEmptySlot(r);
      ShowList();
      return 0;
    }
    VcTakeListImage(file, got);
  }
  if (CallListEnd == 0) {
    VcClearAll();
    EnableLogMenuItems(0);
  } else {
    VcList(CallListInView);
    EnableLogMenuItems(1);
  }
  return 1;
}

int VcTakeListImage(const unsigned char *file, int size) {
  if (!file || size != kCallerLogFileSize || file[0] != LogVersion) return 0;
  const std::int32_t end = GetInt32(file + 1);
  const std::int32_t inView = GetInt32(file + 5);
  if (!StoredStateValid(end, inView)) return 0;
  std::memcpy(CallerLog, file + kHeaderSize, sizeof CallerLog);
  std::memset(Tags, 0, sizeof Tags);
  // A damaged record must not make a later copy read past its field.
  for (CallerRecord &r : CallerLog) {
    TerminateField(r.name);
    TerminateField(r.number);
    TerminateField(r.time);
    TerminateField(r.action);
  }
  CallListEnd = end;
  CallListInView = inView;
  return 1;
}

void VcNoteDecision(const ActiveCall &call) {
  CallerRecord texts{};
  SetField(texts.name, call.name, kActiveCallTextSize);
  SetField(texts.number, call.number, kActiveCallTextSize);
  for (int i = CallListEnd - 1; i >= 0 && i < kCallerListMax; --i) {
    const CallerRecord &r = CallerLog[i];
    if (std::strncmp(r.name, texts.name, sizeof r.name) != 0 ||
        std::strncmp(r.number, texts.number, sizeof r.number) != 0)
      continue;
    if (Tags[i].used) return;  // the newest entry of this caller is another decision's
    Tags[i].used = 1;
    Tags[i].sessionId = static_cast<unsigned>(call.sessionId);
    Tags[i].callId = call.callId;
    Tags[i].logged = r;
    return;
  }
}

int VcMarkDecision(unsigned sessionId, int callId, int confirmed) {
  int index = -1;
  for (int i = CallListEnd - 1; i >= 0 && i < kCallerListMax && index < 0; --i)
    if (Tags[i].used && Tags[i].sessionId == sessionId && Tags[i].callId == callId) index = i;
  if (index < 0) return 0;
  CallerRecord &r = CallerLog[index];
  const CallerRecord &logged = Tags[index].logged;
  // The tag moves with its record; should the two ever part, the texts
  // differ and no entry is touched.
  if (!SameTexts(r, logged)) {
    Tags[index].used = 0;
    return 0;
  }
  // Made in full, then cut to the field.
  char action[sizeof r.action + 32];
  if (confirmed) {
    std::snprintf(action, sizeof action, "%.*s", static_cast<int>(sizeof logged.action - 1),
                  logged.action);
  } else {
    std::snprintf(action, sizeof action, "%.*s%s", static_cast<int>(sizeof logged.action - 1),
                  logged.action, kNotConfirmedSuffix);
  }
  action[sizeof r.action - 1] = '\0';
  if (std::strncmp(action, r.action, sizeof r.action) == 0) return 0;
  SetField(r.action, action, static_cast<int>(sizeof action));
  if (index == CallListInView) VcList(index);
  VcSaveList();
  NotifyLogWindow(CallListEnd, 0);
  return 1;
}

void MakeNiceTimeDate(char *out, const char *raw, int size) {
  if (!out || size <= 0) return;
  out[0] = '\0';
  if (!raw || BoundedLength(raw, 15) < 15) return;
  PlatDateTime when{};
  if (std::sscanf(raw, "%04u-%02u-%02u-%02u%02u", &when.year, &when.month, &when.day, &when.hour,
                  &when.minute) < 5)
    return;

  const int n = PlatFormatTime(when, out, size);
  if (n > 0 && size >= n + 1) {
    out[n - 1] = ' ';
    if (PlatFormatShortDate(when, out + n, size - n) > 0) return;
  }
  out[0] = '\0';
  if (size >= 17) {
    std::snprintf(out, static_cast<std::size_t>(size), "%2.2u:%2.2u %2.2u/%2.2u/%4.4u", when.hour,
                  when.minute, when.month, when.day, when.year);
  } else if (size >= 8) {
    PlatLoadString(kNoTimeText, out, 8);
  }
}

int CallerExportPath(char *out, int size) {
  if (!out || size <= 0) return 0;
  out[0] = '\0';
  const int folderLen = PlatTempFolder(out, size);
  char fileName[64];
  const int nameLen = PlatLoadString(kExportFileText, fileName, sizeof fileName);
  if (folderLen <= 0 || nameLen <= 0 || folderLen + nameLen >= size) {
    out[0] = '\0';
    return 0;
  }
  std::memcpy(out + folderLen, fileName, static_cast<std::size_t>(nameLen) + 1);
  return 1;
}

int SaveCallerFile(PlatWindow /*owner*/) {
  char path[kCallerExportPathSize];
  if (!CallerExportPath(path, sizeof path)) return 0;

  char title[4][25];
  for (unsigned i = 0; i < 4; ++i) PlatLoadString(kFirstColumnTitle + i, title[i], sizeof title[i]);

  // Header and blank line, then at most 80 lines of at most 131 bytes each.
  char text[128 + kCallerListMax * 136];
  int len = 0;
  if (!Appendf(text, sizeof text, len, "%-20s %-16s %-15s %-20s\r\n\r\n", title[0], title[1],
               title[2], title[3]))
    return 0;
  for (int i = 0; i < CallListEnd && i < kCallerListMax; ++i) {
    const CallerRecord &r = CallerLog[i];
    // The precisions only bound the read to the field; stored texts are shorter.
    if (!Appendf(text, sizeof text, len, "%-20.29s %-16.19s %-15.29s %-20.49s\r\n", r.name,
                 r.number, r.time, r.action))
      return 0;
  }
  return PlatReplaceFile(path, text, len);
}

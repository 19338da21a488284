/*
 * Maps the caller log window's rows, columns and sort order onto the global caller list without
 * copying it. Each row stands for a record index, newest first. Cells are pointers into CallerLog,
 * and every comparison takes two record indices and reads the records directly. Column titles and
 * widths come from one fixed table indexed by LogColumn. Deletion first marks the chosen indices,
 * then removes them from the highest down through DeleteCallerFromList.
 */
#include "calls/log_view.h"

#include <cstring>

#include "platform/files.h"
#include "platform/string_table.h"

namespace {


struct ColumnInfo {
  unsigned titleId;
  int widthChars;
};
// Each column's title string and its width in average characters, in LogColumn order: time 17,
// name 20, number 15, action 18.
constexpr ColumnInfo kColumns[kLogColumns] = {{1034, 17}, {1032, 20}, {1033, 15}, {1035, 18}};

bool ColumnExists(int column) { return column >= 0 && column < kLogColumns; }
bool RecordExists(int index) { return index >= 0 && index < kCallerListMax; }

// Stored fields are terminated on load and on every write, but a compare
// must never run past its field whatever the record holds.
template <std::size_t N>
int FieldCompare(const char (&a)[N], const char (&b)[N], bool ignoreCase) {
  // Stops at the first differing byte or at a terminator both fields share. A field with no
  // terminator is cut off at N bytes, so two such fields that match in all N bytes compare equal.
  for (std::size_t i = 0; i < N; ++i) {
    int ca = static_cast<unsigned char>(a[i]);
    int cb = static_cast<unsigned char>(b[i]);
    // Only ASCII A to Z are folded, so other letters compare by their byte values.
    if (ignoreCase) {
      if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
      if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
    }
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

int Directed(int result, int direction) { return direction == 1 ? result : -result; }

}  // namespace

unsigned LogColumnTitleId(int column) { return ColumnExists(column) ? kColumns[column].titleId : 0; }

int LogColumnWidth(int column, int averageCharWidth) {
  if (!ColumnExists(column)) return 0;
  const unsigned product = static_cast<unsigned>(averageCharWidth) *
                           static_cast<unsigned>(kColumns[column].widthChars);
  // For example, an average width of 7 on the number column gives 7 * 15 = 105 pixels.
  return static_cast<int>(product & 0xFFFFu);
}

// With count 5, row 0 gives record 4 (the newest) and row 4 gives record 0. A row at or past count
// gives a negative index, which LogCellText shows as "".
int LogRowRecord(int count, int row) { return count - 1 - row; }

const char *LogCellText(int index, int column) {
  if (!RecordExists(index)) return "";
  const CallerRecord &r = CallerLog[index];
  switch (column) {
    case kLogColTime: return r.time;
    case kLogColName: return r.name;
    case kLogColNumber: return r.number;
    case kLogColAction: return r.action;
    default: return "";
  }
}

// With direction 1 the result is b - a, so the higher (newer) index sorts first: a = 2, b = 5
// gives 3, which places a after b.
int Log_CompareIndex(int a, int b, int direction) { return direction == 1 ? b - a : a - b; }

int Log_CompareName(int a, int b, int direction) {
  if (!RecordExists(a) || !RecordExists(b)) return 0;
  return Directed(FieldCompare(CallerLog[a].name, CallerLog[b].name, true), direction);
}

int Log_CompareNumber(int a, int b, int direction) {
  if (!RecordExists(a) || !RecordExists(b)) return 0;
  return Directed(FieldCompare(CallerLog[a].number, CallerLog[b].number, false), direction);
}

int Log_CompareAction(int a, int b, int direction) {
  if (!RecordExists(a) || !RecordExists(b)) return 0;
  return Directed(FieldCompare(CallerLog[a].action, CallerLog[b].action, true), direction);
}

int LogCompare(int column, int a, int b, int direction) {
  switch (column) {
    case kLogColName: return Log_CompareName(a, b, direction);
    case kLogColNumber: return Log_CompareNumber(a, b, direction);
    case kLogColAction: return Log_CompareAction(a, b, direction);
    default: return Log_CompareIndex(a, b, direction);
  }
}

void LogSortClick(LogSortState &state, int column) {
  if (!ColumnExists(column)) return;
  if (column == state.column) {
    // Any nonzero direction becomes 0, and 0 becomes 1.
    state.direction = state.direction ? 0 : 1;
  } else {
    state.column = column;
    state.direction = 1;
  }
}

int LogDeleteRecords(const int *indices, int n) {
  // Marks instead of sorting: at most 80 records, and duplicates fall away.
  bool chosen[kCallerListMax] = {};
  for (int i = 0; indices && i < n; ++i)
    if (indices[i] >= 0 && indices[i] < CallListEnd && indices[i] < kCallerListMax)
      chosen[indices[i]] = true;
  // When nothing was chosen, the count stays CallListEnd unchanged.
  int count = CallListEnd;
  for (int index = kCallerListMax - 1; index >= 0; --index)
    if (chosen[index]) count = DeleteCallerFromList(index);
  return count;
}

int LogExportPath(char *out, int size) { return CallerExportPath(out, size); }

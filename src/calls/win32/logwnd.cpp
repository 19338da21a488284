// The caller log window: a modeless dialog without owner listing the caller
// list newest first. Rows carry only their record's index; every cell asks
// for its text when drawn, so a change that keeps the count only repaints.

#include "calls/win32/logwnd.h"  // first: Windows Sockets before windows.h

#include <shellapi.h>

#include "calls/callerlist.h"
#include "calls/log_view.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "platform/win32/wide.h"
#include "shell/msgbox.h"

// Holds the log dialog while it is open. CreateLogWindow uses it to bring the existing dialog
// forward instead of making a second one, and WM_DESTROY clears it.
HWND hLogScreen;
// Stays null when CreateListView failed. Delete, row allocation and list notifications then return
// early, so the dialog keeps working with buttons only.
HWND hWndListView;

namespace {

// String table ids, loaded through PlatLoadString or shown through stringMessageBox.
constexpr unsigned kTitleText = 1038;
constexpr unsigned kCloseText = 2055;
constexpr unsigned kDeleteText = 2056;
constexpr unsigned kExportText = 2057;
constexpr unsigned kExportFailedText = 1412;
constexpr unsigned kErrorCaption = 1427;
constexpr unsigned kNoListText = 1428;
// Used as the average character width when no device context or text metrics are available. Column
// widths are computed from it.
constexpr int kDefaultCharWidth = 10;

// Number of rows now inserted in the list view. Log_AllocEntries compares a new count with it to
// choose between a repaint and a full rebuild. Log_ResetList sets it back to 0 when the dialog
// goes.
int LogRowCount = 0;
// Column and direction of the current sort. LogSortProc reads it, a column click changes it, and
// initialisation and kLogRefresh reset it.
LogSortState LogSort;

void DefaultShellOpen(HWND owner, const char *path) {
  // Failures to open are not reported: the file itself was written. The
  // path is a file name of the program's (UTF-8): the wide function.
  wchar_t wide[MAX_PATH];
  if (PlatWideName(path, wide, MAX_PATH)) ShellExecuteW(owner, L"open", wide, L"", L"", SW_SHOWNORMAL);
}
// Can be replaced through LogSetShellOpen. Do_Export always calls through this pointer.
LogShellOpenFn LogShellOpen = DefaultShellOpen;

void SetTextFromTable(HWND window, unsigned textId) {
  // Table texts longer than this buffer are cut to 259 characters.
  char text[260];
  PlatLoadString(textId, text, sizeof text);
  SetWindowTextA(window, text);
}

// LVM_SORTITEMS passes each row's lParam, which is its record index, so records are compared
// rather than row positions.
int CALLBACK LogSortProc(LPARAM a, LPARAM b, LPARAM) {
  return LogCompare(LogSort.column, static_cast<int>(a), static_cast<int>(b), LogSort.direction);
}

// Returns -1 when the row cannot be read. Do_Delete skips such rows.
int RecordOfRow(HWND listView, int row) {
  LVITEMA item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (!SendMessageA(listView, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return -1;
  return static_cast<int>(item.lParam);
}

int AverageCharWidth(HWND dialog) {
  int width = kDefaultCharWidth;
  HDC dc = GetDC(dialog);
  TEXTMETRICA metrics;
  if (dc && GetTextMetricsA(dc, &metrics)) width = metrics.tmAveCharWidth;
  if (dc) ReleaseDC(dialog, dc);
  return width;
}

// The list view must exist before Log_AllocEntries, which does nothing without it. Delete starts
// disabled and is enabled by LVN_ITEMCHANGED once a row is selected. Export is enabled by
// Log_AllocEntries when there are entries.
BOOL Do_WM_INITDIALOG(HWND dialog) {
  hLogScreen = dialog;
  // Paired with TryCloseHiddenWindow in Do_WM_DESTROY.
  OpenHiddenWindow();
  const int charWidth = AverageCharWidth(dialog);
  SetTextFromTable(GetDlgItem(dialog, kLogCloseId), kCloseText);
  SetTextFromTable(GetDlgItem(dialog, kLogDeleteId), kDeleteText);
  SetTextFromTable(GetDlgItem(dialog, kLogExportId), kExportText);
  SetTextFromTable(dialog, kTitleText);
  hWndListView = CreateListView(dialog);
  // The failure is only reported: the dialog stays open, and every list function sees hWndListView
  // null.
  if (!hWndListView) stringMessageBox(nullptr, kErrorCaption, kNoListText, kMbOk | kMbIconError);
  Log_AllocEntries(dialog, CallListEnd);
  Log_ResetSortDirection();
  EnableWindow(GetDlgItem(dialog, kLogDeleteId), FALSE);
  if (hWndListView)
    for (int c = 0; c < kLogColumns; ++c)
      SendMessageA(hWndListView, LVM_SETCOLUMNWIDTH, c, LogColumnWidth(c, charWidth));
  return FALSE;  // no default focus
}

void Do_Delete(HWND dialog) {
  if (!hWndListView) return;
  int chosen[kCallerListMax];
  int n = 0;
  // Collects record indexes, not row numbers, because rows are sorted. At most kCallerListMax are
  // taken.
  for (int row = ListView_GetNextItem(hWndListView, -1, LVNI_SELECTED);
       row >= 0 && n < kCallerListMax;
       row = ListView_GetNextItem(hWndListView, row, LVNI_SELECTED)) {
    const int index = RecordOfRow(hWndListView, row);
    if (index >= 0) chosen[n++] = index;
  }
  if (n == 0) return;
  // LogDeleteRecords returns the new count. A changed count makes Log_AllocEntries rebuild every
  // row, which also drops the selection, so Delete stays disabled until the next selection change.
  const int count = LogDeleteRecords(chosen, n);
  EnableWindow(GetDlgItem(dialog, kLogDeleteId), FALSE);
  RequestUpdateLedDisplay();
  Log_AllocEntries(dialog, count);
  // A rebuild inserts rows in LogRowRecord order, so the current sort is applied again here.
  Log_Resort(hWndListView);
  VcList(CallListInView);
  VcSaveList();
}

// Opens the export only once it was written: a file left from an earlier
// export would be shown as if it were current.
void Do_Export(HWND dialog) {
  char path[kCallerExportPathSize];
  // A file that was not written and an export path that cannot be obtained give the same error
  // box, and nothing is opened.
  if (!SaveCallerFile(dialog) || !LogExportPath(path, sizeof path)) {
    stringMessageBox(dialog, kErrorCaption, kExportFailedText, kMbOk | kMbIconError);
    return;
  }
  LogShellOpen(dialog, path);
}

void Do_WM_COMMAND(HWND dialog, WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    // lParam carries the caller list's new count. The sort is reset because a rebuild puts rows
    // back in LogRowCord order.
    case kLogRefresh:
      Log_AllocEntries(dialog, static_cast<int>(lParam));
      Log_ResetSortDirection();
      break;
    case kLogCloseId:
      // Destruction goes through Do_WM_DESTROY, which clears the handles.
      DestroyWindow(dialog);
      break;
    case kLogDeleteId:
      Do_Delete(dialog);
      break;
    case kLogExportId:
      Do_Export(dialog);
      break;
    default:
      break;
  }
}

void Do_WM_DESTROY() {
  // With both handles null, the next CreateLogWindow makes a fresh dialog, and with LogRowCount 0
  // its first allocation rebuilds.
  hLogScreen = nullptr;
  hWndListView = nullptr;
  Log_ResetList();
  TryCloseHiddenWindow(nullptr);
}

void Do_LVN_GETDISPINFO(NMHDR *header) {
  // For an ANSI list view, the pointer to LogCellText's own string is handed over without a copy,
  // so that string must outlive the drawing of the cell.
  if (header->code == LVN_GETDISPINFOA) {
    LVITEMA &item = reinterpret_cast<NMLVDISPINFOA *>(header)->item;
    if (item.mask & LVIF_TEXT)
      item.pszText = const_cast<char *>(LogCellText(static_cast<int>(item.lParam), item.iSubItem));
  } else {
    // A list view that talks Unicode gets a copy in its own buffer.
    LVITEMW &item = reinterpret_cast<NMLVDISPINFOW *>(header)->item;
    if ((item.mask & LVIF_TEXT) && item.pszText && item.cchTextMax > 0) {
      const char *text = LogCellText(static_cast<int>(item.lParam), item.iSubItem);
      // A conversion that fails, for example because the text is longer than cchTextMax, leaves an
      // empty cell. The last character is forced to a terminator in every case.
      if (!MultiByteToWideChar(CP_ACP, 0, text, -1, item.pszText, item.cchTextMax))
        item.pszText[0] = L'\0';
      item.pszText[item.cchTextMax - 1] = L'\0';
    }
  }
}

}  // namespace

void CreateLogWindow(HINSTANCE instance, HWND) {
  // A second open only raises and activates the existing dialog.
  if (hLogScreen) {
    SetWindowPos(hLogScreen, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(hLogScreen);
    return;
  }
  // The template's list view needs its class before the dialog is made.
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  // Without this call, CreateDialogParamA could not create the template's list view control.
  InitCommonControlsEx(&controls);
  // Without owner: the log stays up while the main window hides.
  CreateDialogParamA(instance, MAKEINTRESOURCEA(kLogDialog), nullptr, LogDlgProc, 0);
}

// The list view is a control of the dialog template. This function only adds full-row selection
// and one column per kLogColumns.
HWND CreateListView(HWND dialog) {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  if (!InitCommonControlsEx(&controls)) return nullptr;
  HWND listView = GetDlgItem(dialog, kLogListId);
  if (!listView) return nullptr;
  SendMessageA(listView, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (int c = 0; c < kLogColumns; ++c) {
    char title[260];
    PlatLoadString(LogColumnTitleId(c), title, sizeof title);
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = 100;
    column.pszText = title;
    column.iSubItem = c;
    // Returns null if a column lands at another index, because LVN_GETDISPINFO takes iSubItem c to
    // be column c.
    if (SendMessageA(listView, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column)) != c)
      return nullptr;
  }
  return listView;
}

// Returns 1 when there is no list view and 0 otherwise, including when an insert fails. After a
// failed insert LogRowCount keeps its old value, so the next call rebuilds again.
int Log_AllocEntries(HWND dialog, int count) {
  if (!hWndListView) return 1;
  // A count the list cannot hold would name records that do not exist.
  if (count < 0) count = 0;
  if (count > kCallerListMax) count = kCallerListMax;
  // Cells are callbacks, so an unchanged count only needs a repaint. For example, a count of 5
  // followed by 5 redraws the same five rows with their current texts.
  if (count == LogRowCount) {
    InvalidateRect(hWndListView, nullptr, FALSE);
  } else {
    SendMessageA(hWndListView, LVM_DELETEALLITEMS, 0, 0);
    for (int row = 0; row < count; ++row) {
      LVITEMA item = {};
      item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_STATE;
      item.iItem = row;
      item.pszText = LPSTR_TEXTCALLBACKA;
      // Records are assigned in the order LogRowRecord gives for this count and row.
      item.lParam = LogRowRecord(count, row);
      if (SendMessageA(hWndListView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)) != row)
        return 0;
      for (int c = 1; c < kLogColumns; ++c) {
        LVITEMA cell = {};
        cell.iSubItem = c;
        cell.pszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(hWndListView, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&cell));
      }
    }
    LogRowCount = count;
  }
  // Also when the count is unchanged: a window opened on an empty log has
  // nothing to export.
  EnableWindow(GetDlgItem(dialog, kLogExportId), count > 0);
  return 0;
}

void Log_ResetList() { LogRowCount = 0; }

void Log_ResetSortDirection() { LogSort = LogSortState(); }

// Rows keep their lParam record indexes, so sorting never changes which record a row shows.
void Log_Resort(HWND listView) {
  if (listView) SendMessageA(listView, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(LogSortProc));
}

LRESULT NotifyHandler(HWND dialog, UINT, int controlId, NMHDR *notification) {
  // Only notifications from the list itself are handled, and only while the list view exists.
  if (controlId != kLogListId || !notification || !hWndListView) return 0;
  switch (notification->code) {
    case LVN_GETDISPINFOA:
    case LVN_GETDISPINFOW:
      Do_LVN_GETDISPINFO(notification);
      break;
    case LVN_COLUMNCLICK:
      // LogSortClick updates LogSort for the clicked column, and the rows are then sorted again.
      LogSortClick(LogSort, reinterpret_cast<NMLISTVIEW *>(notification)->iSubItem);
      Log_Resort(hWndListView);
      break;
    case LVN_ITEMCHANGED:
      EnableWindow(GetDlgItem(dialog, kLogDeleteId),
                   ListView_GetSelectedCount(hWndListView) > 0);
      break;
    default:
      break;
  }
  return 0;
}

void LogSetShellOpen(LogShellOpenFn open) { LogShellOpen = open ? open : DefaultShellOpen; }

// Returning TRUE for WM_COMMAND marks it handled. WM_CLOSE destroys the dialog because a modeless
// dialog is not ended with EndDialog.
INT_PTR CALLBACK LogDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      return Do_WM_INITDIALOG(dialog);
    case WM_COMMAND:
      Do_WM_COMMAND(dialog, wParam, lParam);
      return TRUE;
    case WM_NOTIFY:
      return NotifyHandler(dialog, message, static_cast<int>(wParam),
                           reinterpret_cast<NMHDR *>(lParam));
    case WM_ACTIVATE:
      // Gives the dialog keyboard focus whenever it becomes active.
      if (LOWORD(wParam) != WA_INACTIVE) SetFocus(dialog);
      return FALSE;
    case WM_CLOSE:
      DestroyWindow(dialog);
      return TRUE;
    case WM_DESTROY:
      Do_WM_DESTROY();
      return TRUE;
    default:
      return FALSE;
  }
}

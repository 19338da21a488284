// Opens the help for the subscriber's service: the service's own help file
// when one ships beside the program, else the help page, both by their full
// paths (neither the current folder nor the viewer's search decides).

#include "shell/win32/help_open.h"

#include <shellapi.h>

#include "config/settings.h"
#include "platform/files.h"
#include "platform/win32/wide.h"
#include "shell/help.h"
#include "shell/msgbox.h"

namespace {

// The service's help file that the help viewer shows, until it is closed.
wchar_t OpenedHelpFile[MAX_PATH];

}  // namespace

void OpenHelp(HWND owner) {
  char folder[kPlatUtf8PathSize];
  char name[256];
  char path[kPlatUtf8PathSize + sizeof name];
  PlatProgramFolder(folder, sizeof folder);
  GetHelpFileName(GetUserService(), name, sizeof name);
  const int choice = ChooseHelp(folder, name, path, sizeof path);
  wchar_t wide[MAX_PATH];
  if (choice == kHelpServiceFile && PlatWideName(path, wide, MAX_PATH) &&
      WinHelpW(owner, wide, HELP_CONTENTS, 0)) {
    lstrcpynW(OpenedHelpFile, wide, MAX_PATH);
    return;
  }
  // No service file, or no help viewer for it (none since Windows Vista):
  // the page.
  if (choice == kHelpServiceFile) ChooseHelp(folder, "", path, sizeof path);
  if (choice == kHelpNone || !PlatWideName(path, wide, MAX_PATH)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    HandleShellExecuteError(kHelpPageName);
    return;
  }
  const INT_PTR result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(owner, L"open", wide, nullptr, nullptr, SW_SHOWNORMAL));
  if (result <= 32) HandleShellExecuteError(path);
}

void CloseHelp(HWND owner) {
  if (!OpenedHelpFile[0]) return;
  WinHelpW(owner, OpenedHelpFile, HELP_QUIT, 0);
  OpenedHelpFile[0] = L'\0';
}

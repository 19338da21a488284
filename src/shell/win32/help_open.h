#pragma once
// The Help button's help: the service's help file in the help viewer when it
// lies beside the program and can be opened, otherwise the subscribers' help
// page nuvhelp.html beside the program, opened with the shell.

#include "shell/win32/shell.h"  // first: Windows Sockets before windows.h

// Opens the help for the current service type, owner the given window.
void OpenHelp(HWND owner);

// Closes the help viewer when OpenHelp opened it (the program is ending).
void CloseHelp(HWND owner);

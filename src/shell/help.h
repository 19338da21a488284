#pragma once
// Which help the Help button opens: the service's own help file when it lies
// beside the program and can be opened (the help viewer shows it), otherwise
// the help page for subscribers that ships beside the program, opened with
// the shell. Both by their full paths, so neither depends on the current
// folder or on the viewer's own search.

// The help page's file name, beside nuvmain.exe.
constexpr const char kHelpPageName[] = "nuvhelp.html";

enum HelpChoice : int {
  kHelpNone = 0,      // nothing fits into the buffer
  kHelpServiceFile,   // the service's help file, for the help viewer
  kHelpPage,          // the help page, for the shell
};

// The help to open and its full path in out (size bytes): programFolder (the
// program's folder, ending in the path separator) followed by serviceHelpName
// when that file exists there and can be opened for reading, else followed by
// kHelpPageName. kHelpNone (and out empty) when no path fits or an argument
// is missing; an empty service name goes straight to the page.
int ChooseHelp(const char *programFolder, const char *serviceHelpName, char *out, int size);

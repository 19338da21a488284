// Stand-in for whatever program the shell starts to open a document: a test
// registers it in its private Wine prefix as the program that opens a kind
// of file (.html, .txt), or names it as a link. Started, it appends its
// command line, as UTF-8, to shellprobe.log in its current folder (the
// folder of the program that asked the shell, which hands on its own) or to
// the file named by NUV_SHELLPROBE_LOG, and ends.

#include <windows.h>

#include <cstdio>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const wchar_t *line = GetCommandLineW();
  char utf8[4096];
  const int n = WideCharToMultiByte(CP_UTF8, 0, line, -1, utf8, sizeof utf8, nullptr, nullptr);
  if (n <= 0) std::snprintf(utf8, sizeof utf8, "%s", "(command line not readable)");
  wchar_t logName[MAX_PATH];
  const DWORD len = GetEnvironmentVariableW(L"NUV_SHELLPROBE_LOG", logName, MAX_PATH);
  if (len == 0 || len >= MAX_PATH) lstrcpynW(logName, L"shellprobe.log", MAX_PATH);
  HANDLE log = CreateFileW(logName, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  WriteFile(log, utf8, static_cast<DWORD>(lstrlenA(utf8)), &written, nullptr);
  WriteFile(log, "\n", 1, &written, nullptr);
  CloseHandle(log);
  return 0;
}

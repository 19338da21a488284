/*
 * Converts text between the program's narrow strings and the system's wide strings: file names go
 * as UTF-8, other text in the ANSI code page. Every failure goes through Fail, which empties out
 * when there is room for it and returns 0, so a caller never sees a partly converted result.
 */
#include "platform/win32/wide.h"

namespace {

int Fail(wchar_t *out, int size) {
  if (out && size > 0) out[0] = L'\0';
  return 0;
}

int Fail(char *out, int size) {
  if (out && size > 0) out[0] = '\0';
  return 0;
}

}  // namespace

int PlatWideName(const char *name, wchar_t *out, int size) {
  if (!out || size <= 0 || !name) return Fail(out, size);
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, out, size);
  // Only text that is not valid UTF-8 is retried as ANSI; a name too long for out fails at once,
  // with no second try.
  if (n == 0 && GetLastError() == ERROR_NO_UNICODE_TRANSLATION)
    n = MultiByteToWideChar(CP_ACP, 0, name, -1, out, size);
  return n > 0 ? 1 : Fail(out, size);
}

int PlatUtf8Name(const wchar_t *name, char *out, int size) {
  if (!out || size <= 0 || !name) return Fail(out, size);
  const int n = WideCharToMultiByte(CP_UTF8, 0, name, -1, out, size, nullptr, nullptr);
  // The converted count includes the terminator, so n - 1 is the length in bytes.
  return n > 0 ? n - 1 : Fail(out, size);
}

int PlatWideText(const char *text, wchar_t *out, int size) {
  if (!out || size <= 0 || !text) return Fail(out, size);
  return MultiByteToWideChar(CP_ACP, 0, text, -1, out, size) > 0 ? 1 : Fail(out, size);
}

int PlatAnsiText(const wchar_t *text, char *out, int size) {
  if (!out || size <= 0 || !text) return Fail(out, size);
  return WideCharToMultiByte(CP_ACP, 0, text, -1, out, size, nullptr, nullptr) > 0 ? 1
                                                                                     : Fail(out, size);
}

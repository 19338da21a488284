// Private profiles on Windows: the system's wide-character functions, so
// that the file's name may hold any letters. The file itself stays in the
// ANSI code page, as it always was: values go in and come out as ANSI text,
// and a file the functions create is an ANSI file.

#include "platform/profile.h"

#include <windows.h>

#include <cstring>

#include "platform/files.h"
#include "platform/win32/wide.h"

namespace {

constexpr int kNameSize = 1024;   // a path or a section or key name, wide characters
constexpr int kValueSize = 4096;  // a value, wide characters

// The default without its trailing blanks, as the system copies it when the
// lookup cannot even start.
int CopyDefault(const char *def, char *buf, int size) {
  if (!def) def = "";
  size_t n = std::strlen(def);
  while (n > 0 && def[n - 1] == ' ') --n;
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(buf, def, n);
  buf[n] = '\0';
  return static_cast<int>(n);
}

// Copies at most size - 1 bytes of ANSI text, never half a double-byte
// character; returns the bytes stored.
int CopyCut(const char *text, int length, char *buf, int size) {
  int n = 0;
  while (n < length && n < size - 1) {
    const int step = IsDBCSLeadByte(static_cast<BYTE>(text[n])) && n + 1 < length ? 2 : 1;
    if (n + step > size - 1) break;
    n += step;
  }
  std::memcpy(buf, text, static_cast<size_t>(n));
  buf[n] = '\0';
  return n;
}

}  // namespace

int PlatGetProfileString(const char *section, const char *key, const char *def, char *buf,
                         int size, const char *path) {
  if (!buf || size <= 0) return 0;
  // A null section or key would ask the system for a list of names instead.
  if (!section || !key || !path) return CopyDefault(def, buf, size);
  wchar_t widePath[kNameSize], wideSection[kNameSize], wideKey[kNameSize], wideDef[kValueSize];
  if (!PlatWideName(path, widePath, kNameSize) || !PlatWideText(section, wideSection, kNameSize) ||
      !PlatWideText(key, wideKey, kNameSize) || !PlatWideText(def ? def : "", wideDef, kValueSize))
    return CopyDefault(def, buf, size);
  // As many characters as the caller has bytes: in a single-byte code page
  // the value is cut where the ANSI function cut it.
  wchar_t value[kValueSize];
  const DWORD room = static_cast<DWORD>(size < kValueSize ? size : kValueSize);
  const DWORD n = GetPrivateProfileStringW(wideSection, wideKey, wideDef, value, room, widePath);
  char ansi[kValueSize * 2];
  const int bytes = n == 0 ? 0
                           : WideCharToMultiByte(CP_ACP, 0, value, static_cast<int>(n), ansi,
                                                 sizeof ansi, nullptr, nullptr);
  return CopyCut(ansi, bytes, buf, size);
}

unsigned PlatGetProfileInt(const char *section, const char *key, int def, const char *path) {
  if (!section || !key || !path) return static_cast<unsigned>(def);
  wchar_t widePath[kNameSize], wideSection[kNameSize], wideKey[kNameSize];
  if (!PlatWideName(path, widePath, kNameSize) || !PlatWideText(section, wideSection, kNameSize) ||
      !PlatWideText(key, wideKey, kNameSize))
    return static_cast<unsigned>(def);
  return GetPrivateProfileIntW(wideSection, wideKey, def, widePath);
}

int PlatWriteProfileString(const char *section, const char *key, const char *value,
                           const char *path) {
  if (!section || !path) return 0;
  // The system would write a line break inside a value as it stands, which
  // turns the rest of the value into lines of their own.
  char cut[1024];
  if (value && std::strpbrk(value, "\r\n")) {
    size_t n = std::strcspn(value, "\r\n");
    if (n > sizeof cut - 1) n = sizeof cut - 1;
    std::memcpy(cut, value, n);
    cut[n] = '\0';
    value = cut;
  }
  wchar_t widePath[kNameSize], wideSection[kNameSize], wideKey[kNameSize], wideValue[kValueSize];
  if (!PlatWideName(path, widePath, kNameSize) || !PlatWideText(section, wideSection, kNameSize) ||
      (key && !PlatWideText(key, wideKey, kNameSize)) ||
      (value && !PlatWideText(value, wideValue, kValueSize)))
    return 0;
  PlatFileStepReached(kFileStepProfile, path);
  return WritePrivateProfileStringW(wideSection, key ? wideKey : nullptr,
                                    value ? wideValue : nullptr, widePath)
             ? 1
             : 0;
}

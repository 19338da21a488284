#pragma once
// File names inside the program are UTF-8 text, so that a folder whose name
// the ANSI code page cannot hold (Polish or Chinese letters on a Western PC)
// keeps its name; they meet the system only through its wide-character
// functions. File contents stay in the ANSI code page.

#include <windows.h>

#include "platform/files.h"

// Room for a full path: MAX_PATH wide characters of up to three bytes each.
constexpr int kPlatUtf8PathSize = kPlatPathSize;
static_assert(kPlatPathSize == MAX_PATH * 3 + 1, "a full path in UTF-8");

// A file name for the system's wide functions. Text that is not UTF-8 is
// taken as ANSI text, as a name of old would be. Returns 1; 0 when name is
// null or the result does not fit size wide characters (out then empty).
int PlatWideName(const char *name, wchar_t *out, int size);

// A wide file name as UTF-8. Returns its length in bytes; 0 when it does not
// fit size bytes (out then empty).
int PlatUtf8Name(const wchar_t *name, char *out, int size);

// Text in the ANSI code page (texts stored in files, shown to the user) as
// wide text, and back. Both return 1, or 0 (out then empty) when the result
// does not fit. PlatAnsiText cuts nothing in half: a text longer than
// size - 1 bytes fails.
int PlatWideText(const char *text, wchar_t *out, int size);
int PlatAnsiText(const wchar_t *text, char *out, int size);

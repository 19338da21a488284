/*
 * Builds the full path of the help to open. It tries the service's own file beside the program
 * first and falls back to the help page.
 */
#include "shell/help.h"

#include <cstdio>

#include "platform/files.h"

namespace {

bool Join(const char *folder, const char *name, char *out, int size) {
  const int n = std::snprintf(out, static_cast<size_t>(size), "%s%s", folder, name);
  // snprintf reports the length it wanted, so a value of size or more means the path was cut; out
  // is emptied then.
  if (n < 0 || n >= size) {
    out[0] = '\0';
    return false;
  }
  return true;
}

}  // namespace

int ChooseHelp(const char *programFolder, const char *serviceHelpName, char *out, int size) {
  if (!out || size <= 0) return kHelpNone;
  out[0] = '\0';
  if (!programFolder || !*programFolder) return kHelpNone;
  // A name with a folder in it is not a file beside the program.
  bool plainName = serviceHelpName && *serviceHelpName;
  for (const char *p = serviceHelpName; plainName && *p; ++p)
    if (*p == '/' || *p == '\\' || *p == ':') plainName = false;
  if (plainName && Join(programFolder, serviceHelpName, out, size) &&
      PlatReadFile(out, nullptr, 0) == 0)
    return kHelpServiceFile;
  return Join(programFolder, kHelpPageName, out, size) ? kHelpPage : kHelpNone;
}

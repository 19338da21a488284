// Holds a file open the way a backup tool, a search indexer or a virus
// scanner does: read access, no sharing at all, so that nobody else can read,
// replace or remove it while it is held.
//
//   nuvlock FILE --ms N         holds it for N milliseconds
//   nuvlock FILE --until NAME   holds it until a file NAME appears
//
// Prints "locked" once it holds the file (or "cannot open <error>" and ends
// with 1), and "released" when it lets go.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
  const bool forTime = argc == 4 && std::strcmp(argv[2], "--ms") == 0;
  const bool untilFile = argc == 4 && std::strcmp(argv[2], "--until") == 0;
  if (!forTime && !untilFile) {
    std::fprintf(stderr, "usage: nuvlock FILE --ms N | --until NAME\n");
    return 2;
  }
  HANDLE file = CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::printf("cannot open %lu\n", GetLastError());
    return 1;
  }
  std::printf("locked\n");
  std::fflush(stdout);
  if (forTime) {
    Sleep(static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)));
  } else {
    while (GetFileAttributesA(argv[3]) == INVALID_FILE_ATTRIBUTES) Sleep(20);
  }
  CloseHandle(file);
  std::printf("released\n");
  std::fflush(stdout);
  return 0;
}

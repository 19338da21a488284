/*
 * Finds the first connection whose device type reads "modem" or "isdn", case ignored, within a
 * fixed-size type field.
 */
#include "shell/dialup_pick.h"

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Equal to the lower-case word, without regard to case, within size bytes.
bool SameWord(const char *text, std::size_t size, const char *word) {
  std::size_t i = 0;
  for (; word[i]; ++i)
    if (i >= size || Lower(text[i]) != word[i]) return false;
  // The word must end exactly where the field ends or at its terminator, so "Modem" matches but
  // "modems" does not.
  return i == size || text[i] == '\0';
}

}  // namespace

int IsDialUpDeviceType(const char *type, std::size_t size) {
  if (!type) return 0;
  return SameWord(type, size, "modem") || SameWord(type, size, "isdn") ? 1 : 0;
}

int PickDialUpConnection(const char (*types)[kDialUpDeviceTypeSize], int count) {
  if (!types) return -1;
  for (int i = 0; i < count; ++i)
    if (IsDialUpDeviceType(types[i], kDialUpDeviceTypeSize)) return i;
  return -1;
}

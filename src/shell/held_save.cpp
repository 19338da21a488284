#include "shell/held_save.h"

int HeldSaveNow(HeldSave &save) {
  if (save.write()) {
    save.retriesLeft = 0;
    return 1;
  }
  if (save.retriesLeft == 0) save.retriesLeft = kHeldSaveRetries;
  return 0;
}

void HeldSaveTick(HeldSave &save) {
  if (save.retriesLeft == 0) return;
  if (save.write()) {
    save.retriesLeft = 0;
    return;
  }
  // Cleared before the box: a write that fails while it is up waits anew.
  if (--save.retriesLeft == 0) save.tell();
}

int HeldSaveFinal(HeldSave &save) {
  save.retriesLeft = 0;
  if (save.write()) return 1;
  save.tell();
  return 0;
}

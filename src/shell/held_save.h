#pragma once
// Files written whole (CALLER.LOG, NUV.INI) that another program may hold
// for a moment: a virus scanner, the search indexer, a backup or sync tool
// opens a freshly written file, and replacing it meanwhile fails. A failed
// write is tried again by the next ticks of the main timer and told to the
// user only when it still fails, about a second or two later; the windows
// go on meanwhile, and nothing in memory is lost either way.

// Ticks that try a failed write again before it is told.
constexpr int kHeldSaveRetries = 2;

struct HeldSave {
  int (*write)();   // writes the file whole; 1 when written
  void (*tell)();   // tells the user that it could not be written
  int retriesLeft;  // ticks still to try; 0 when nothing waits
};

// Writes now: 1 when written; 0 when not, and then the next ticks try again.
int HeldSaveNow(HeldSave &save);
// One tick: a waiting write is tried again; the last failed try is told.
void HeldSaveTick(HeldSave &save);
// The last write before the program ends, when no tick follows: written
// now, or told now.
int HeldSaveFinal(HeldSave &save);

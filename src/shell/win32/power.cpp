// Sleep and resume. No tick arrives while the computer sleeps, and none is
// caught up afterwards: the servers have long stopped counting the client as
// there, while its light would stay green. So it logs out as it goes to sleep
// and logs in afresh as it wakes, as after a change of network.

#include "shell/win32/shell.h"  // first: Windows Sockets before windows.h

#include "protocol/app_hooks.h"
#include "protocol/event.h"
#include "protocol/nuvproto.h"

namespace {

bool Asleep;

}  // namespace

bool PowerSuspended() { return Asleep; }

void Do_WM_POWERBROADCAST(WPARAM event) {
  switch (event) {
    case PBT_APMSUSPEND:
      if (Asleep) return;
      Asleep = true;
      // One LOGOUT, and no box: the network counts as down until the wake.
      NetUp = 0;
      NuvEventNetworkChange(&nuvLogin, 0);
      NuvEventLoginChange(&nuvLogin);
      return;
    case PBT_APMRESUMEAUTOMATIC:
    case PBT_APMRESUMESUSPEND:
      if (!Asleep) return;
      Asleep = false;
      FindNetwork();
      NuvEventLoginChange(&nuvLogin);
      return;
    default:
      return;
  }
}

// The client's side of a decision the server never confirmed: its entry in
// the caller log is marked (or, confirmed later, restored), saved and, when
// in view, drawn again.

#include "calls/callerlist.h"
#include "protocol/app_hooks.h"

void DecisionConfirmation(unsigned sessionId, int callId, int confirmed) {
  VcMarkDecision(sessionId, callId, confirmed);
}

// The message pump that the waits of the processing chain call: a feed or sink on hold, a recording
// waiting for the device, Terminate waiting for a processor. Between rounds each wait sleeps until
// what it waits for is signalled, at most a few milliseconds, so none spins.
//
// The shell installs the UI framework's PumpMessages with SetStreamPump; without it (tests of the
// chain alone) a wait serves no messages.
#pragma once

typedef void (*STREAMPUMPPROC)();

// Dispatches the waiting messages of the calling thread through the installed pump (if any).
void StreamPumpMessages();
// Installs the pump; returns the previous one.
STREAMPUMPPROC SetStreamPump(STREAMPUMPPROC pfnPump);

// A stop asked for by a signal (SIGTERM as a session ends or a service manager stops it,
// SIGINT from the terminal, SIGHUP) is a quit request to the application, so that it ends
// as it would on one and removes what it registered in the runtime folder.
#ifndef _STOP_SIGNALS_H
#define _STOP_SIGNALS_H

#include <Messenger.h>

namespace BPrivate {

// While the application runs, each of those signals asks `application` to quit, once: the
// same signal again ends the process as it would have without. A signal the program handles
// or ignores itself keeps its handling.
void WatchStopSignals(const BMessenger& application);
// The application has stopped running: the signals end the process again.
void ForgetStopSignals();

} // namespace BPrivate

#endif // _STOP_SIGNALS_H

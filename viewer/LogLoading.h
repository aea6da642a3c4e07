// The walk of a log window's loading thread: every event record of a contact's log folder,
// sent to the window file by file in name order, for as long as the window is there.
#ifndef LOG_LOADING_H
#define LOG_LOADING_H

#include <Entry.h>
#include <Messenger.h>

// What the thread takes from its window when it is spawned, so that the window may be
// gone by the time the thread first runs.
struct LogLoadRequest
{
	entry_ref person;
	BMessenger window;
};

// Sends each event record ('IMme') of the log of person to window; no other record is sent,
// so no record's code can act on the window. After each file comes a kLogFileLoaded message,
// after the walk kLogLoadEnded (LogFollower.h). The walk ends when a send fails or the window
// is found gone. -1 when the People file names no log folder that can be opened, else 0.
int32 LoadLog(const entry_ref& person, const BMessenger& window);

#endif // LOG_LOADING_H

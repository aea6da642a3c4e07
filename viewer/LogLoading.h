// The walk of a log window's loading thread: every record of a contact's log folder, sent
// to the window in the order in which the folder and its files yield them.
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

// Sends each record of the log of person to window; -1 when the People file names no log
// folder that can be opened, else 0. Failed sends are ignored and the walk goes on.
int32 LoadLog(const entry_ref& person, const BMessenger& window);

#endif // LOG_LOADING_H

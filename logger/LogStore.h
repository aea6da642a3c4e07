// The binary log store's writer: one folder per contact below the store root, one file per
// local day, each file the contact's records (flattened event messages) back to back. The
// layout that readers share is in LogStoreLayout.h.
#ifndef LOG_STORE_H
#define LOG_STORE_H

#include <sys/types.h>
#include <time.h>

#include "LogStoreLayout.h"

class BMessage;
struct entry_ref;

// Chat logs are private: the store's folders are the user's alone.
inline constexpr mode_t kLogFolderMode = 0700;

// Where the clock is read; only tests give another one.
typedef time_t (*log_clock)(time_t*);

// Appends event, with "time_t" added, to the day file of contact below basePath (which ends
// with a slash), choosing and recording the contact's folder name on its first event.
// Silent: a failure only leaves this event unlogged, and never a partial record.
void AppendToLog(BMessage* event, const entry_ref& contact, const char* basePath,
				 log_clock clock = time);

#endif // LOG_STORE_H

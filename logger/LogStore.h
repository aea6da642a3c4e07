// The binary log store's writer: one folder per contact below the store root, one file per
// local day, each file the contact's records (flattened event messages) back to back. The
// layout that readers share is in LogStoreLayout.h.
#ifndef LOG_STORE_H
#define LOG_STORE_H

#include <Node.h>
#include <String.h>

#include <sys/types.h>
#include <time.h>

#include <map>
#include <string>
#include <unordered_map>

#include "LogStoreLayout.h"

class BFile;
class BMessage;
struct entry_ref;

// Chat logs are private: the store's folders are the user's alone.
inline constexpr mode_t kLogFolderMode = 0700;

// Where the clock is read; only tests give another one.
typedef time_t (*log_clock)(time_t*);

class LogStore
{
public:
	LogStore(log_clock clock = time);

	// Appends event, with "time_t" added, to the day file of contact below basePath (which
	// ends with a slash), choosing and recording the contact's folder name on its first
	// event. A failure leaves only this event unlogged, never a partial record, and is said
	// in one line on standard error, as is an event that goes elsewhere than readers expect.
	// An event that the file holds already (the server handed it again after a restart) is
	// known by its serial, kIMSerialField, and not appended twice.
	void Append(BMessage* event, const entry_ref& contact, const char* basePath);

	// How many day files' ends the store knows; for tests of its bound (the current day's
	// files only).
	size_t KnownFileEndCount() const;

private:
	// Where a day file that this store wrote last ended.
	struct FileEnd
	{
		node_ref node;
		off_t size;
		// The largest serial of its records.
		int64 lastSerial;
	};

	typedef std::unordered_map<std::string, FileEnd> FileEnds;

	BString _FolderName(const entry_ref& contact, const char* basePath, time_t now);
	status_t _OpenDayFile(BFile& file, const BString& folder, const BString& path,
						  const char* dayName, const entry_ref& contact, const FileEnd* known,
						  FileEnd* opened);
	void _KeepEnd(FileEnds::iterator known, std::string&& path, const FileEnd& end);
	status_t _KeepTornFile(const BString& folder, const char* dayName, const entry_ref& contact);

	log_clock fClock;
	// Folders chosen for contacts whose People file would not record them.
	std::map<std::string, BString> fUnrecordedFolders;
	FileEnds fFileEnds;
	// The day name of the last clock reading.
	time_t fDayNameTime;
	char fDayName[kLogDayNameSize];
	bool fHasDayName;
};

#endif // LOG_STORE_H

// The walk through a contact's log folder that the viewer's loading thread and parlora-log
// share: the folder's plain files in name order (day files sort by day), and each file's
// records as DayFileReader reads them. Anything else in the folder (a FIFO, a device, a
// folder, a link) is passed over without being opened, so nothing can make the walk wait.
#ifndef LOG_FOLDER_WALK_H
#define LOG_FOLDER_WALK_H

#include <Entry.h>
#include <Message.h>
#include <String.h>

#include <vector>

class LogFolderWalk
{
public:
	virtual ~LogFolderWalk();

	// Walks the folder; the folder's error when it cannot be opened, else B_OK.
	status_t Walk(const char* folder);

	// The walk in two steps, for readers that take the files in turns: the folder's
	// entries in name order, and the records of one of them. ReadFile is false when the walk
	// is to end.
	static status_t ListEntries(const char* folder, std::vector<entry_ref>* entries);
	bool ReadFile(const entry_ref& entry);

protected:
	// A record that read whole; false ends the walk.
	virtual bool Record(BMessage& record) = 0;
	// Around the records of each file that opened.
	virtual void FileStarted(const entry_ref& file);
	virtual void FileEnded(const entry_ref& file);
	// An entry that is no plain file or does not open, and bytes of a file that hold no
	// record (from start up to end).
	virtual void Unreadable(const entry_ref& entry, status_t why);
	virtual void Damaged(const entry_ref& file, off_t start, off_t end);
	// Asked before each file and while damaged bytes are searched; false ends the walk.
	virtual bool GoOn();
	// In FileEnded: where the file's last whole record ends (0 for none).
	off_t RecordsEnd() const { return fRecordsEnd; }

private:
	off_t fRecordsEnd = 0;
};

// The contact's log folder from its People file: the store root and the recorded folder
// name; empty when the file records none that may be used.
BString ContactLogFolder(const entry_ref& person);

#endif // LOG_FOLDER_WALK_H

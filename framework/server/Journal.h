// The events kept on disk for one client that listens by name, from the moment the server
// accepts them until the client says it has handled them: after a crash of the server or of
// the client they are handed to it again. A file of records, each a fixed header and, for an
// event, its flattened form (with its serial); an acknowledgement is a header alone.
#ifndef JOURNAL_H
#define JOURNAL_H

#include <File.h>
#include <String.h>

#include <deque>
#include <memory>
#include <vector>

#include "Listener.h"

// An event with the serial the server gave it.
struct SerialEvent
{
	int64 serial;
	FlatEvent event;
};

class Journal
{
public:
	// Opens the journal at `path`, made when missing. A tail that does not read as whole
	// records (a kill in the middle of a write, a damaged disk) is set aside beside it and
	// said in one line. NULL, with the reason in `status`, when the file cannot be used.
	static std::unique_ptr<Journal> Open(const BString& path, status_t* status);

	// Keeps the events, in one write. On failure the journal is as it was.
	status_t Append(const std::vector<SerialEvent>& events);
	// Undoes the last Append (another journal could not keep the same events).
	void UndoAppend();
	// Every event up to `serial` is handled: it is forgotten, and the file shrinks.
	void Acknowledge(int64 serial);

	// The events not handled yet, read back from the file, in order.
	status_t ReadPending(std::vector<FlatEvent>* events);
	size_t PendingBytes() const { return fPendingBytes; }
	size_t CountPending() const { return fPending.size(); }

	// Removes the file: the client no longer listens.
	void Remove();

private:
	struct Entry
	{
		int64 serial;
		off_t offset; // of the flattened event
		uint32 size;
	};

	Journal(const BString& path);
	status_t _Read();
	void _SetAside(off_t from, off_t size);
	void _Compact();
	void _Forget(int64 serial);

	BString fPath;
	BFile fFile;
	off_t fSize;
	std::deque<Entry> fPending;
	size_t fPendingBytes;
	off_t fLastAppend; // where the last Append started, -1 when undone
	size_t fLastAppendCount;
};

#endif // JOURNAL_H

/*
 * Keeps events on disk until they are acknowledged, as a file of records that grows at its end.
 * Open() replays the records into fPending, a queue of the unhandled events that holds their
 * offsets and sizes; ReadPending() fetches the bytes themselves. Append() adds to the back of the
 * queue and Acknowledge() drops from the front, so serials must rise from one event to the next.
 * New offsets are computed from fSize, which therefore has to match the file's real end.
 */
#include "Journal.h"

#include <Entry.h>
#include <Message.h>

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

enum { kEventRecord = 'PJev', kAcknowledgeRecord = 'PJak' };

// Stored as it lies in memory, 16 bytes: an event of 100 bytes takes 116 in the file. Changing a
// field's size or order makes existing journals unreadable.
struct RecordHeader
{
	uint32 kind;
	uint32 size; // of the flattened event that follows; 0 for an acknowledgement
	int64 serial;
};

// The most an event may take, as a message between processes.
const uint32 kMaxEventSize = 64 * 1024 * 1024;
// A file whose handled part is at least this large, and at least half of it, is written
// anew with only what is not handled yet.
const off_t kCompactBytes = 4 * 1024 * 1024;
// Names tried for setting a damaged tail aside.
const int kMaxAsideNames = 1000;

// Opening at the end makes each Write() add to the file, while ReadAt() names its own position.
const uint32 kJournalOpenMode =
	B_READ_WRITE | B_CREATE_FILE | B_OPEN_AT_END | B_OPEN_PLAIN_FILE | B_CREATE_PRIVATE;

} // namespace

Journal::Journal(const BString& path)
	: fPath(path), fSize(0), fPendingBytes(0), fLastAppend(-1), fLastAppendCount(0)
{
}

std::unique_ptr<Journal>
Journal::Open(const BString& path, status_t* status)
{
	std::unique_ptr<Journal> journal(new Journal(path));
	*status = journal->fFile.SetTo(path.String(), kJournalOpenMode);
	if (*status == B_OK)
		*status = journal->_Read();
	if (*status != B_OK)
		return nullptr;
	return journal;
}

status_t
Journal::_Read()
{
	status_t status = fFile.GetSize(&fSize);
	if (status != B_OK)
		return status;
	std::string bytes((size_t)fSize, '\0');
	ssize_t read = fFile.ReadAt(0, bytes.data(), bytes.size());
	if (read < 0)
		return (status_t)read;
	bytes.resize((size_t)read);

	size_t at = 0;
	while (at < bytes.size()) {
		RecordHeader header;
		if (bytes.size() - at < sizeof(header))
			break;
		memcpy(&header, bytes.data() + at, sizeof(header));
		size_t body = at + sizeof(header);
		// Replayed in file order, an acknowledgement drops the events read before it with serials
		// up to its own, just as it did when it was written.
		if (header.kind == kAcknowledgeRecord && header.size == 0) {
			_Forget(header.serial);
			at = body;
			continue;
		}
		// The size is compared with the bytes left rather than added to `body`, so a huge value
		// cannot overflow. `body` is at most the file's length here, as a whole header was found.
		if (header.kind != kEventRecord || header.size == 0 || header.size > kMaxEventSize ||
			bytes.size() - body < header.size)
			break;
		BMessage check;
		size_t used = 0;
		if (check.Unflatten(bytes.data() + body, header.size, &used) != B_OK || used != header.size)
			break;
		fPending.push_back({header.serial, (off_t)body, header.size});
		fPendingBytes += header.size;
		at = body + header.size;
	}
	// `at` is the start of the first record that did not check out. All from there on goes, as the
	// next record can only be found through the size of the one before.
	if (at < bytes.size())
		_SetAside((off_t)at, (off_t)bytes.size());
	if (fPending.empty() && fSize > 0 && fFile.SetSize(0) == B_OK)
		fSize = 0;
	return B_OK;
}

// Keeps the bytes from `from` on in a file of their own beside the journal, which ends
// before them from now on: they are never read as events.
void
Journal::_SetAside(off_t from, off_t size)
{
	std::string tail((size_t)(size - from), '\0');
	ssize_t read = fFile.ReadAt(from, tail.data(), tail.size());
	BString aside;
	// B_FILE_EXISTS stands for "try the next name", which lets the loop begin; a short read skips
	// it.
	status_t status = read == (ssize_t)tail.size() ? B_FILE_EXISTS : B_IO_ERROR;
	for (int i = 1; i <= kMaxAsideNames && status == B_FILE_EXISTS; i++) {
		aside = fPath;
		aside << ".damaged-" << i;
		BFile file(aside.String(),
				   B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS | B_OPEN_PLAIN_FILE);
		status = file.InitCheck();
		if (status == B_OK && file.Write(tail.data(), tail.size()) != (ssize_t)tail.size())
			status = B_IO_ERROR;
	}
	if (status == B_OK) {
		fprintf(stderr,
				"parlora-server: %s: its last %lld bytes are not whole records: set aside as %s\n",
				fPath.String(), (long long)tail.size(), aside.String());
	} else {
		fprintf(stderr,
				"parlora-server: %s: its last %lld bytes are not whole records: dropped, as they "
				"cannot be set aside: %s\n",
				fPath.String(), (long long)tail.size(), strerror(status));
	}
	// Later records are written at the file's end, so the damaged bytes must be cut off or they
	// would stand before them.
	if (fFile.SetSize(from) == B_OK)
		fSize = from;
}

status_t
Journal::Append(const std::vector<SerialEvent>& events)
{
	fLastAppend = -1;
	if (events.empty())
		return B_OK;
	size_t total = 0;
	for (const SerialEvent& event : events)
		total += sizeof(RecordHeader) + event.event->size();
	std::string bytes;
	bytes.reserve(total);
	for (const SerialEvent& event : events) {
		RecordHeader header = {kEventRecord, (uint32)event.event->size(), event.serial};
		bytes.append(reinterpret_cast<const char*>(&header), sizeof(header));
		bytes.append(*event.event);
	}
	ssize_t written = fFile.Write(bytes.data(), bytes.size());
	if (written != (ssize_t)bytes.size()) {
		// Nothing but whole records stays.
		fFile.SetSize(fSize);
		return written < 0 ? (status_t)written : B_DEVICE_FULL;
	}
	fLastAppend = fSize;
	fLastAppendCount = events.size();
	off_t at = fSize;
	for (const SerialEvent& event : events) {
		// Offsets point past the header, at the event itself. With fSize 200 and events of 50 and
		// 30 bytes, they are 216 and 282, and fSize becomes 312.
		at += sizeof(RecordHeader);
		fPending.push_back({event.serial, at, (uint32)event.event->size()});
		fPendingBytes += event.event->size();
		at += event.event->size();
	}
	fSize = at;
	return B_OK;
}

void
Journal::UndoAppend()
{
	if (fLastAppend < 0)
		return;
	// The events of the last append are the newest, so they come off the back of the queue.
	for (size_t i = 0; i < fLastAppendCount && !fPending.empty(); i++) {
		fPendingBytes -= fPending.back().size;
		fPending.pop_back();
	}
	if (fFile.SetSize(fLastAppend) == B_OK)
		fSize = fLastAppend;
	fLastAppend = -1;
}

void
Journal::_Forget(int64 serial)
{
	// Stops at the first larger serial, which is enough because the queue is in serial order.
	while (!fPending.empty() && fPending.front().serial <= serial) {
		fPendingBytes -= fPending.front().size;
		fPending.pop_front();
	}
}

void
Journal::Acknowledge(int64 serial)
{
	size_t before = fPending.size();
	_Forget(serial);
	if (fPending.size() == before)
		return;
	// The append can no longer be undone: some of its events may have left the queue, and cutting
	// the file back would also cut off the acknowledgement.
	fLastAppend = -1;
	// With nothing pending, an empty file says the same as another record would.
	if (fPending.empty()) {
		if (fFile.SetSize(0) == B_OK)
			fSize = 0;
		return;
	}
	RecordHeader header = {kAcknowledgeRecord, 0, serial};
	if (fFile.Write(&header, sizeof(header)) == (ssize_t)sizeof(header))
		fSize += sizeof(header);
	_Compact();
}

void
Journal::_Compact()
{
	// The oldest unhandled event's header is where the part worth keeping begins. At 5 MiB, a file
	// of 10 MiB is rewritten and one of 12 MiB is not.
	off_t start = fPending.front().offset - (off_t)sizeof(RecordHeader);
	if (start < kCompactBytes || start < fSize / 2)
		return;
	// Acknowledgements among the copied bytes do no harm when replayed: their serials lie below
	// those still pending.
	std::string rest((size_t)(fSize - start), '\0');
	if (fFile.ReadAt(start, rest.data(), rest.size()) != (ssize_t)rest.size())
		return;
	BString fresh(fPath);
	fresh << ".new";
	BEntry(fresh.String()).Remove();
	BFile file(fresh.String(), kJournalOpenMode | B_FAIL_IF_EXISTS);
	BEntry entry(fresh.String());
	// The journal's name passes to the new file only once that is fully written; until then the
	// old file stays in use, and a failure leaves it so.
	if (file.InitCheck() != B_OK || file.Write(rest.data(), rest.size()) != (ssize_t)rest.size() ||
		entry.Rename(fPath.String(), true) != B_OK) {
		entry.Remove();
		return;
	}
	fFile = file;
	// Everything moved towards the front by `start` bytes, so the offsets and the size must
	// follow.
	for (Entry& pending : fPending)
		pending.offset -= start;
	fSize -= start;
}

status_t
Journal::ReadPending(std::vector<FlatEvent>* events)
{
	events->reserve(fPending.size());
	for (const Entry& entry : fPending) {
		auto event = std::make_shared<std::string>((size_t)entry.size, '\0');
		ssize_t read = fFile.ReadAt(entry.offset, event->data(), event->size());
		if (read != (ssize_t)event->size())
			return read < 0 ? (status_t)read : B_IO_ERROR;
		// Adds to what the caller's vector holds; after an error, the events read so far remain in
		// it.
		events->push_back(event);
	}
	return B_OK;
}

void
Journal::Remove()
{
	fFile.Unset();
	BEntry(fPath.String()).Remove();
	fPending.clear();
	fPendingBytes = 0;
	fSize = 0;
}

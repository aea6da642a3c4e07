// The records of one day file, read one after another from its start. A record that does
// not read whole costs only itself: reading takes up again at the next place where a record
// reads whole and so does the one after it (or the file ends there), so that a record kept
// inside another one's bytes (a nested message, a text) is never taken for one of its own.
#ifndef DAY_FILE_READER_H
#define DAY_FILE_READER_H

#include <BufferIO.h>
#include <Message.h>

#include <functional>
#include <memory>

class DayFileReader
{
public:
	// The file stays the caller's. goOn, when given, is asked while damaged bytes are
	// searched through; false ends the file there.
	explicit DayFileReader(BPositionIO* file, std::function<bool()> goOn = {});

	// B_OK: the next record is in record. B_BAD_DATA: the bytes from DamageStart() up to
	// Position() hold no record and were passed over; the next call reads on from there.
	// B_ENTRY_NOT_FOUND: the file has no more.
	status_t Next(BMessage* record);

	off_t DamageStart() const { return fDamageStart; }
	off_t Position() const { return fPosition; }

private:
	bool _ReadsInWindow(BMessage* record);
	bool _ReadsAt(off_t position, BMessage* record, off_t* end);

	BPositionIO* fFile;
	// Records are read from a window of the file in memory; one that does not read there
	// (it is longer than what the window holds, or damaged) is read from the stream. Made
	// on first use and never cleared: only the bytes read into it are looked at.
	std::unique_ptr<char[]> fWindow;
	off_t fWindowStart;
	size_t fWindowUsed;
	BBufferIO fStream;
	std::function<bool()> fGoOn;
	off_t fPosition;
	off_t fDamageStart;
};

#endif // DAY_FILE_READER_H

#include "DayFileReader.h"

// How many places of damaged bytes are tried between two questions whether to go on.
static const off_t kSearchStride = 65536;
// The window's size, and how much of it must lie ahead before a record is read from it.
static const size_t kWindowSize = 256 * 1024;
static const size_t kWindowAhead = 64 * 1024;

DayFileReader::DayFileReader(BPositionIO* file, std::function<bool()> goOn)
	: fFile(file), fWindowStart(0), fWindowUsed(0), fStream(file, 65536, false),
	  fGoOn(std::move(goOn)), fPosition(0), fDamageStart(0)
{
}

bool
DayFileReader::_ReadsInWindow(BMessage* record)
{
	off_t end = fWindowStart + (off_t)fWindowUsed;
	// A window that reached the end of the file is not read again: what the file gains
	// later is read from the stream.
	bool toTheEnd = fWindowUsed < kWindowSize;
	if (fPosition < fWindowStart || fPosition > end ||
		(end - fPosition < (off_t)kWindowAhead && !toTheEnd)) {
		if (fWindow == nullptr)
			fWindow = std::make_unique_for_overwrite<char[]>(kWindowSize);
		ssize_t read = fFile->ReadAt(fPosition, fWindow.get(), kWindowSize);
		fWindowStart = fPosition;
		fWindowUsed = read > 0 ? read : 0;
		end = fWindowStart + (off_t)fWindowUsed;
	}
	size_t offset = fPosition - fWindowStart;
	size_t used;
	if (end == fPosition ||
		record->Unflatten(fWindow.get() + offset, fWindowUsed - offset, &used) != B_OK)
		return false;
	fPosition += used;
	return true;
}

bool
DayFileReader::_ReadsAt(off_t position, BMessage* record, off_t* end)
{
	if (fStream.Seek(position, SEEK_SET) != position || record->Unflatten(&fStream) != B_OK)
		return false;
	*end = fStream.Position();
	return true;
}

status_t
DayFileReader::Next(BMessage* record)
{
	if (_ReadsInWindow(record))
		return B_OK;
	off_t end;
	if (_ReadsAt(fPosition, record, &end)) {
		fPosition = end;
		return B_OK;
	}
	// Only a failed read asks for the size, so whole records cost no call for it.
	off_t size;
	if (fFile->GetSize(&size) != B_OK || fPosition >= size)
		return B_ENTRY_NOT_FOUND;

	fDamageStart = fPosition;
	for (off_t place = fPosition + 1; place < size; place++) {
		if ((place - fDamageStart) % kSearchStride == 0 && fGoOn && !fGoOn())
			break;
		off_t next;
		if (_ReadsAt(place, record, &end) && (end >= size || _ReadsAt(end, record, &next))) {
			fPosition = place;
			return B_BAD_DATA;
		}
	}
	fPosition = size;
	return B_BAD_DATA;
}

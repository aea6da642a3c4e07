#include "DayFileReader.h"

// How many places of damaged bytes are tried between two questions whether to go on.
static const off_t kSearchStride = 65536;

DayFileReader::DayFileReader(BPositionIO* file, std::function<bool()> goOn)
	: fFile(file), fStream(file, 65536, false), fGoOn(std::move(goOn)), fPosition(0),
	  fDamageStart(0)
{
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

/*
 * Gives the stream base classes their default behaviour and implements two streams over memory.
 * BDataIO builds the exact transfers on Read and Write; BPositionIO builds Read and Write on
 * ReadAt, WriteAt, Position and Seek, so a positioned stream supplies just those. BMemoryIO works
 * in a caller's fixed block and BMallocIO in one it grows itself. Both share the same reading and
 * seeking helpers, and a position may lie past the end, where reads give 0 bytes.
 */
#include <DataIO.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "support/SeekTarget.h"

BDataIO::BDataIO() {}

BDataIO::~BDataIO() {}

ssize_t
BDataIO::Read(void* buffer, size_t size)
{
	return B_NOT_SUPPORTED;
}

ssize_t
BDataIO::Write(const void* buffer, size_t size)
{
	return B_NOT_SUPPORTED;
}

status_t
BDataIO::Flush()
{
	return B_OK;
}

// Repeats Read until size bytes have come, since one call may deliver fewer. The count is stored
// on failure too, so a caller knows how much of the buffer is filled. A size of 0 succeeds without
// calling Read.
status_t
BDataIO::ReadExactly(void* buffer, size_t size, size_t* bytesRead)
{
	size_t total = 0;
	status_t status = B_OK;
	while (total < size) {
		ssize_t read = Read((char*)buffer + total, size - total);
		if (read < 0) {
			status = read;
			break;
		}
		// A read of 0 bytes means no more is coming; looping on would never end.
		if (read == 0) {
			status = B_PARTIAL_READ;
			break;
		}
		total += read;
	}
	if (bytesRead != NULL)
		*bytesRead = total;
	return status;
}

status_t
BDataIO::WriteExactly(const void* buffer, size_t size, size_t* bytesWritten)
{
	size_t total = 0;
	status_t status = B_OK;
	while (total < size) {
		ssize_t written = Write((const char*)buffer + total, size - total);
		if (written < 0) {
			status = written;
			break;
		}
		if (written == 0) {
			status = B_PARTIAL_WRITE;
			break;
		}
		total += written;
	}
	if (bytesWritten != NULL)
		*bytesWritten = total;
	return status;
}

BPositionIO::BPositionIO() {}

BPositionIO::~BPositionIO() {}

// The position moves by what was really read, so an error or the end of the stream leaves it in
// place.
ssize_t
BPositionIO::Read(void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t read = ReadAt(position, buffer, size);
	if (read > 0)
		Seek(position + read, SEEK_SET);
	return read;
}

ssize_t
BPositionIO::Write(const void* buffer, size_t size)
{
	off_t position = Position();
	ssize_t written = WriteAt(position, buffer, size);
	if (written > 0)
		Seek(position + written, SEEK_SET);
	return written;
}

status_t
BPositionIO::SetSize(off_t size)
{
	return B_ERROR;
}

status_t
BPositionIO::GetSize(off_t* size) const
{
	if (size == NULL)
		return B_BAD_VALUE;
	// Seek is not const, but finding the end does not change the stream for a caller.
	BPositionIO* self = const_cast<BPositionIO*>(this);
	// The position is put back before the result is checked, so a failed seek to the end does not
	// skip restoring it.
	off_t position = self->Position();
	off_t end = self->Seek(0, SEEK_END);
	self->Seek(position, SEEK_SET);
	if (end < 0)
		return (status_t)end;
	*size = end;
	return B_OK;
}

// Works out where a seek lands without moving anything. From 10, SEEK_CUR with -4 gives 6, while
// -20 would give -10 and so B_BAD_VALUE. A target past the length is accepted; length matters only
// for SEEK_END.
off_t
BPrivate::SeekTarget(off_t current, off_t position, uint32 seekMode, off_t length)
{
	off_t target;
	switch (seekMode) {
	case SEEK_SET:
		target = position;
		break;
	case SEEK_CUR:
		target = current + position;
		break;
	case SEEK_END:
		target = length + position;
		break;
	default:
		return B_BAD_VALUE;
	}
	return target < 0 ? (off_t)B_BAD_VALUE : target;
}

// The memory streams' seek: moves `current` as the request says, against the stream's
// length.
template <typename Position>
static off_t
SeekIn(Position& current, off_t position, uint32 seekMode, off_t length)
{
	off_t target = BPrivate::SeekTarget((off_t)current, position, seekMode, length);
	if (target >= 0)
		current = target;
	return target;
}

// The memory streams' read of what lies at a position of their `length` bytes.
static ssize_t
ReadMemory(const char* data, size_t length, off_t position, void* buffer, size_t size)
{
	if (buffer == NULL || position < 0)
		return B_BAD_VALUE;
	// Checked before the subtraction below, which would wrap for a position past the end. With 10
	// bytes, a read of 5 at 8 is cut to 2.
	if ((size_t)position >= length)
		return 0;
	size = std::min(size, length - (size_t)position);
	memcpy(buffer, data + position, size);
	return size;
}

BMemoryIO::BMemoryIO(void* data, size_t length)
	: fReadOnly(false), fBuffer((char*)data), fLength(length), fBufferSize(length), fPosition(0)
{
}

// The const is cast away only to share the field; fReadOnly makes WriteAt and SetSize refuse
// before they change anything.
BMemoryIO::BMemoryIO(const void* data, size_t length)
	: fReadOnly(true), fBuffer((char*)data), fLength(length), fBufferSize(length), fPosition(0)
{
}

// The block stays the caller's: it is not freed here and has to outlive the stream.
BMemoryIO::~BMemoryIO() {}

ssize_t
BMemoryIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return ReadMemory(fBuffer, fLength, position, buffer, size);
}

ssize_t
BMemoryIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (buffer == NULL || position < 0)
		return B_BAD_VALUE;
	// The block cannot grow, so a write is cut at its end and one starting there stores 0 bytes,
	// which WriteExactly reports as B_PARTIAL_WRITE.
	if ((size_t)position >= fBufferSize)
		return 0;
	size = std::min(size, fBufferSize - (size_t)position);
	memcpy(fBuffer + position, buffer, size);
	fLength = std::max(fLength, (size_t)position + size);
	return size;
}

off_t
BMemoryIO::Seek(off_t position, uint32 seekMode)
{
	return SeekIn(fPosition, position, seekMode, fLength);
}

off_t
BMemoryIO::Position() const
{
	return fPosition;
}

status_t
BMemoryIO::SetSize(off_t size)
{
	if (fReadOnly)
		return B_NOT_ALLOWED;
	if (size < 0 || (size_t)size > fBufferSize)
		return B_BAD_VALUE;
	fLength = size;
	return B_OK;
}

BMallocIO::BMallocIO() : fBlockSize(256), fMallocSize(0), fLength(0), fData(NULL), fPosition(0) {}

BMallocIO::~BMallocIO()
{
	free(fData);
}

ssize_t
BMallocIO::ReadAt(off_t position, void* buffer, size_t size)
{
	return ReadMemory(fData, fLength, position, buffer, size);
}

ssize_t
BMallocIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (buffer == NULL || position < 0)
		return B_BAD_VALUE;
	// Past the largest size a stream has, no buffer can be had.
	if (size > (uint64)INT64_MAX - position)
		return B_NO_MEMORY;
	size_t end = (size_t)position + size;
	// SetSize also zeroes a gap before the position: with 10 bytes held, a write of 5 at 20 makes
	// the length 25, and bytes 10 to 19 stay zero.
	if (end > fLength) {
		status_t status = SetSize(end);
		if (status != B_OK)
			return status;
	}
	memcpy(fData + position, buffer, size);
	return size;
}

off_t
BMallocIO::Seek(off_t position, uint32 seekMode)
{
	return SeekIn(fPosition, position, seekMode, fLength);
}

off_t
BMallocIO::Position() const
{
	return fPosition;
}

// Shrinking keeps the memory for later growth; only size 0 frees it. The position is not adjusted.
status_t
BMallocIO::SetSize(off_t size)
{
	if (size < 0)
		return B_BAD_VALUE;
	if (size == 0) {
		free(fData);
		fData = NULL;
		fMallocSize = fLength = 0;
		return B_OK;
	}
	size_t newSize = (size_t)size;
	if (newSize > fMallocSize) {
		// Grow by blocks, and at least double, so a stream of small writes stays linear.
		size_t wanted = std::max(newSize, fMallocSize * 2);
		if (wanted > SIZE_MAX - (fBlockSize - 1))
			return B_NO_MEMORY;
		// Rounds up to whole blocks. With blocks of 256, size 1 allocates 256; growing to 300 then
		// asks for 512, double the old amount.
		wanted = (wanted + fBlockSize - 1) / fBlockSize * fBlockSize;
		// On failure realloc leaves the old block valid, so fData is replaced only after the check
		// and the stream keeps its contents.
		char* data = (char*)realloc(fData, wanted);
		if (data == NULL)
			return B_NO_MEMORY;
		fData = data;
		fMallocSize = wanted;
	}
	// Needed even without a new allocation, as memory kept from a longer length still holds old
	// bytes.
	if (newSize > fLength)
		memset(fData + fLength, 0, newSize - fLength);
	fLength = newSize;
	return B_OK;
}

void
BMallocIO::SetBlockSize(size_t blockSize)
{
	// SetSize divides by the block size, so 0 becomes 1. The new value counts from the next growth
	// on.
	fBlockSize = blockSize > 0 ? blockSize : 1;
}

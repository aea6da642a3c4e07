/*
 * Puts a read buffer in front of another positioned stream. Reads smaller than the buffer are
 * served from one window of the stream, which ReadAt refills wherever a wanted byte lies outside
 * it; larger reads and all writes go straight through. Seek moves only a position held here, so
 * the stream's own is not moved by it. Code that changes the stream through this object has to
 * drop the window when it may no longer match.
 */
#include <BufferIO.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "support/SeekTarget.h"

BBufferIO::BBufferIO(BPositionIO* stream, size_t bufferSize, bool ownsStream)
	: fStream(stream), fOwnsStream(ownsStream), fBuffer(NULL),
	  fBufferSize(std::max<size_t>(bufferSize, 256)), fBufferStart(0), fBufferUsed(0),
	  fPosition(stream != NULL ? stream->Position() : 0)
{
	// Without memory the size becomes 0, so each ReadAt takes the direct path and the NULL buffer
	// is not touched.
	fBuffer = (char*)malloc(fBufferSize);
	if (fBuffer == NULL)
		fBufferSize = 0;
}

BBufferIO::~BBufferIO()
{
	free(fBuffer);
	if (fOwnsStream)
		delete fStream;
}

ssize_t
BBufferIO::ReadAt(off_t position, void* buffer, size_t size)
{
	if (fStream == NULL)
		return B_NO_INIT;
	if (buffer == NULL || position < 0)
		return B_BAD_VALUE;
	// Reads as big as the buffer gain nothing from it.
	if (size >= fBufferSize)
		return fStream->ReadAt(position, buffer, size);

	// With 256 bytes buffered from 0, a read of 20 at 250 copies 6 bytes, refills at 256 and
	// copies the other 14 if the stream has them.
	char* out = (char*)buffer;
	size_t done = 0;
	while (done < size) {
		off_t at = position + done;
		if (at < fBufferStart || at >= fBufferStart + (off_t)fBufferUsed) {
			ssize_t read = fStream->ReadAt(at, fBuffer, fBufferSize);
			// Bytes already copied count as a short read; the error is returned only when nothing
			// was copied.
			if (read < 0)
				return done > 0 ? (ssize_t)done : read;
			fBufferStart = at;
			fBufferUsed = read;
			// At the end for now; a file that grows is read on by the next call.
			if (read == 0)
				break;
		}
		size_t offset = at - fBufferStart;
		size_t count = std::min(size - done, fBufferUsed - offset);
		memcpy(out + done, fBuffer + offset, count);
		done += count;
	}
	return done;
}

ssize_t
BBufferIO::WriteAt(off_t position, const void* buffer, size_t size)
{
	if (fStream == NULL)
		return B_NO_INIT;
	ssize_t written = fStream->WriteAt(position, buffer, size);
	// Only a write that overlaps the window empties it: with bytes 100 to 199 held, a write at
	// 200, or of 10 bytes at 90, leaves it alone.
	if (written > 0 && position < fBufferStart + (off_t)fBufferUsed &&
		position + written > fBufferStart)
		fBufferUsed = 0;
	return written;
}

off_t
BBufferIO::Seek(off_t position, uint32 seekMode)
{
	if (fStream == NULL)
		return B_NO_INIT;
	off_t size = 0;
	// The stream is asked for its size only here, as the other modes do not use it.
	if (seekMode == SEEK_END) {
		status_t status = fStream->GetSize(&size);
		if (status != B_OK)
			return status;
	}
	off_t target = BPrivate::SeekTarget(fPosition, position, seekMode, size);
	if (target >= 0)
		fPosition = target;
	return target;
}

off_t
BBufferIO::Position() const
{
	return fPosition;
}

status_t
BBufferIO::SetSize(off_t size)
{
	if (fStream == NULL)
		return B_NO_INIT;
	fBufferUsed = 0;
	return fStream->SetSize(size);
}

status_t
BBufferIO::GetSize(off_t* size) const
{
	if (fStream == NULL)
		return B_NO_INIT;
	return fStream->GetSize(size);
}

status_t
BBufferIO::Flush()
{
	return fStream != NULL ? fStream->Flush() : B_NO_INIT;
}

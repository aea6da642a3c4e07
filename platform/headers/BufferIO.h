// A buffer in front of another positioned stream, so that many small reads (messages read
// one after another from a file) cost one read of the stream per buffer's worth.
#ifndef _BUFFER_IO_H
#define _BUFFER_IO_H

#include <DataIO.h>

class BBufferIO : public BPositionIO
{
public:
	BBufferIO(BPositionIO* stream, size_t bufferSize = 65536L, bool ownsStream = true);
	virtual ~BBufferIO();

	virtual ssize_t ReadAt(off_t position, void* buffer, size_t size);
	// Writes go to the stream at once; what the buffer held of that range is dropped.
	virtual ssize_t WriteAt(off_t position, const void* buffer, size_t size);

	virtual off_t Seek(off_t position, uint32 seekMode);
	virtual off_t Position() const;

	virtual status_t SetSize(off_t size);
	virtual status_t GetSize(off_t* size) const;
	virtual status_t Flush();

	BPositionIO* Stream() const { return fStream; }
	size_t BufferSize() const { return fBufferSize; }
	bool OwnsStream() const { return fOwnsStream; }
	void SetOwnsStream(bool ownsStream) { fOwnsStream = ownsStream; }

private:
	BPositionIO* fStream;
	bool fOwnsStream;
	char* fBuffer;
	size_t fBufferSize;
	off_t fBufferStart; // the stream position of fBuffer[0]
	size_t fBufferUsed; // valid bytes in fBuffer
	off_t fPosition;
};

#endif // _BUFFER_IO_H

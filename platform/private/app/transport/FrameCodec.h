// Frames on a connection's byte stream: writing them, and splitting what is read into them.
#ifndef _FRAME_CODEC_H
#define _FRAME_CODEC_H

#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <errno.h>

#include <memory>
#include <string>

#include "app/Transport.h"

class BMessage;
class BMessenger;

namespace BPrivate {

class FrameRoom;

FrameHeader MakeFrameHeader(uint32 kind, int32 port, int32 token, uint32 size);

// Appends the frame of a message of `size` flattened bytes to `out`; B_BAD_VALUE, with `out`
// as it was, when the message does not flatten.
status_t AppendMessageFrame(std::string& out, int32 port, int32 token, const BMessage& message,
							size_t size, const BMessenger& replyTo, uint32 flags);
// Appends the frame of a message flattened already; B_NO_MEMORY, with `out` as it was, when
// there is no room for it.
status_t AppendFlatFrame(std::string& out, int32 port, int32 token, const FlatMessage& message,
						 const BMessenger& replyTo, uint32 flags);

// The answers a reader owes its peer, written only as the socket takes them: a peer that
// asks and does not read its answers (a process that hands its last frames to a child that
// only writes) must not stop the reading of what it sends.
class AnswerOutbox
{
public:
	void Add(uint32 kind, int32 port, int32 token, uint32 flags);
	bool IsEmpty() const { return fSent == fBytes.size(); }
	// More than a peer that reads its answers ever leaves unread.
	bool IsOverfull() const;
	// Writes what the socket takes now; a peer that is gone is owed nothing more.
	void Flush(int fd);
	// Writes it all, waiting for the socket: for a peer that has sent all it will.
	void Drain(int fd);

private:
	std::string fBytes;
	size_t fSent = 0;
};

// A connection's read buffer: small at first, grown while reads fill it up to a streaming
// size, and beyond that only for a frame that needs it (with room taken for it in `room`),
// given back once that frame is handled.
class ReadBuffer
{
public:
	explicit ReadBuffer(FrameRoom& room);
	~ReadBuffer();

	char* Data() { return fData.get(); }
	size_t Filled() const { return fFilled; }
	char* Free() { return fData.get() + fFilled; }
	size_t FreeSize() const { return fSize - fFilled; }

	void Added(size_t bytes);
	// Makes room for a whole frame of `bytes` bytes at the buffer's start.
	bool Reserve(size_t bytes);
	// Drops the first `bytes` bytes, which are handled.
	void Consumed(size_t bytes);

private:
	ReadBuffer(const ReadBuffer&) = delete;
	ReadBuffer& operator=(const ReadBuffer&) = delete;

	bool _Resize(size_t size);
	void _GiveBack();

	FrameRoom& fRoom;
	std::unique_ptr<char[]> fData;
	size_t fSize;
	size_t fFilled = 0;
	size_t fTaken = 0; // room taken beyond the streaming size
};

// Whether a header read off a stream can be a frame; a stream with one that cannot is not
// to be trusted any more.
inline bool
IsFrameHeader(const FrameHeader& header)
{
	return header.magic == (uint32)kFrameMagic && header.size <= (uint32)kFrameMaxSize;
}

// Splits a byte stream into frames; calls `handle` for each whole one with the outbox for
// its answers, and `handled` once the whole frames of a read are handled (and before it
// gives up on the stream). False when the stream cannot be trusted any more (bad magic or
// an impossible size) or its peer reads none of its answers.
template <typename Handler, typename Handled>
bool
ReadFrames(int fd, FrameRoom& room, const char* who, Handler handle, Handled handled)
{
	ReadBuffer buffer(room);
	AnswerOutbox answers;
	while (true) {
		if (!answers.IsEmpty()) {
			if (answers.IsOverfull()) {
				fprintf(stderr,
						"be: %s: the peer reads none of its answers, closing the connection\n",
						who);
				return false;
			}
			pollfd ready = {fd, POLLIN | POLLOUT, 0};
			if (poll(&ready, 1, -1) < 0 && errno != EINTR)
				return true;
			if ((ready.revents & POLLOUT) != 0)
				answers.Flush(fd);
			if ((ready.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
				continue;
		}
		ssize_t count = read(fd, buffer.Free(), buffer.FreeSize());
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0) {
			answers.Drain(fd);
			return true;
		}
		buffer.Added(count);
		size_t offset = 0;
		while (buffer.Filled() - offset >= sizeof(FrameHeader)) {
			FrameHeader header;
			memcpy(&header, buffer.Data() + offset, sizeof(header));
			if (!IsFrameHeader(header)) {
				handled(answers);
				answers.Flush(fd);
				fprintf(stderr, "be: %s: not a message frame, closing the connection\n", who);
				return false;
			}
			size_t frameSize = sizeof(header) + header.size;
			if (buffer.Filled() - offset < frameSize)
				break;
			handle(header, buffer.Data() + offset + sizeof(header), answers);
			// At once: a later frame may wait for room in its queue.
			if (!answers.IsEmpty())
				answers.Flush(fd);
			offset += frameSize;
		}
		handled(answers);
		if (!answers.IsEmpty())
			answers.Flush(fd);
		buffer.Consumed(offset);
		if (buffer.Filled() >= sizeof(FrameHeader)) {
			FrameHeader header;
			memcpy(&header, buffer.Data(), sizeof(header));
			if (!buffer.Reserve(sizeof(header) + header.size)) {
				fprintf(stderr,
						"be: %s: no memory for a frame of %u bytes, closing the connection\n", who,
						header.size);
				return false;
			}
		}
	}
}

template <typename Handler>
bool
ReadFrames(int fd, FrameRoom& room, const char* who, Handler handle)
{
	return ReadFrames(fd, room, who, handle, [](AnswerOutbox&) {});
}

} // namespace BPrivate

#endif // _FRAME_CODEC_H

#include "app/transport/FrameCodec.h"

#include <Message.h>
#include <Messenger.h>

#include <sys/socket.h>

#include <algorithm>
#include <new>

#include "app/transport/TransportState.h"

namespace BPrivate {

// A connection's read buffer starts this small and grows up to the streaming size with use.
static const size_t kFirstReadBuffer = 4 * 1024;
static const size_t kStreamBuffer = 256 * 1024;
// Unread answers beyond which a peer is taken to read none: 26,000 of them. Each answers a
// frame at least as large, so a peer that stopped reading at its end (the child it leaves
// its last frames to) sends far fewer frames than that.
static const size_t kMaxUnreadAnswers = 1024 * 1024;

FrameHeader
MakeFrameHeader(uint32 kind, int32 port, int32 token, uint32 size)
{
	FrameHeader header = {};
	header.magic = kFrameMagic;
	header.size = size;
	header.kind = kind;
	header.port = port;
	header.token = token;
	header.replyTeam = -1;
	header.replyPort = -1;
	header.replyToken = B_NULL_TOKEN;
	return header;
}

// Makes room at the end of `out` for a message frame of `size` body bytes and writes its
// header; the body's place, or NULL when there is no memory for it.
static char*
AppendFrameHeader(std::string& out, int32 port, int32 token, size_t size, const BMessenger& replyTo,
				  uint32 flags)
{
	FrameHeader header = MakeFrameHeader(kFrameMessage, port, token, (uint32)size);
	header.replyTeam = replyTo.Team();
	header.replyPort = replyTo.Port();
	header.replyToken = replyTo.Token();
	header.flags = flags;
	size_t start = out.size();
	try {
		out.resize(start + sizeof(header) + size);
	} catch (const std::bad_alloc&) {
		return NULL;
	}
	memcpy(out.data() + start, &header, sizeof(header));
	return out.data() + start + sizeof(header);
}

status_t
AppendMessageFrame(std::string& out, int32 port, int32 token, const BMessage& message, size_t size,
				   const BMessenger& replyTo, uint32 flags)
{
	char* body = AppendFrameHeader(out, port, token, size, replyTo, flags);
	if (body == NULL)
		return B_NO_MEMORY;
	if (message.Flatten(body, size) != B_OK) {
		out.resize(out.size() - sizeof(FrameHeader) - size);
		return B_BAD_VALUE;
	}
	return B_OK;
}

status_t
AppendFlatFrame(std::string& out, int32 port, int32 token, const FlatMessage& message,
				const BMessenger& replyTo, uint32 flags)
{
	char* body = AppendFrameHeader(out, port, token, message.size, replyTo, flags);
	if (body == NULL)
		return B_NO_MEMORY;
	memcpy(body, message.data, message.size);
	return B_OK;
}

std::string
EncodeMessageFrame(int32 port, int32 token, const BMessage& message, const BMessenger& replyTo,
				   uint32 flags)
{
	ssize_t size = message.FlattenedSize();
	std::string frame;
	if (size <= 0 || size > (ssize_t)kFrameMaxSize ||
		AppendMessageFrame(frame, port, token, message, size, replyTo, flags) != B_OK)
		return std::string();
	return frame;
}

void
AnswerOutbox::Add(uint32 kind, int32 port, int32 token, uint32 flags)
{
	FrameHeader header = MakeFrameHeader(kind, port, token, 0);
	header.flags = flags;
	fBytes.append(reinterpret_cast<const char*>(&header), sizeof(header));
}

bool
AnswerOutbox::IsOverfull() const
{
	return fBytes.size() - fSent > kMaxUnreadAnswers;
}

void
AnswerOutbox::Flush(int fd)
{
	while (fSent < fBytes.size()) {
		ssize_t written =
			send(fd, fBytes.data() + fSent, fBytes.size() - fSent, MSG_NOSIGNAL | MSG_DONTWAIT);
		if (written < 0 && errno == EINTR)
			continue;
		if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
			break;
		if (written <= 0) {
			fSent = fBytes.size();
			break;
		}
		fSent += written;
	}
	if (fSent == fBytes.size()) {
		fBytes.clear();
		fSent = 0;
	}
}

void
AnswerOutbox::Drain(int fd)
{
	while (!IsEmpty()) {
		pollfd ready = {fd, POLLOUT, 0};
		if (poll(&ready, 1, -1) < 0 && errno != EINTR)
			return;
		Flush(fd);
	}
}

ReadBuffer::ReadBuffer(FrameRoom& room)
	: fRoom(room), fData(new char[kFirstReadBuffer]), fSize(kFirstReadBuffer)
{
}

ReadBuffer::~ReadBuffer()
{
	_GiveBack();
}

void
ReadBuffer::Added(size_t bytes)
{
	fFilled += bytes;
	// A read that filled the buffer: the stream is busy, read more at once next time.
	if (fFilled == fSize && fSize < kStreamBuffer)
		_Resize(std::min(fSize * 2, kStreamBuffer));
}

bool
ReadBuffer::Reserve(size_t bytes)
{
	if (bytes <= fSize)
		return true;
	size_t beyond = bytes > kStreamBuffer ? bytes - kStreamBuffer : 0;
	if (beyond > fTaken) {
		fRoom.Take(beyond - fTaken);
		fTaken = beyond;
	}
	return _Resize(bytes);
}

void
ReadBuffer::Consumed(size_t bytes)
{
	memmove(fData.get(), fData.get() + bytes, fFilled - bytes);
	fFilled -= bytes;
	if (fTaken > 0 && fFilled <= kStreamBuffer && _Resize(kStreamBuffer))
		_GiveBack();
}

bool
ReadBuffer::_Resize(size_t size)
{
	// Not zeroed: the bytes are read into before they are looked at.
	std::unique_ptr<char[]> data(new (std::nothrow) char[size]);
	if (data == nullptr)
		return false;
	memcpy(data.get(), fData.get(), fFilled);
	fData = std::move(data);
	fSize = size;
	return true;
}

void
ReadBuffer::_GiveBack()
{
	if (fTaken > 0)
		fRoom.Give(fTaken);
	fTaken = 0;
}

} // namespace BPrivate

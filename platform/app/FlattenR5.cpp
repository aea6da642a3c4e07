// The R5 flattened form: written little-endian the way BeOS forms it, read in both orders.
#include <Message.h>

#include <DataIO.h>
#include <Messenger.h>

#include <string.h>

#include "app/MessagePrivate.h"

#include <vector>

#include "MessageFormat.h"

using namespace BPrivate;

namespace {

// BeOS uses the one-byte sizes exactly when both fit.
bool
IsMini(uint32 count, uint32 size)
{
	// 255 is the largest value one byte holds. A larger count or size switches both to four bytes.
	return count <= 255 && size <= 255;
}

size_t
FieldRecordSize(uint32 count, uint32 size, size_t nameLength)
{
	// A record is flags, type, count, size, name length, name and data. The count is left out when
	// it is 1. One int32 named "argc" takes 1 + 4 + 0 + 1 + 1 + 4 + 4 = 15 bytes.
	bool mini = IsMini(count, size);
	size_t countSize = count == 1 ? 0 : (mini ? 1 : 4);
	return 1 + 4 + countSize + (mini ? 1 : 4) + 1 + nameLength + size;
}

// Big-endian 32-bit words of the header from offset 8, the 1-3 bytes left as one number.
uint32
HeaderChecksum(const uint8* header, size_t headerSize)
{
	uint32 sum = 0;
	// Offset 8 skips the format word and the checksum's own slot. The sum wraps at 32 bits.
	size_t i = 8;
	for (; i + 4 <= headerSize; i += 4) {
		sum += ((uint32)header[i] << 24) | ((uint32)header[i + 1] << 16) |
			   ((uint32)header[i + 2] << 8) | header[i + 3];
	}
	uint32 rest = 0;
	// Two bytes left over, 0x12 and 0x34, add 0x1234; they are not shifted up to fill a word.
	for (; i < headerSize; i++)
		rest = (rest << 8) | header[i];
	return sum + rest;
}

// A cursor over flattened bytes that swaps words if asked. Byte() and Word() don't check bounds,
// so callers ask Has() first, and position must not pass end or the subtraction there would wrap
// to a huge size.
struct Reader
{
	const uint8* position;
	const uint8* end;
	bool swap;

	bool Has(size_t bytes) const { return (size_t)(end - position) >= bytes; }
	uint8 Byte() { return *position++; }
	uint32 Word()
	{
		uint32 value = ReadRaw<uint32>(position);
		position += 4;
		return swap ? Swap32(value) : value;
	}
};

} // namespace

bool
BMessage::_HasReplyInfo() const
{
	// The section is needed for a reply port and also for the reply state flags alone, which have
	// no other place in the format.
	const uint32 kReplyFlags = BMessage::Private::kIsReply | BMessage::Private::kSourceWaiting |
							   BMessage::Private::kReplyDone;
	return fReplyPort >= 0 || (fFlags & kReplyFlags) != 0;
}

ssize_t
BMessage::FlattenedSize() const
{
	// These conditions must match those in _FlattenR5(), as buffers are sized from this result.
	// The final 1 is the end marker.
	bool target = fPreferred || fTarget != B_NULL_TOKEN;
	size_t size =
		kR5HeaderSize + (target ? kR5TargetSize : 0) + (_HasReplyInfo() ? kR5ReplySize : 0) + 1;
	for (const Field& field : _FieldList())
		size += FieldRecordSize(field.count, field.size, _NameLength(field));
	return size;
}

// Writes without bounds checks: the buffer must hold at least FlattenedSize() bytes. Returns the
// bytes written.
size_t
BMessage::_FlattenR5(uint8* buffer) const
{
	uint8* out = buffer;
	WriteRaw<uint32>(out, kMessageFormatR5);
	// checksum and size are filled in below
	WriteRaw<uint32>(out + 12, what);
	// A reference into the buffer, so each optional section adds its bit as it is written.
	uint8& headerFlags = out[16];
	headerFlags = kR5HeaderValid;
	out += kR5HeaderSize;
	if (fPreferred || fTarget != B_NULL_TOKEN) {
		headerFlags |= kR5HeaderTarget;
		WriteRaw<int32>(out, fPreferred ? B_PREFERRED_TOKEN : fTarget);
		out += kR5TargetSize;
	}
	if (_HasReplyInfo()) {
		headerFlags |= kR5HeaderReply;
		WriteRaw<int32>(out, fReplyPort);
		WriteRaw<int32>(out + 4, fReplyToken);
		WriteRaw<int32>(out + 8, fReplyTeam);
		out[12] = fPreferred;
		out[13] = (fFlags & BMessage::Private::kSourceWaiting) != 0;
		out[14] = (fFlags & BMessage::Private::kReplyDone) != 0;
		out[15] = (fFlags & BMessage::Private::kIsReply) != 0;
		out += kR5ReplySize;
	}
	size_t headerSize = out - buffer;

	for (const Field& field : _FieldList()) {
		bool mini = IsMini(field.count, field.size);
		uint8 flags = kR5FieldValid;
		if (mini)
			flags |= kR5FieldMini;
		if (field.itemSize != 0)
			flags |= kR5FieldFixed;
		if (field.count == 1)
			flags |= kR5FieldSingle;
		*out++ = flags;
		WriteRaw<uint32>(out, field.type);
		out += 4;
		// The reader infers a count of 1 from kR5FieldSingle, so a count written here for a single
		// item would shift everything after it.
		if (field.count != 1) {
			if (mini)
				*out++ = field.count;
			else {
				WriteRaw<uint32>(out, field.count);
				out += 4;
			}
		}
		if (mini)
			*out++ = field.size;
		else {
			WriteRaw<uint32>(out, field.size);
			out += 4;
		}
		// The length takes one byte and no NUL follows the name.
		uint8 nameLength = _NameLength(field);
		*out++ = nameLength;
		memcpy(out, _NameOf(field), nameLength);
		out += nameLength;
		// The stored block is already in the flattened layout, padding zeroed.
		memcpy(out, fData.data() + field.offset, field.size);
		out += field.size;
	}
	*out++ = 0;

	size_t size = out - buffer;
	// The size goes in before the checksum, which covers it.
	WriteRaw<uint32>(buffer + 8, size);
	WriteRaw<uint32>(buffer + 4, HeaderChecksum(buffer, headerSize));
	return size;
}

status_t
BMessage::Flatten(char* buffer, ssize_t size) const
{
	if (buffer == NULL || size < FlattenedSize())
		return B_BAD_VALUE;
	_FlattenR5((uint8*)buffer);
	return B_OK;
}

bool
BPrivate::IsFlattenedReply(const char* data, size_t size)
{
	// Peeks at single bytes, so it needs no unflattening and works in either byte order. Byte 15
	// of the reply section is where _FlattenR5() puts kIsReply; the section starts later when a
	// target precedes it.
	const uint8* bytes = (const uint8*)data;
	if (size < kR5MinimumSize || (bytes[16] & kR5HeaderReply) == 0)
		return false;
	size_t reply = kR5HeaderSize + ((bytes[16] & kR5HeaderTarget) != 0 ? kR5TargetSize : 0);
	return reply + kR5ReplySize <= size && bytes[reply + 15] != 0;
}

status_t
BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (size != NULL)
		*size = 0;
	if (stream == NULL)
		return B_BAD_VALUE;
	// One write per message, so a record never interleaves with another writer's.
	size_t needed = FlattenedSize();
	uint8 local[2048];
	std::vector<uint8> heap;
	uint8* buffer = local;
	// Small messages stay on the stack; just those above 2048 bytes allocate.
	if (needed > sizeof(local)) {
		heap.resize(needed);
		buffer = heap.data();
	}
	_FlattenR5(buffer);
	ssize_t written = stream->Write(buffer, needed);
	if (written < 0)
		return written;
	if (size != NULL)
		*size = written;
	// A short write is reported as B_PARTIAL_WRITE, with size telling how much went out.
	return (size_t)written == needed ? B_OK : B_PARTIAL_WRITE;
}

status_t
BMessage::_UnflattenR5(const uint8* data, size_t available, size_t* used)
{
	if (available < kR5MinimumSize)
		return B_BAD_DATA;
	// The format word tells the sender's byte order: if it reads as the swapped constant, each
	// later word is swapped too.
	bool swap = ReadRaw<uint32>(data) == kMessageFormatR5Swapped;
	Reader reader = {data + 8, data + available, swap};
	uint32 size = reader.Word();
	// The stored size must fit in what was passed in. It then becomes the reader's end, so a
	// damaged field can't run into a message that follows in the same buffer.
	if (size < kR5MinimumSize || size > available)
		return B_BAD_DATA;
	reader.end = data + size;
	uint32 command = reader.Word();
	uint8 headerFlags = reader.Byte();

	int32 target = B_NULL_TOKEN;
	bool preferred = false;
	if ((headerFlags & kR5HeaderTarget) != 0) {
		if (!reader.Has(kR5TargetSize))
			return B_BAD_DATA;
		target = reader.Word();
		preferred = target == B_PREFERRED_TOKEN;
	}
	int32 replyPort = -1;
	int32 replyToken = B_NULL_TOKEN;
	int32 replyTeam = -1;
	uint32 replyFlags = 0;
	if ((headerFlags & kR5HeaderReply) != 0) {
		if (!reader.Has(kR5ReplySize))
			return B_BAD_DATA;
		replyPort = reader.Word();
		replyToken = reader.Word();
		replyTeam = reader.Word();
		bool preferredFlag = reader.Byte() != 0;
		// Either the target token or this byte can mark the preferred handler.
		preferred = preferred || preferredFlag;
		// Byte() advances the cursor, so these three lines must keep the order in which
		// _FlattenR5() writes the flags.
		replyFlags |= reader.Byte() != 0 ? BMessage::Private::kSourceWaiting : 0;
		replyFlags |= reader.Byte() != 0 ? BMessage::Private::kReplyDone : 0;
		replyFlags |= reader.Byte() != 0 ? BMessage::Private::kIsReply : 0;
	}

	// One allocation for the items.
	fData.reserve(size);
	while (true) {
		if (!reader.Has(1))
			return B_BAD_DATA;
		uint8 flags = reader.Byte();
		// The end marker is the last byte the size counts.
		if ((flags & kR5FieldValid) == 0) {
			if (reader.position != reader.end)
				return B_BAD_DATA;
			break;
		}
		bool mini = (flags & kR5FieldMini) != 0;
		bool single = (flags & kR5FieldSingle) != 0;
		// Bytes before the name: 4 + 0 + 1 + 1 = 6 for a small single item, 4 + 4 + 4 + 1 = 13 for
		// several items in the wide form. One check covers the reads below.
		size_t numbers = 4 + (single ? 0 : (mini ? 1 : 4)) + (mini ? 1 : 4) + 1;
		if (!reader.Has(numbers))
			return B_BAD_DATA;
		type_code type = reader.Word();
		uint32 count = single ? 1 : (mini ? reader.Byte() : reader.Word());
		uint32 dataSize = mini ? reader.Byte() : reader.Word();
		uint8 nameLength = reader.Byte();
		// The name length is widened to size_t before adding, so the sum isn't cut to 32 bits
		// where size_t is wider.
		if (!reader.Has(nameLength) || !reader.Has((size_t)nameLength + dataSize))
			return B_BAD_DATA;
		const char* name = (const char*)reader.position;
		reader.position += nameLength;
		// The name has no NUL in the buffer, so its length goes along. swap is passed too, since
		// the items are still in the sender's order.
		status_t status = _AppendField(name, nameLength, type, (flags & kR5FieldFixed) != 0, count,
									   reader.position, dataSize, swap, true);
		if (status != B_OK)
			return status;
		reader.position += dataSize;
	}

	// Set only after the whole message parsed. On an earlier failure these members keep their old
	// values, though fields already appended may remain.
	what = command;
	fTarget = preferred ? B_PREFERRED_TOKEN : target;
	fPreferred = preferred;
	fReplyPort = replyPort;
	fReplyToken = replyToken;
	fReplyTeam = replyTeam;
	fFlags = replyFlags;
	if (used != NULL)
		*used = size;
	return B_OK;
}

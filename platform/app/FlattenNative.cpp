// The successor's native flattened form ("HMF1"), read only: the layer writes R5.
#include <Message.h>

#include <Messenger.h>

#include "MessageFormat.h"

using namespace BPrivate;

status_t
BMessage::_UnflattenNative(const uint8* data, size_t available, size_t* used)
{
	if (available < kNativeHeaderSize)
		return B_BAD_DATA;
	uint32 command = ReadRaw<uint32>(data + 4);
	uint32 flags = ReadRaw<uint32>(data + 8);
	int32 target = ReadRaw<int32>(data + 12);
	int32 replyPort = ReadRaw<int32>(data + 24);
	int32 replyToken = ReadRaw<int32>(data + 28);
	int32 replyTeam = ReadRaw<int32>(data + 32);
	uint64 dataSize = ReadRaw<uint32>(data + 36);
	uint64 fieldCount = ReadRaw<uint32>(data + 40);
	// The items would live in a shared memory area of the sender: never follow that.
	if ((flags & kNativeFlagPassByArea) != 0)
		return B_BAD_DATA;
	uint64 total = kNativeHeaderSize + kNativeFieldSize * fieldCount + dataSize;
	if (total > available)
		return B_BAD_DATA;

	const uint8* headers = data + kNativeHeaderSize;
	const uint8* area = headers + kNativeFieldSize * fieldCount;
	fData.reserve(dataSize + 8 * fieldCount);
	for (uint64 i = 0; i < fieldCount; i++) {
		const uint8* header = headers + kNativeFieldSize * i;
		uint16 fieldFlags = ReadRaw<uint16>(header);
		uint64 nameLength = ReadRaw<uint16>(header + 2);
		type_code type = ReadRaw<uint32>(header + 4);
		uint32 count = ReadRaw<uint32>(header + 8);
		uint64 itemsSize = ReadRaw<uint32>(header + 12);
		uint64 offset = ReadRaw<uint32>(header + 16);
		// The name (with its NUL) and then the items must lie inside the data area.
		if (nameLength == 0 || offset + nameLength + itemsSize > dataSize)
			return B_BAD_DATA;
		const char* name = (const char*)area + offset;
		if (name[nameLength - 1] != '\0')
			return B_BAD_DATA;
		status_t status =
			_AppendField(name, nameLength - 1, type, (fieldFlags & kNativeFieldFixed) != 0, count,
						 area + offset + nameLength, itemsSize, false, false);
		if (status != B_OK)
			return status;
	}

	what = command;
	fPreferred = target == B_PREFERRED_TOKEN;
	fTarget = target < 0 && !fPreferred ? B_NULL_TOKEN : target;
	if (replyPort >= 0) {
		fReplyPort = replyPort;
		fReplyToken = replyToken;
		fReplyTeam = replyTeam;
	}
	if (used != NULL)
		*used = total;
	return B_OK;
}

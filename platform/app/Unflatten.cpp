// Reading a flattened message: the form is told by its magic; every length is checked
// against the data, and a message that fails to read is left empty.
#include <Message.h>

#include <DataIO.h>

#include <string.h>

#include <algorithm>
#include <vector>

#include "app/MessagePrivate.h"
#include "support/NoMemory.h"

#include "MessageFormat.h"

using namespace BPrivate;

namespace {

// Messages up to this size are read into a buffer on the stack.
const size_t kLocalUnflattenSize = 1024;

template <typename T>
void
SwapEach(uint8* item, uint32 size)
{
	for (uint32 i = 0; i + sizeof(T) <= size; i += sizeof(T)) {
		T value = ReadRaw<T>(item + i);
		if constexpr (sizeof(T) == 2)
			value = __builtin_bswap16(value);
		else if constexpr (sizeof(T) == 4)
			value = __builtin_bswap32(value);
		else
			value = __builtin_bswap64(value);
		WriteRaw<T>(item + i, value);
	}
}

// Sizes that depend on the writer's word size (pointers, size_t, time_t) by the item's size.
void
SwapByItemSize(uint8* item, uint32 size)
{
	if (size == 8)
		SwapEach<uint64>(item, size);
	else if (size == 4)
		SwapEach<uint32>(item, size);
}

size_t
HeaderSizeFor(uint32 magic)
{
	return magic == kMessageFormatNative ? kNativeHeaderSize : 12;
}

} // namespace

void
BPrivate::SwapItem(type_code type, uint8* item, uint32 size)
{
	switch (type) {
	case B_INT16_TYPE:
	case B_UINT16_TYPE:
		SwapEach<uint16>(item, size);
		break;
	case B_INT32_TYPE:
	case B_UINT32_TYPE:
	case B_FLOAT_TYPE:
	case B_POINT_TYPE:
	case B_RECT_TYPE:
	case B_MESSENGER_TYPE:
		SwapEach<uint32>(item, size);
		break;
	case B_INT64_TYPE:
	case B_UINT64_TYPE:
	case B_DOUBLE_TYPE:
	case B_OFF_T_TYPE:
		SwapEach<uint64>(item, size);
		break;
	case B_POINTER_TYPE:
	case B_SIZE_T_TYPE:
	case B_SSIZE_T_TYPE:
	case B_TIME_TYPE:
		SwapByItemSize(item, size);
		break;
	case B_REF_TYPE:
		if (size >= kRefHeaderSize) {
			SwapEach<uint32>(item, 4);
			SwapEach<uint64>(item + 4, 8);
		}
		break;
	default:
		// Bytes, strings, nested messages (which carry their own order) and unknown types.
		break;
	}
}

status_t
BMessage::_AppendField(const char* name, size_t nameLength, type_code type, bool fixed,
					   uint32 count, const uint8* data, uint32 size, bool swap, bool padded)
{
	if (count == 0 || nameLength > 255 || memchr(name, '\0', nameLength) != NULL)
		return B_BAD_DATA;

	// First pass: check every item and measure the stored block.
	uint32 stored = 0;
	if (fixed) {
		if (size < count || size % count != 0)
			return B_BAD_DATA;
		stored = size;
	} else {
		uint32 position = 0;
		for (uint32 i = 0; i < count; i++) {
			if (size - position < 4)
				return B_BAD_DATA;
			uint32 length = ReadRaw<uint32>(data + position);
			if (swap)
				length = Swap32(length);
			if (length > size - position - 4)
				return B_BAD_DATA;
			uint32 step = padded ? PaddedItemSize(length) : 4 + length;
			position += std::min(step, size - position);
			stored += PaddedItemSize(length);
		}
	}

	uint32 itemSize = fixed ? size / count : 0;
	// Names are unique: another writer's repeated name adds its items to the first field, when
	// they match.
	Field* existing = const_cast<Field*>(_FindField(name, nameLength));
	if (existing != NULL && (existing->type != type || existing->itemSize != itemSize))
		return B_BAD_DATA;

	size_t fieldIndex;
	uint32 offset;
	if (existing == NULL) {
		fieldIndex = fFieldCount;
		offset = fData.size();
		Field& field = _NewField(name, nameLength, type, itemSize);
		field.size = stored;
		// Items in the stored layout are copied as one block; a short last item is padded.
		if (fixed || padded) {
			uint32 copied = std::min(size, stored);
			fData.insert(fData.end(), data, data + copied);
			fData.resize(offset + stored);
		} else
			fData.resize(offset + stored);
	} else {
		fieldIndex = existing - _Fields();
		offset = existing->offset + existing->size;
		_Splice(fieldIndex, offset, 0, stored);
		if (fixed || padded)
			memcpy(fData.data() + offset, data, std::min(size, stored));
	}
	_Fields()[fieldIndex].count += count;

	uint8* out = fData.data() + offset;
	if (fixed) {
		if (swap) {
			for (uint32 i = 0; i < count; i++)
				SwapItem(type, out + i * itemSize, itemSize);
		}
		return B_OK;
	}
	if (padded) {
		// The block is in place already: fix the lengths' order and clear the padding.
		for (uint32 i = 0; i < count; i++) {
			uint32 length = ReadRaw<uint32>(out);
			if (swap) {
				length = Swap32(length);
				WriteRaw<uint32>(out, length);
				SwapItem(type, out + 4, length);
			}
			ClearPadding(out, length);
			out += PaddedItemSize(length);
		}
		return B_OK;
	}
	uint32 position = 0;
	for (uint32 i = 0; i < count; i++) {
		uint32 length = ReadRaw<uint32>(data + position);
		if (swap)
			length = Swap32(length);
		WriteRaw<uint32>(out, length);
		memcpy(out + 4, data + position + 4, length);
		if (swap)
			SwapItem(type, out + 4, length);
		ClearPadding(out, length);
		out += PaddedItemSize(length);
		position += 4 + length;
	}
	return B_OK;
}

status_t
BMessage::_Unflatten(const uint8* data, size_t size, size_t* used)
{
	_Clear();
	uint32 magic = size >= 4 ? ReadRaw<uint32>(data) : 0;
	status_t status = BPrivate::UnlessOutOfMemory([&]() -> status_t {
		if (size < 4)
			return B_BAD_DATA;
		if (magic == kMessageFormatR5 || magic == kMessageFormatR5Swapped)
			return _UnflattenR5(data, size, used);
		if (magic == kMessageFormatNative)
			return _UnflattenNative(data, size, used);
		return B_NOT_A_MESSAGE;
	});
	if (status != B_OK)
		_Clear();
	return status;
}

status_t
BMessage::Unflatten(const char* flatBuffer, size_t size, size_t* used)
{
	if (flatBuffer == NULL) {
		_Clear();
		return B_BAD_VALUE;
	}
	return _Unflatten((const uint8*)flatBuffer, size, used);
}

status_t
BMessage::Unflatten(const char* flatBuffer)
{
	if (flatBuffer == NULL) {
		_Clear();
		return B_BAD_VALUE;
	}
	// Without a size the buffer is trusted to hold the whole message its header declares.
	const uint8* data = (const uint8*)flatBuffer;
	uint32 magic = ReadRaw<uint32>(data);
	size_t size;
	if (magic == kMessageFormatR5)
		size = ReadRaw<uint32>(data + 8);
	else if (magic == kMessageFormatR5Swapped)
		size = Swap32(ReadRaw<uint32>(data + 8));
	else if (magic == kMessageFormatNative) {
		size = kNativeHeaderSize + kNativeFieldSize * (uint64)ReadRaw<uint32>(data + 40) +
			   ReadRaw<uint32>(data + 36);
	} else {
		_Clear();
		return B_NOT_A_MESSAGE;
	}
	return _Unflatten(data, size, NULL);
}

status_t
BMessage::Unflatten(BDataIO* stream)
{
	_Clear();
	if (stream == NULL)
		return B_BAD_VALUE;

	// Read the header that tells the whole size, then exactly the rest of the message.
	uint8 header[kNativeHeaderSize];
	status_t status = stream->ReadExactly(header, 4);
	if (status != B_OK)
		return status == B_PARTIAL_READ ? B_BAD_DATA : status;
	uint32 magic = ReadRaw<uint32>(header);
	if (magic != kMessageFormatR5 && magic != kMessageFormatR5Swapped &&
		magic != kMessageFormatNative)
		return B_NOT_A_MESSAGE;
	size_t headerSize = HeaderSizeFor(magic);
	status = stream->ReadExactly(header + 4, headerSize - 4);
	if (status != B_OK)
		return status == B_PARTIAL_READ ? B_BAD_DATA : status;

	uint64 size;
	if (magic == kMessageFormatNative) {
		size = kNativeHeaderSize + kNativeFieldSize * (uint64)ReadRaw<uint32>(header + 40) +
			   ReadRaw<uint32>(header + 36);
	} else {
		size = ReadRaw<uint32>(header + 8);
		if (magic == kMessageFormatR5Swapped)
			size = Swap32(size);
	}
	if (size < headerSize || size > kMaxFlattenedSize)
		return B_BAD_DATA;
	// A stream that knows its size shows a damaged length before anything is allocated or
	// read for it: a message cannot be longer than what the stream still holds.
	if (size > kLocalUnflattenSize) {
		BPositionIO* positioned = dynamic_cast<BPositionIO*>(stream);
		off_t end;
		if (positioned != NULL && positioned->GetSize(&end) == B_OK &&
			(off_t)(size - headerSize) > end - positioned->Position())
			return B_BAD_DATA;
	}

	uint8 local[kLocalUnflattenSize];
	std::vector<uint8> heap;
	uint8* buffer = local;
	if (size <= sizeof(local)) {
		memcpy(local, header, headerSize);
		status = stream->ReadExactly(local + headerSize, size - headerSize);
	} else {
		// Grow with the data actually read, so a lying size cannot make a huge allocation.
		status = BPrivate::UnlessOutOfMemory([&]() -> status_t {
			heap.assign(header, header + headerSize);
			status_t read = B_OK;
			while (read == B_OK && heap.size() < size) {
				size_t chunk =
					std::min<uint64>(size - heap.size(), std::max<size_t>(heap.size(), 65536));
				size_t have = heap.size();
				heap.resize(have + chunk);
				size_t got = 0;
				read = stream->ReadExactly(heap.data() + have, chunk, &got);
				heap.resize(have + got);
			}
			return read;
		});
		buffer = heap.data();
	}
	if (status != B_OK)
		return status == B_PARTIAL_READ ? B_BAD_DATA : status;
	return _Unflatten(buffer, size, NULL);
}

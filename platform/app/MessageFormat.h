// The byte layouts shared by the message's storage and its flattened forms.
#ifndef _MESSAGE_FORMAT_H
#define _MESSAGE_FORMAT_H

#include <SupportDefs.h>

#include <string.h>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
			  "the message storage keeps items in the host's (little-endian) byte order");

namespace BPrivate {

// 'FOB1' as a little-endian writer stores it; a big-endian writer's file reads 'FOB1' swapped.
const uint32 kMessageFormatR5 = 'FOB1';
const uint32 kMessageFormatR5Swapped = '1BOF';
const uint32 kMessageFormatNative = '1FMH';

// Header flags of the R5 form.
const uint8 kR5HeaderValid = 0x01;
const uint8 kR5HeaderTarget = 0x02;
const uint8 kR5HeaderReply = 0x04;

// Field flags of the R5 form.
const uint8 kR5FieldValid = 0x01;
const uint8 kR5FieldMini = 0x02;
const uint8 kR5FieldFixed = 0x04;
const uint8 kR5FieldSingle = 0x08;

const size_t kR5HeaderSize = 17; // without target and reply information
const size_t kR5TargetSize = 4;
const size_t kR5ReplySize = 16;
const size_t kR5MinimumSize = kR5HeaderSize + 1;

// Native form of the successor.
const size_t kNativeHeaderSize = 68;
const size_t kNativeFieldSize = 24;
const uint32 kNativeFlagPassByArea = 0x80;
const uint16 kNativeFieldFixed = 0x02;

// Sizes of the typed items.
const size_t kMessengerSize = 24;
const size_t kRefHeaderSize = 12; // int32 device, int64 directory

// A flattened message larger than this is taken as damaged rather than allocated.
const size_t kMaxFlattenedSize = 256 * 1024 * 1024;

// Variable-size items: int32 length, bytes, padding so 4 + length is a multiple of 8.
inline uint32
PaddedItemSize(uint32 length)
{
	return (4 + length + 7) & ~(uint32)7;
}

template <typename T>
inline T
ReadRaw(const uint8* data)
{
	T value;
	memcpy(&value, data, sizeof(T));
	return value;
}

template <typename T>
inline void
WriteRaw(uint8* data, T value)
{
	memcpy(data, &value, sizeof(T));
}

// Zeroes the padding of the variable-size item whose length word is at `item`. It is at most
// seven bytes, so it is masked out of the item's last eight rather than cleared by a call.
inline void
ClearPadding(uint8* item, uint32 length)
{
	uint8* end = item + PaddedItemSize(length);
	uint32 padding = end - (item + 4 + length);
	WriteRaw<uint64>(end - 8, ReadRaw<uint64>(end - 8) & (~(uint64)0 >> (8 * padding)));
}

inline uint32
Swap32(uint32 value)
{
	return __builtin_bswap32(value);
}

// Turns one item of a big-endian writer into the host's byte order, by its type.
void SwapItem(type_code type, uint8* item, uint32 size);

} // namespace BPrivate

#endif // _MESSAGE_FORMAT_H

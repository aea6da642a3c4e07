// The typed Add/Find/Replace/Has forms, on top of the raw item operations.
#include <Message.h>

#include <Entry.h>
#include <String.h>

#include <string.h>

#include <string>
#include <vector>

#include "MessageFormat.h"

using namespace BPrivate;

namespace {

// Clears the output before the lookup, so a missing field leaves zero there rather than the
// caller's old value. The item must have exactly the size of T: an 8-byte item read as an int32
// gives B_BAD_DATA and a value of 0.
template <typename T>
status_t
FindValue(const BMessage& message, const char* name, type_code type, int32 index, T* value)
{
	if (value == NULL)
		return B_BAD_VALUE;
	*value = T();
	const void* data;
	ssize_t size;
	status_t status = message.FindData(name, type, index, &data, &size);
	if (status != B_OK)
		return status;
	if (size != sizeof(T))
		return B_BAD_DATA;
	// Copied bytewise, so the item need not be aligned for T.
	memcpy(value, data, sizeof(T));
	return B_OK;
}

// Any non-zero byte is true, whatever other writers store.
template <>
status_t
FindValue<bool>(const BMessage& message, const char* name, type_code type, int32 index, bool* value)
{
	if (value == NULL)
		return B_BAD_VALUE;
	// Read as a uint8 because a bool object holding a byte other than 0 or 1 is undefined
	// behaviour. The call deduces T as uint8 and so reaches the general template, which zeroes the
	// byte first; a failed lookup therefore yields false.
	uint8 byte;
	status_t status = FindValue(message, name, type, index, &byte);
	*value = byte != 0;
	return status;
}

// An entry_ref item: int32 device, int64 directory, the name with its NUL, then the layer's
// own directory path with its NUL (absent in refs the platform flattened).
std::vector<uint8>
FlattenRef(const entry_ref& ref)
{
	// Both lengths count the NUL, and a null string takes no bytes at all. The name "a.txt" with
	// the path "/tmp" makes 12 + 6 + 5 = 23 bytes.
	size_t nameLength = ref.name != NULL ? strlen(ref.name) + 1 : 0;
	// Without a name the path is dropped too, since the reader takes the first string after the
	// header as the name.
	size_t pathLength =
		nameLength > 0 && ref.directory_path != NULL ? strlen(ref.directory_path) + 1 : 0;
	std::vector<uint8> item(kRefHeaderSize + nameLength + pathLength);
	// The header is part of every item, so these two writes stay in bounds even for an empty ref.
	// The directory starts at offset 4, unaligned for an int64, which WriteRaw's bytewise copy
	// allows.
	WriteRaw<int32>(&item[0], ref.device);
	WriteRaw<int64>(&item[4], ref.directory);
	if (nameLength > 0)
		memcpy(&item[kRefHeaderSize], ref.name, nameLength);
	if (pathLength > 0)
		memcpy(&item[kRefHeaderSize + nameLength], ref.directory_path, pathLength);
	return item;
}

// Reads the layout FlattenRef writes. The ref is built in a local and assigned only at the end, so
// on an error the caller's ref keeps what it held.
status_t
UnflattenRef(const uint8* item, size_t size, entry_ref* ref)
{
	if (size < kRefHeaderSize)
		return B_BAD_DATA;
	entry_ref result(ReadRaw<int32>(item), ReadRaw<int64>(item + 4), NULL);
	const char* text = (const char*)item + kRefHeaderSize;
	size_t left = size - kRefHeaderSize;
	if (left > 0) {
		// The item may come without a NUL, so the scan stops at its end, and the std::string
		// supplies the terminator that set_name needs.
		size_t nameLength = strnlen(text, left);
		if (result.set_name(std::string(text, nameLength).c_str()) != B_OK)
			return B_NO_MEMORY;
		// True only if bytes follow the name's NUL. In the 23-byte example 11 bytes are left and 5
		// + 1 < 11, so the path starts 6 bytes on with 5 left. An item that ends with the name's
		// NUL, or lacks it, has no path.
		if (nameLength + 1 < left) {
			text += nameLength + 1;
			left -= nameLength + 1;
			std::string path(text, strnlen(text, left));
			// An empty path is treated like an absent one: the ref's directory path stays unset.
			if (!path.empty() && result.set_directory_path(path.c_str()) != B_OK)
				return B_NO_MEMORY;
		}
	}
	*ref = result;
	return B_OK;
}

// A nested message's item: the message flattened.
status_t
FlattenMessage(const BMessage* message, std::vector<uint8>& item)
{
	// Tested before anything is sized, so that AddMessage and ReplaceMessage can pass their
	// argument on unchecked.
	if (message == NULL)
		return B_BAD_VALUE;
	item.resize(message->FlattenedSize());
	return message->Flatten((char*)item.data(), item.size());
}

} // namespace

// Makes seven methods for one type. sizeof(Type) is the size stored and, in FindValue, the size
// demanded on reading, so Type must be a plain value that can be copied as bytes. The forms
// without an index use item 0. The Get form returns its default on any failure, a wrong item size
// included, and so cannot tell a missing field from a damaged one.
#define DEFINE_TYPED_ACCESSORS(Name, Type, TypeCode)                                               \
	status_t BMessage::Add##Name(const char* name, Type value)                                     \
	{                                                                                              \
		return AddData(name, TypeCode, &value, sizeof(Type), true);                                \
	}                                                                                              \
	status_t BMessage::Find##Name(const char* name, Type* value) const                             \
	{                                                                                              \
		return FindValue(*this, name, TypeCode, 0, value);                                         \
	}                                                                                              \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const                \
	{                                                                                              \
		return FindValue(*this, name, TypeCode, index, value);                                     \
	}                                                                                              \
	status_t BMessage::Replace##Name(const char* name, Type value)                                 \
	{                                                                                              \
		return ReplaceData(name, TypeCode, 0, &value, sizeof(Type));                               \
	}                                                                                              \
	status_t BMessage::Replace##Name(const char* name, int32 index, Type value)                    \
	{                                                                                              \
		return ReplaceData(name, TypeCode, index, &value, sizeof(Type));                           \
	}                                                                                              \
	bool BMessage::Has##Name(const char* name, int32 index) const                                  \
	{                                                                                              \
		return HasData(name, TypeCode, index);                                                     \
	}                                                                                              \
	Type BMessage::Get##Name(const char* name, Type defaultValue) const                            \
	{                                                                                              \
		Type value;                                                                                \
		return FindValue(*this, name, TypeCode, 0, &value) == B_OK ? value : defaultValue;         \
	}

// These expansions must stay below the bool specialization of FindValue: C++ requires it to be
// declared before the first use that would instantiate the general template for bool.
DEFINE_TYPED_ACCESSORS(Int8, int8, B_INT8_TYPE)
DEFINE_TYPED_ACCESSORS(UInt8, uint8, B_UINT8_TYPE)
DEFINE_TYPED_ACCESSORS(Int16, int16, B_INT16_TYPE)
DEFINE_TYPED_ACCESSORS(UInt16, uint16, B_UINT16_TYPE)
DEFINE_TYPED_ACCESSORS(Int32, int32, B_INT32_TYPE)
DEFINE_TYPED_ACCESSORS(UInt32, uint32, B_UINT32_TYPE)
DEFINE_TYPED_ACCESSORS(Int64, int64, B_INT64_TYPE)
DEFINE_TYPED_ACCESSORS(UInt64, uint64, B_UINT64_TYPE)
DEFINE_TYPED_ACCESSORS(Bool, bool, B_BOOL_TYPE)
DEFINE_TYPED_ACCESSORS(Float, float, B_FLOAT_TYPE)
DEFINE_TYPED_ACCESSORS(Double, double, B_DOUBLE_TYPE)

// #pragma mark - pointers

status_t
BMessage::AddPointer(const char* name, const void* pointer)
{
	// Stores the address itself, not the bytes it points to. The message does not own the object,
	// so whoever reads the field must know that it still exists and lives in the same address
	// space.
	return AddData(name, B_POINTER_TYPE, &pointer, sizeof(pointer), true);
}

status_t
BMessage::FindPointer(const char* name, void** pointer) const
{
	// T is deduced as void*, so a failed lookup sets the pointer to NULL.
	return FindValue(*this, name, B_POINTER_TYPE, 0, pointer);
}

status_t
BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	return FindValue(*this, name, B_POINTER_TYPE, index, pointer);
}

status_t
BMessage::ReplacePointer(const char* name, const void* pointer)
{
	// Passes the pointer by value; the indexed form takes the address of its own parameter to get
	// at the bytes to store.
	return ReplacePointer(name, 0, pointer);
}

status_t
BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return ReplaceData(name, B_POINTER_TYPE, index, &pointer, sizeof(pointer));
}

bool
BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}

// #pragma mark - strings

status_t
BMessage::AddString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	// The NUL is stored with the text because FindString hands out the item itself as a C string.
	// "abc" takes 4 bytes and an empty string 1, so items differ in size and the field is added as
	// variable-size.
	return AddData(name, B_STRING_TYPE, string, strlen(string) + 1, false);
}

status_t
BMessage::AddString(const char* name, const BString& string)
{
	// The BString knows its length, so no scan is needed; the extra byte is its terminating NUL.
	return AddData(name, B_STRING_TYPE, string.String(), string.Length() + 1, false);
}

status_t
BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

// Hands out a pointer into the item, not a copy. The caller must not free it, nor use it once the
// message has been changed or destroyed; the BString form copies the text instead.
status_t
BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	*string = NULL;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_STRING_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// Read data need not hold a NUL; never hand out a string that runs past its item. Strings
	// end in their NUL, so the last byte settles it without a scan.
	const char* text = (const char*)data;
	// The size test comes first, as an empty item has no last byte to look at. The four bytes
	// "ab", NUL, "c" pass and read as "ab"; three bytes "abc" without a NUL give B_BAD_DATA.
	if (size == 0 || (text[size - 1] != '\0' && memchr(text, '\0', size - 1) == NULL))
		return B_BAD_DATA;
	*string = text;
	return B_OK;
}

status_t
BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t
BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const char* text;
	status_t status = FindString(name, index, &text);
	// A failed lookup empties the string, so no old text remains for a caller that ignores the
	// status.
	string->SetTo(status == B_OK ? text : "");
	return status;
}

status_t
BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t
BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	// Must precede strlen, which may not be given NULL.
	if (string == NULL)
		return B_BAD_VALUE;
	return ReplaceData(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}

status_t
BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string);
}

status_t
BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceData(name, B_STRING_TYPE, index, string.String(), string.Length() + 1);
}

bool
BMessage::HasString(const char* name, int32 index) const
{
	// Asks only for an item of this type and does not look at its bytes, so FindString can still
	// return B_BAD_DATA for an item reported here.
	return HasData(name, B_STRING_TYPE, index);
}

const char*
BMessage::GetString(const char* name, const char* defaultValue) const
{
	return GetString(name, 0, defaultValue);
}

// The default is returned as it was passed, so it may be NULL. A found string points into the
// message and has the same limited lifetime as one from FindString.
const char*
BMessage::GetString(const char* name, int32 index, const char* defaultValue) const
{
	const char* string;
	return FindString(name, index, &string) == B_OK ? string : defaultValue;
}

// #pragma mark - entry refs

status_t
BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	// Refs vary in size with their name and path, hence the variable-size field. The buffer holds
	// at least the 12-byte header, so it is never empty.
	std::vector<uint8> item = FlattenRef(*ref);
	return AddData(name, B_REF_TYPE, item.data(), item.size(), false);
}

status_t
BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t
BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	// The reset further down covers every later failure: UnflattenRef leaves the ref alone on an
	// error, so the caller then gets an empty one.
	if (ref == NULL)
		return B_BAD_VALUE;
	*ref = entry_ref();
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_REF_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	return UnflattenRef((const uint8*)data, size, ref);
}

status_t
BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}

status_t
BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	// Flattened exactly as in AddRef, so a replaced item reads back the same way; its size may
	// differ from that of the old one.
	std::vector<uint8> item = FlattenRef(*ref);
	return ReplaceData(name, B_REF_TYPE, index, item.data(), item.size());
}

bool
BMessage::HasRef(const char* name, int32 index) const
{
	return HasData(name, B_REF_TYPE, index);
}

// #pragma mark - nested messages

status_t
BMessage::AddMessage(const char* name, const BMessage* message)
{
	// The field is a snapshot: later changes to the nested message do not reach it. As the
	// flattening is finished before AddData runs, a message can even be added to itself.
	std::vector<uint8> item;
	status_t status = FlattenMessage(message, item);
	if (status != B_OK)
		return status;
	return AddData(name, B_MESSAGE_TYPE, item.data(), item.size(), false);
}

status_t
BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t
BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK) {
		// Clears the target on a failed lookup as well, in line with the other Find methods, which
		// reset their output.
		message->_Clear();
		return status;
	}
	if (message == this) {
		// Unflattening empties the target first, which would free the item being read.
		std::vector<uint8> copy((const uint8*)data, (const uint8*)data + size);
		// The copy must outlive this call, which reads from it while the message's own storage is
		// being replaced.
		return message->Unflatten((const char*)copy.data(), copy.size());
	}
	return message->Unflatten((const char*)data, size);
}

status_t
BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t
BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	// Flattening comes first, so if it fails the existing item is left as it was.
	std::vector<uint8> item;
	status_t status = FlattenMessage(message, item);
	if (status != B_OK)
		return status;
	return ReplaceData(name, B_MESSAGE_TYPE, index, item.data(), item.size());
}

bool
BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}

// The message's fields: lookup, adding, finding, replacing and removing items.
#include <Message.h>

#include <Entry.h>
#include <Messenger.h>

#include <ctype.h>
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "app/MessagePrivate.h"
#include "support/NoMemory.h"
#include "support/PrintableText.h"

#include "MessageFormat.h"

using namespace BPrivate;

// Copies a table's fields to the start of `to`, which has room for them, and its names to
// its end.
static void
CopyTable(const std::vector<uint8>& from, size_t fieldBytes, size_t namesSize,
		  std::vector<uint8>& to)
{
	// No fields, no names; an empty table may have no memory to copy from.
	if (fieldBytes == 0)
		return;
	memcpy(to.data(), from.data(), fieldBytes);
	memcpy(to.data() + to.size() - namesSize, from.data() + from.size() - namesSize, namesSize);
}

BMessage::BMessage()
	: what(0), fFieldCount(0), fNamesSize(0), fTarget(B_NULL_TOKEN), fPreferred(false),
	  fReplyTeam(-1), fReplyPort(-1), fReplyToken(B_NULL_TOKEN), fFlags(0), fPrevious(NULL)
{
}

BMessage::BMessage(uint32 command) : BMessage()
{
	what = command;
}

BMessage::BMessage(const BMessage& other) : BMessage()
{
	*this = other;
}

BMessage::~BMessage()
{
	BMessage::Private(this).AnswerIfOwed();
	delete fPrevious;
}

BMessage&
BMessage::operator=(const BMessage& other)
{
	if (this == &other)
		return *this;
	BMessage::Private(this).AnswerIfOwed();
	what = other.what;
	size_t fieldBytes = other.fFieldCount * sizeof(Field);
	if (fTable.size() < fieldBytes + other.fNamesSize)
		std::vector<uint8>(other.fTable.size()).swap(fTable);
	CopyTable(other.fTable, fieldBytes, other.fNamesSize, fTable);
	fFieldCount = other.fFieldCount;
	fNamesSize = other.fNamesSize;
	fData = other.fData;
	fTarget = other.fTarget;
	fPreferred = other.fPreferred;
	fReplyTeam = other.fReplyTeam;
	fReplyPort = other.fReplyPort;
	fReplyToken = other.fReplyToken;
	fFlags = other.fFlags & ~BMessage::Private::kReplyOwed;
	delete fPrevious;
	fPrevious = other.fPrevious != NULL ? new BMessage(*other.fPrevious) : NULL;
	return *this;
}

// #pragma mark - fields

// Whether two blocks of bytes are the same, compared a word at a time without a call.
static inline bool
SameBytes(const uint8* a, const uint8* b, size_t size)
{
	for (; size >= 8; size -= 8, a += 8, b += 8) {
		if (ReadRaw<uint64>(a) != ReadRaw<uint64>(b))
			return false;
	}
	if (size >= 4) {
		return ReadRaw<uint32>(a) == ReadRaw<uint32>(b) &&
			   ReadRaw<uint32>(a + size - 4) == ReadRaw<uint32>(b + size - 4);
	}
	for (; size > 0; size--) {
		if (*a++ != *b++)
			return false;
	}
	return true;
}

const BMessage::Field*
BMessage::_FindField(const char* name, size_t length) const
{
	if (length > 255)
		return NULL;
	// The name's length and first byte settle most fields in one compare.
	uint32 key = _NameKey(name, length);
	const uint8* end = fTable.data() + fTable.size();
	for (const Field& field : _FieldList()) {
		if (field.key == key &&
			(length <= 1 || SameBytes(end - field.name + 2, (const uint8*)name + 1, length - 1)))
			return &field;
	}
	return NULL;
}

BMessage::Field*
BMessage::_FindField(const char* name)
{
	return const_cast<Field*>(static_cast<const BMessage*>(this)->_FindField(name));
}

void
BMessage::_ItemAt(const Field& field, int32 index, uint32* offset, uint32* size) const
{
	if (field.itemSize != 0) {
		*offset = field.offset + index * field.itemSize;
		*size = field.itemSize;
		return;
	}
	// The stored items are always well-formed, so the walk needs no checks.
	uint32 position = field.offset;
	for (int32 i = 0; i < index; i++)
		position += PaddedItemSize(ReadRaw<uint32>(&fData[position]));
	*offset = position + 4;
	*size = ReadRaw<uint32>(&fData[position]);
}

status_t
BMessage::_FindItem(const char* name, type_code type, int32 index, const uint8** data,
					uint32* size) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const Field* field = _FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || (uint32)index >= field->count)
		return B_BAD_INDEX;
	uint32 offset;
	_ItemAt(*field, index, &offset, size);
	*data = fData.data() + offset;
	return B_OK;
}

status_t
BMessage::Private::ForEachData(
	const char* name, type_code type,
	const std::function<status_t(const void* data, ssize_t size)>& visit) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const Field* field = fMessage->_FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	const uint8* position = fMessage->fData.data() + field->offset;
	for (uint32 i = 0; i < field->count; i++) {
		uint32 size = field->itemSize;
		const uint8* item = position;
		if (size == 0) {
			size = ReadRaw<uint32>(position);
			item = position + 4;
			position += PaddedItemSize(size);
		} else
			position += size;
		status_t status = visit(item, size);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}

// Makes the table's room at least `needed` bytes. A name GetInfo handed out may be the one to
// add: the table it lives in is kept in `before` until the name is stored.
void
BMessage::_GrowTable(size_t needed, std::vector<uint8>& before)
{
	std::vector<uint8> grown(std::max<size_t>({needed, 2 * fTable.size(), 256}));
	CopyTable(fTable, fFieldCount * sizeof(Field), fNamesSize, grown);
	fTable.swap(grown);
	before.swap(grown);
}

// Puts a name below the others, where the table has its room; returns where it is. The word
// written first is the NUL and the padding.
uint32
BMessage::_AddName(const char* name, size_t length)
{
	size_t entry = _NameBytes(length);
	fNamesSize += entry;
	uint8* place = fTable.data() + fTable.size() - fNamesSize;
	WriteRaw<uint32>(place + entry - 4, 0);
	place[0] = length;
	memcpy(place + 1, name, length);
	return fNamesSize;
}

BMessage::Field&
BMessage::_NewField(const char* name, size_t nameLength, type_code type, uint32 itemSize)
{
	std::vector<uint8> before;
	_MakeRoom(sizeof(Field), _NameBytes(nameLength), before);
	Field& field = _Fields()[fFieldCount];
	field = {type,
			 0,
			 itemSize,
			 (uint32)fData.size(),
			 0,
			 _AddName(name, nameLength),
			 _NameKey(name, nameLength)};
	fFieldCount++;
	return field;
}

void
BMessage::_DropName(uint32 name)
{
	// The names below it move up over it.
	uint8* end = fTable.data() + fTable.size();
	size_t entry = _NameBytes(end[-(ptrdiff_t)name]);
	memmove(end - fNamesSize + entry, end - fNamesSize, fNamesSize - name);
	fNamesSize -= entry;
	for (Field& field : _FieldList()) {
		if (field.name > name)
			field.name -= entry;
	}
}

void
BMessage::_RemoveField(size_t fieldIndex)
{
	_DropName(_Fields()[fieldIndex].name);
	Field* fields = _Fields();
	memmove(fields + fieldIndex, fields + fieldIndex + 1,
			(fFieldCount - fieldIndex - 1) * sizeof(Field));
	fFieldCount--;
}

uint8*
BMessage::_Splice(size_t fieldIndex, uint32 offset, uint32 removed, uint32 inserted)
{
	if (inserted > removed)
		fData.insert(fData.begin() + offset, inserted - removed, 0);
	else if (removed > inserted)
		fData.erase(fData.begin() + offset, fData.begin() + offset + (removed - inserted));
	int64 delta = (int64)inserted - removed;
	std::span<Field> fields = _FieldList();
	fields[fieldIndex].size += delta;
	for (size_t i = fieldIndex + 1; i < fields.size(); i++)
		fields[i].offset += delta;
	return fData.data() + offset;
}

// Writes one item in the stored layout: fixed items as they are, variable ones with their
// length and zeroed padding.
static void
StoreItem(uint8* target, const void* data, uint32 size, bool fixed)
{
	if (fixed) {
		memcpy(target, data, size);
		return;
	}
	WriteRaw<uint32>(target, size);
	memcpy(target + 4, data, size);
	ClearPadding(target, size);
}

status_t
BMessage::_AddItem(const char* name, type_code type, const void* data, uint32 size, bool fixed)
{
	if (name == NULL || data == NULL || size == 0)
		return B_BAD_VALUE;
	size_t nameLength = strlen(name);
	if (nameLength > 255)
		return B_BAD_VALUE;
	size_t fieldCount = fFieldCount;
	status_t status = BPrivate::UnlessOutOfMemory([&]() -> status_t {
		Field* field = _FindField(name);
		if (field == NULL) {
			field = &_NewField(name, nameLength, type, fixed ? size : 0);
		} else if (field->type != type) {
			return B_BAD_TYPE;
		} else if (field->itemSize != 0 && field->itemSize != size) {
			return B_BAD_VALUE;
		}
		bool storedFixed = field->itemSize != 0;
		uint32 stored = storedFixed ? size : PaddedItemSize(size);
		// Offsets are 32 bits wide, as in the flattened form.
		if (fData.size() + stored > UINT32_MAX)
			return B_NO_MEMORY;
		size_t index = field - _Fields();
		uint8* target = _Splice(index, field->offset + field->size, 0, stored);
		StoreItem(target, data, size, storedFixed);
		_Fields()[index].count++;
		return B_OK;
	});
	// A field made for the item goes with it.
	if (status != B_OK && fFieldCount > fieldCount)
		_RemoveField(fieldCount);
	return status;
}

status_t
BMessage::_ReplaceItem(const char* name, type_code type, int32 index, const void* data, uint32 size)
{
	if (name == NULL || data == NULL || size == 0)
		return B_BAD_VALUE;
	Field* field = _FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || (uint32)index >= field->count)
		return B_BAD_INDEX;
	if (field->itemSize != 0 && field->itemSize != size)
		return B_BAD_VALUE;
	uint32 offset;
	uint32 oldSize;
	_ItemAt(*field, index, &offset, &oldSize);
	size_t fieldIndex = field - _Fields();
	if (field->itemSize != 0) {
		memcpy(&fData[offset], data, size);
		return B_OK;
	}
	return BPrivate::UnlessOutOfMemory([&]() -> status_t {
		uint8* target =
			_Splice(fieldIndex, offset - 4, PaddedItemSize(oldSize), PaddedItemSize(size));
		StoreItem(target, data, size, false);
		return B_OK;
	});
}

status_t
BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
				  bool isFixedSize, int32 count)
{
	if (numBytes <= 0 || numBytes > (ssize_t)kMaxFlattenedSize)
		return B_BAD_VALUE;
	return _AddItem(name, type, data, numBytes, isFixedSize);
}

status_t
BMessage::FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

status_t
BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
				   ssize_t* numBytes) const
{
	if (data == NULL || numBytes == NULL)
		return B_BAD_VALUE;
	const uint8* item;
	uint32 size;
	status_t status = _FindItem(name, type, index, &item, &size);
	if (status != B_OK) {
		*data = NULL;
		*numBytes = 0;
		return status;
	}
	*data = item;
	*numBytes = size;
	return B_OK;
}

status_t
BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

status_t
BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
					  ssize_t numBytes)
{
	if (numBytes <= 0 || numBytes > (ssize_t)kMaxFlattenedSize)
		return B_BAD_VALUE;
	return _ReplaceItem(name, type, index, data, numBytes);
}

bool
BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const uint8* data;
	uint32 size;
	return _FindItem(name, type, index, &data, &size) == B_OK;
}

status_t
BMessage::RemoveData(const char* name, int32 index)
{
	if (name == NULL)
		return B_BAD_VALUE;
	Field* field = _FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (index < 0 || (uint32)index >= field->count)
		return B_BAD_INDEX;
	if (field->count == 1)
		return RemoveName(name);
	uint32 offset;
	uint32 size;
	_ItemAt(*field, index, &offset, &size);
	size_t fieldIndex = field - _Fields();
	if (field->itemSize != 0)
		_Splice(fieldIndex, offset, size, 0);
	else
		_Splice(fieldIndex, offset - 4, PaddedItemSize(size), 0);
	_Fields()[fieldIndex].count--;
	return B_OK;
}

status_t
BMessage::RemoveName(const char* name)
{
	if (name == NULL)
		return B_BAD_VALUE;
	Field* field = _FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	size_t fieldIndex = field - _Fields();
	_Splice(fieldIndex, field->offset, field->size, 0);
	_RemoveField(fieldIndex);
	return B_OK;
}

status_t
BMessage::MakeEmpty()
{
	fFieldCount = 0;
	fNamesSize = 0;
	fData.clear();
	return B_OK;
}

void
BMessage::_Clear()
{
	MakeEmpty();
	what = 0;
	BMessage::Private(this).ClearDelivery();
}

bool
BMessage::IsEmpty() const
{
	return fFieldCount == 0;
}

bool
BMessage::IsSystem() const
{
	char a = what >> 24, b = what >> 16, c = what >> 8, d = what;
	return a == '_' && isupper(b) && isupper(c) && isupper(d);
}

status_t
BMessage::Rename(const char* oldName, const char* newName)
{
	if (oldName == NULL || newName == NULL)
		return B_BAD_VALUE;
	size_t newLength = strlen(newName);
	if (newLength > 255)
		return B_BAD_VALUE;
	Field* field = _FindField(oldName);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (strcmp(oldName, newName) == 0)
		return B_OK;
	if (_FindField(newName) != NULL)
		return B_NAME_IN_USE;
	size_t fieldIndex = field - _Fields();
	return BPrivate::UnlessOutOfMemory([&]() -> status_t {
		// The new name goes below the others, then the old one goes.
		std::vector<uint8> before;
		_MakeRoom(0, _NameBytes(newLength), before);
		Field& renamed = _Fields()[fieldIndex];
		uint32 old = renamed.name;
		renamed.name = _AddName(newName, newLength);
		renamed.key = _NameKey(newName, newLength);
		_DropName(old);
		return B_OK;
	});
}

// #pragma mark - information

status_t
BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound, type_code* typeFound,
				  int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 matches = 0;
	for (const Field& field : _FieldList()) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (matches++ != index)
			continue;
		if (nameFound != NULL)
			*nameFound = const_cast<char*>(_NameOf(field));
		if (typeFound != NULL)
			*typeFound = field.type;
		if (countFound != NULL)
			*countFound = field.count;
		return B_OK;
	}
	return matches == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t
BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	return GetInfo(name, typeFound, countFound, NULL);
}

status_t
BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	return GetInfo(name, typeFound, NULL, fixedSize);
}

status_t
BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound, bool* fixedSize) const
{
	if (name == NULL)
		return B_BAD_VALUE;
	const Field* field = _FindField(name);
	if (typeFound != NULL)
		*typeFound = field != NULL ? field->type : (type_code)B_ANY_TYPE;
	if (countFound != NULL)
		*countFound = field != NULL ? field->count : 0;
	if (fixedSize != NULL)
		*fixedSize = field != NULL && field->itemSize != 0;
	return field != NULL ? B_OK : B_NAME_NOT_FOUND;
}

int32
BMessage::CountNames(type_code type) const
{
	if (type == B_ANY_TYPE)
		return fFieldCount;
	int32 count = 0;
	for (const Field& field : _FieldList()) {
		if (field.type == type)
			count++;
	}
	return count;
}

// #pragma mark - delivery

bool
BMessage::WasDelivered() const
{
	return BMessage::Private(const_cast<BMessage*>(this)).WasDelivered();
}

bool
BMessage::IsSourceWaiting() const
{
	return BMessage::Private(const_cast<BMessage*>(this)).IsSourceWaiting();
}

bool
BMessage::IsSourceRemote() const
{
	return BMessage::Private(const_cast<BMessage*>(this)).IsRemote();
}

bool
BMessage::IsReply() const
{
	return BMessage::Private(const_cast<BMessage*>(this)).IsReply();
}

bool
BMessage::WasDropped() const
{
	return BMessage::Private(const_cast<BMessage*>(this)).WasDropped();
}

const BMessage*
BMessage::Previous() const
{
	return fPrevious;
}

// #pragma mark - printing

static void
PrintCode(uint32 code)
{
	char text[5] = {(char)(code >> 24), (char)(code >> 16), (char)(code >> 8), (char)code, 0};
	bool printable = true;
	for (int i = 0; i < 4; i++)
		printable = printable && isprint((unsigned char)text[i]);
	if (printable)
		printf("'%s'", text);
	else
		printf("0x%" PRIx32, code);
}

// An item printed by its type and size only.
static void
PrintRaw(type_code type, uint32 size)
{
	printf("type ");
	PrintCode(type);
	printf(", %" PRIu32 " bytes\n", size);
}

void
BMessage::PrintToStream() const
{
	_PrintToStream(0);
}

// The size an item of a fixed-size type has, 0 for the other types.
static uint32
FixedItemSize(type_code type)
{
	switch (type) {
	case B_INT8_TYPE:
	case B_UINT8_TYPE:
	case B_BOOL_TYPE:
		return 1;
	case B_INT16_TYPE:
	case B_UINT16_TYPE:
		return 2;
	case B_INT32_TYPE:
	case B_UINT32_TYPE:
	case B_FLOAT_TYPE:
		return 4;
	case B_INT64_TYPE:
	case B_UINT64_TYPE:
	case B_DOUBLE_TYPE:
		return 8;
	default:
		return 0;
	}
}

// Text from the message, quoted, with what a terminal would act on escaped.
static void
PrintText(const char* text, size_t length)
{
	printf("\"%s\"", BPrivate::PrintableText(text, length).c_str());
}

void
BMessage::_PrintToStream(int indent) const
{
	printf("BMessage(");
	PrintCode(what);
	printf(") {\n");
	for (const Field& field : _FieldList()) {
		std::string name = BPrivate::PrintableText(_NameOf(field), _NameLength(field));
		uint32 fixedSize = FixedItemSize(field.type);
		for (uint32 i = 0; i < field.count; i++) {
			uint32 offset;
			uint32 size;
			_ItemAt(field, i, &offset, &size);
			const uint8* item = fData.data() + offset;
			printf("%*s%s", (indent + 1) * 4, "", name.c_str());
			if (field.count > 1)
				printf("[%" PRIu32 "]", i);
			printf(" = ");
			// An item that does not have its type's size (a foreign writer's, or damage)
			// is shown by its size only, never read past its end.
			if (fixedSize != 0 && size != fixedSize) {
				PrintRaw(field.type, size);
				continue;
			}
			switch (field.type) {
			case B_INT8_TYPE:
				printf("int8(%d)\n", (int)(int8)item[0]);
				break;
			case B_UINT8_TYPE:
				printf("uint8(%u)\n", (unsigned)item[0]);
				break;
			case B_BOOL_TYPE:
				printf("bool(%s)\n", item[0] ? "true" : "false");
				break;
			case B_INT16_TYPE:
				printf("int16(%d)\n", (int)ReadRaw<int16>(item));
				break;
			case B_UINT16_TYPE:
				printf("uint16(%u)\n", (unsigned)ReadRaw<uint16>(item));
				break;
			case B_INT32_TYPE:
				printf("int32(%" PRId32 ")\n", ReadRaw<int32>(item));
				break;
			case B_UINT32_TYPE:
				printf("uint32(%" PRIu32 ")\n", ReadRaw<uint32>(item));
				break;
			case B_INT64_TYPE:
				printf("int64(%" PRId64 ")\n", ReadRaw<int64>(item));
				break;
			case B_UINT64_TYPE:
				printf("uint64(%" PRIu64 ")\n", ReadRaw<uint64>(item));
				break;
			case B_FLOAT_TYPE:
				printf("float(%.4g)\n", ReadRaw<float>(item));
				break;
			case B_DOUBLE_TYPE:
				printf("double(%.8g)\n", ReadRaw<double>(item));
				break;
			case B_STRING_TYPE:
				printf("string(");
				PrintText((const char*)item, strnlen((const char*)item, size));
				printf(", %" PRIu32 " bytes)\n", size);
				break;
			case B_REF_TYPE: {
				entry_ref ref;
				if (FindRef(_NameOf(field), i, &ref) != B_OK) {
					PrintRaw(field.type, size);
					break;
				}
				printf("entry_ref(device=%" PRId32 ", directory=%" PRId64 ", name=", ref.device,
					   ref.directory);
				const char* leaf = ref.name != NULL ? ref.name : "";
				PrintText(leaf, strlen(leaf));
				if (ref.directory_path != NULL) {
					printf(", in ");
					PrintText(ref.directory_path, strlen(ref.directory_path));
				}
				printf(")\n");
				break;
			}
			case B_MESSAGE_TYPE: {
				// Hostile data may nest without end; print deep levels as bytes.
				BMessage nested;
				if (indent < 32 && nested.Unflatten((const char*)item, size) == B_OK) {
					nested._PrintToStream(indent + 1);
					break;
				}
				[[fallthrough]];
			}
			default:
				PrintRaw(field.type, size);
				break;
			}
		}
	}
	printf("%*s}\n", indent * 4, "");
}

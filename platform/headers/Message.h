// A message: a command code (`what`) and named, typed fields, each an array of items.
// Flattened it is the platform's published form (R5, little-endian), readable in both byte
// orders and in the successor's native form.
#ifndef _MESSAGE_H
#define _MESSAGE_H

#include <SupportDefs.h>
#include <TypeConstants.h>

#include <span>
#include <string>
#include <vector>

// Keeps a message's fields in two byte vectors: fTable holds the field records at its front and
// their names at its back, and fData holds the items of all fields. A lookup goes from name to
// Field record, and from the record's offset and size to the bytes in fData. Adding a field needs
// room in the table before its record and name are written, which is what _MakeRoom is for.
// Changing either vector can move its bytes, so a pointer or reference into one is for use before
// the next change. Who sent the message and where replies go is kept beside the fields, in members
// of its own.
class BDataIO;
class BHandler;
class BMessenger;
class BPoint;
class BRect;
class BString;
struct entry_ref;

class BMessage
{
public:
	// Open to direct writing by callers, so no other member may hold a value derived from it:
	// nothing is told when it changes.
	uint32 what;

	BMessage();
	// Not explicit, so a plain integer converts to a message holding that command wherever a const
	// BMessage& is expected.
	BMessage(uint32 what);
	BMessage(const BMessage& other);
	virtual ~BMessage();

	BMessage& operator=(const BMessage& other);

	// Fields
	status_t GetInfo(type_code typeRequested, int32 index, char** nameFound, type_code* typeFound,
					 int32* countFound = NULL) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound = NULL) const;
	// Has no default for its last argument, so a call with just a name and a type pointer picks
	// the int32* form above. A bare NULL as third argument fits both pointer types and does not
	// compile.
	status_t GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const;
	status_t GetInfo(const char* name, type_code* typeFound, int32* countFound,
					 bool* fixedSize) const;
	int32 CountNames(type_code type) const;
	bool IsEmpty() const;
	bool IsSystem() const;
	void PrintToStream() const;
	status_t Rename(const char* oldName, const char* newName);

	// Delivery
	bool WasDelivered() const;
	bool IsSourceWaiting() const;
	bool IsSourceRemote() const;
	bool IsReply() const;
	bool WasDropped() const;
	// BMessenger is only declared here, which is enough for declaring a return or parameter by
	// value; a caller needs its full definition from Messenger.h.
	BMessenger ReturnAddress() const;
	const BMessage* Previous() const;

	status_t SendReply(uint32 command, BHandler* replyTo = NULL);
	status_t SendReply(BMessage* reply, BHandler* replyTo = NULL,
					   bigtime_t timeout = B_INFINITE_TIMEOUT);
	status_t SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout = B_INFINITE_TIMEOUT);
	// A bare NULL as second argument fits both BHandler* and BMessage*, so the call is ambiguous;
	// leave the argument out or cast it. This form takes a message for the answer to the reply,
	// where the BHandler* form names who receives that answer.
	status_t SendReply(uint32 command, BMessage* replyToReply);
	status_t SendReply(BMessage* reply, BMessage* replyToReply,
					   bigtime_t sendTimeout = B_INFINITE_TIMEOUT,
					   bigtime_t replyTimeout = B_INFINITE_TIMEOUT);

	// Flattening
	ssize_t FlattenedSize() const;
	// The size depends on the fields, so take FlattenedSize() after the last change to them and
	// size the buffer by it.
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(BDataIO* stream, ssize_t* size = NULL) const;
	// Takes no length, so the buffer must hold one complete flattened message. For bytes whose
	// extent is known, use the overload with a size, which stops at that bound.
	status_t Unflatten(const char* flatBuffer);
	status_t Unflatten(BDataIO* stream);
	// The layer's own: reads one message from at most `size` bytes, never beyond them.
	status_t Unflatten(const char* flatBuffer, size_t size, size_t* used = NULL);

	// Adding data
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
					 bool isFixedSize = true, int32 count = 1);
	status_t AddInt8(const char* name, int8 value);
	status_t AddUInt8(const char* name, uint8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddUInt16(const char* name, uint16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddUInt32(const char* name, uint32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddUInt64(const char* name, uint64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	// Takes the address as the value, not what it points to, so it means something only in the
	// address space it came from and only while the object lives.
	status_t AddPointer(const char* name, const void* pointer);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddMessage(const char* name, const BMessage* message);
	status_t AddMessenger(const char* name, BMessenger messenger);
	status_t AddPoint(const char* name, BPoint point);
	status_t AddRect(const char* name, BRect rect);

	// Removing data
	status_t RemoveData(const char* name, int32 index = 0);
	status_t RemoveName(const char* name);
	status_t MakeEmpty();

	// Finding data
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
					  ssize_t* numBytes) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindUInt8(const char* name, uint8* value) const;
	status_t FindUInt8(const char* name, int32 index, uint8* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindUInt16(const char* name, uint16* value) const;
	status_t FindUInt16(const char* name, int32 index, uint16* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindUInt32(const char* name, uint32* value) const;
	status_t FindUInt32(const char* name, int32 index, uint32* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindUInt64(const char* name, uint64* value) const;
	status_t FindUInt64(const char* name, int32 index, uint64* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindPointer(const char* name, void** pointer) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	// The caller gives no buffer here, only a place for an address. Use the BString overload when
	// the text must outlast a change to the message.
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	status_t FindMessenger(const char* name, BMessenger* messenger) const;
	status_t FindMessenger(const char* name, int32 index, BMessenger* messenger) const;
	status_t FindPoint(const char* name, BPoint* point) const;
	status_t FindPoint(const char* name, int32 index, BPoint* point) const;
	status_t FindRect(const char* name, BRect* rect) const;
	status_t FindRect(const char* name, int32 index, BRect* rect) const;

	// Replacing data
	status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
						 ssize_t numBytes);
	status_t ReplaceInt8(const char* name, int8 value);
	status_t ReplaceInt8(const char* name, int32 index, int8 value);
	status_t ReplaceUInt8(const char* name, uint8 value);
	status_t ReplaceUInt8(const char* name, int32 index, uint8 value);
	status_t ReplaceInt16(const char* name, int16 value);
	status_t ReplaceInt16(const char* name, int32 index, int16 value);
	status_t ReplaceUInt16(const char* name, uint16 value);
	status_t ReplaceUInt16(const char* name, int32 index, uint16 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceUInt32(const char* name, uint32 value);
	status_t ReplaceUInt32(const char* name, int32 index, uint32 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceUInt64(const char* name, uint64 value);
	status_t ReplaceUInt64(const char* name, int32 index, uint64 value);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceDouble(const char* name, double value);
	status_t ReplaceDouble(const char* name, int32 index, double value);
	status_t ReplacePointer(const char* name, const void* pointer);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const BString& string);
	status_t ReplaceString(const char* name, int32 index, const BString& string);
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
	status_t ReplaceMessenger(const char* name, BMessenger messenger);
	status_t ReplaceMessenger(const char* name, int32 index, BMessenger messenger);
	status_t ReplacePoint(const char* name, BPoint point);
	status_t ReplacePoint(const char* name, int32 index, BPoint point);
	status_t ReplaceRect(const char* name, BRect rect);
	status_t ReplaceRect(const char* name, int32 index, BRect rect);

	// Presence
	bool HasData(const char* name, type_code type, int32 index = 0) const;
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasUInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasUInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasUInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasUInt64(const char* name, int32 index = 0) const;
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasRef(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;
	bool HasMessenger(const char* name, int32 index = 0) const;
	bool HasPoint(const char* name, int32 index = 0) const;
	bool HasRect(const char* name, int32 index = 0) const;

	// Values with a default for a missing field
	int8 GetInt8(const char* name, int8 defaultValue) const;
	uint8 GetUInt8(const char* name, uint8 defaultValue) const;
	int16 GetInt16(const char* name, int16 defaultValue) const;
	uint16 GetUInt16(const char* name, uint16 defaultValue) const;
	// The result does not tell a missing field from one that holds the default; where that
	// matters, use FindInt32 and its status, or HasInt32.
	int32 GetInt32(const char* name, int32 defaultValue) const;
	uint32 GetUInt32(const char* name, uint32 defaultValue) const;
	int64 GetInt64(const char* name, int64 defaultValue) const;
	uint64 GetUInt64(const char* name, uint64 defaultValue) const;
	bool GetBool(const char* name, bool defaultValue) const;
	float GetFloat(const char* name, float defaultValue) const;
	double GetDouble(const char* name, double defaultValue) const;
	// The pointer returned may be the caller's own defaultValue, so it must not be freed, and it
	// lives no longer than that argument does.
	const char* GetString(const char* name, const char* defaultValue) const;
	const char* GetString(const char* name, int32 index, const char* defaultValue) const;

	// Left incomplete here, so code that sees just this header cannot reach the members below
	// through it; the friend declaration names it as the way in for code that has its definition.
	class Private;

private:
	friend class Private;

	// One field: its items live in fData[offset, offset + size), fixed-size items back to
	// back, variable-size items as the flattened form keeps them (int32 length, bytes, zero
	// padding to a multiple of 8), so flattening copies each field's block whole.
	struct Field
	{
		type_code type;
		uint32 count;
		// One size serves the whole field, so all its fixed-size items are equally long. As 0
		// marks variable size, a fixed-size item of zero bytes cannot be expressed.
		uint32 itemSize; // 0 for variable-size items
		uint32 offset;
		// For fixed-size items this is count * itemSize: three 8-byte items give 24. Variable-size
		// items count with length and padding: texts of 5 and 9 bytes take 4 + 5 and 4 + 9, each
		// padded to 16, so the second starts at 16 and size is 32.
		uint32 size;
		// Counted from the end so that it stays true when the table grows and the names move along
		// with its end. With a distance of 8, a name starts at byte 248 of a 256-byte table and at
		// byte 504 after growth to 512.
		uint32 name; // how far before the table's end its name starts
		// Lets a search pass over a record by one integer comparison, without touching its name.
		// Equal keys do not prove equal names: "refs" and "rows" share one, so the remaining bytes
		// must be compared too.
		uint32 key;	 // the name's first two bytes in the table: its length, its first byte
	};

	// The table: the fields from its start, their names from its end down, room between.
	// A name is its length byte, its bytes and a NUL, padded to a multiple of four. Adding
	// a field moves nothing, names stay in place until the table grows, and the table is
	// plain bytes: a copy of the message is two block copies of it and one of fData, and
	// filling a message's room again allocates and clears nothing.
	Field* _Fields() { return reinterpret_cast<Field*>(fTable.data()); }
	const Field* _Fields() const { return reinterpret_cast<const Field*>(fTable.data()); }
	// Covers just the records in use, not the free room or the names behind them. The span points
	// into fTable and must not be kept across a call that may grow it.
	std::span<Field> _FieldList() { return {_Fields(), fFieldCount}; }
	std::span<const Field> _FieldList() const { return {_Fields(), fFieldCount}; }
	// Uses the vector's size, not its capacity, so resizing fTable without moving the names to the
	// new end would make each distance point at the wrong bytes.
	const uint8* _NameEntry(const Field& field) const
	{
		return fTable.data() + fTable.size() - field.name;
	}
	uint8 _NameLength(const Field& field) const { return _NameEntry(field)[0]; }
	// Skips the length byte; the NUL stored after the name makes the result an ordinary C string.
	// It points into the table and is not a copy.
	const char* _NameOf(const Field& field) const
	{
		return reinterpret_cast<const char*>(_NameEntry(field) + 1);
	}
	// The 2 is for the length byte and the NUL, the 3 rounds up to four. A 2-letter name takes
	// exactly 4 bytes, a 4-letter name needs 6 and takes 8, and an empty name still takes 4.
	static size_t _NameBytes(size_t length) { return (length + 2 + 3) & ~(size_t)3; }
	// The length must fit in one byte, or its higher bits would mix with the first character.
	// "refs" gives 4 | 0x72 << 8, which is 0x7204. An empty name gives 0, matching its zero length
	// byte and NUL. The uint8 cast keeps a character above 0x7F from being sign-extended into the
	// upper bits.
	static uint32 _NameKey(const char* name, size_t length)
	{
		return length | (length > 0 ? (uint8)name[0] : 0) << 8;
	}
	// Call this before writing a record or name, as the two areas grow towards each other and
	// would otherwise overlap. With 3 records of 28 bytes, 24 bytes of names, and 28 + 8 to add,
	// 144 bytes are needed: a table of 144 is left alone, one of 128 grows. The vector `before`
	// belongs to the caller and is not touched when there is room.
	void _MakeRoom(size_t fieldBytes, size_t nameBytes, std::vector<uint8>& before)
	{
		size_t needed = fFieldCount * sizeof(Field) + fNamesSize + fieldBytes + nameBytes;
		if (needed > fTable.size())
			_GrowTable(needed, before);
	}
	// The records must end up at the start of the larger table and the names at its new end, since
	// records are found by index and names by their distance from the end.
	void _GrowTable(size_t needed, std::vector<uint8>& before);
	uint32 _AddName(const char* name, size_t length);
	// The reference points into fTable, so finish with it before anything else can grow the table.
	Field& _NewField(const char* name, size_t nameLength, type_code type, uint32 itemSize);
	// Takes a distance as kept in Field::name, not a field index. The names with larger distances
	// lie in front of this one.
	void _DropName(uint32 name);
	void _RemoveField(size_t fieldIndex);
	const Field* _FindField(const char* name, size_t length) const;
	// The name must not be null, as its length is measured at once. For a literal the compiler can
	// work the length out beforehand.
	const Field* _FindField(const char* name) const
	{
		return _FindField(name, __builtin_strlen(name));
	}
	Field* _FindField(const char* name);
	// Gives the item's address and length instead of copying it, so the result is only good until
	// the fields change.
	status_t _FindItem(const char* name, type_code type, int32 index, const uint8** data,
					   uint32* size) const;
	// A fixed-size item's place follows from index * itemSize. The record keeps no list of places
	// for variable-size items, so theirs depends on the padded lengths of the items before it.
	void _ItemAt(const Field& field, int32 index, uint32* offset, uint32* size) const;
	// A field has one type and one itemSize, so an item added to an existing name has to agree
	// with both. The size is 32 bits wide here, while the public AddData takes an ssize_t.
	status_t _AddItem(const char* name, type_code type, const void* data, uint32 size, bool fixed);
	// A new length need not change the field's block: going from 5 to 12 bytes stays within 16
	// with the length word, but 13 bytes need 24.
	status_t _ReplaceItem(const char* name, type_code type, int32 index, const void* data,
						  uint32 size);
	// All fields share fData, so when a block changes length, the offsets of the fields stored
	// behind it must move by inserted - removed. Putting 16 bytes in place of 8 moves them up by
	// 8.
	uint8* _Splice(size_t fieldIndex, uint32 offset, uint32 removed, uint32 inserted);
	void _PrintToStream(int indent) const;
	void _Clear();
	// Takes no size and so cannot limit what it writes; the buffer must already be large enough
	// for the whole message.
	size_t _FlattenR5(uint8* buffer) const;
	bool _HasReplyInfo() const;
	status_t _Unflatten(const uint8* data, size_t size, size_t* used);
	status_t _UnflattenR5(const uint8* data, size_t size, size_t* used);
	// Has the same parameters as _UnflattenR5, so either form is read within the same bound and
	// reports its length the same way.
	status_t _UnflattenNative(const uint8* data, size_t size, size_t* used);
	status_t _AppendField(const char* name, size_t nameLength, type_code type, bool fixed,
						  uint32 count, const uint8* data, uint32 size, bool swap, bool padded);

	std::vector<uint8> fTable; // its size is its room
	// Has to be kept apart, as fTable's size says nothing of how much is in use. The free room is
	// fTable.size() minus the records and fNamesSize: 256 - 84 - 24 leaves 148 bytes with three
	// fields.
	uint32 fFieldCount;
	// In padded bytes as _NameBytes counts them, so it stays a multiple of four.
	uint32 fNamesSize;
	std::vector<uint8> fData;

	// Delivery information; kept out of the fields so the transport can fill it cheaply.
	int32 fTarget;
	bool fPreferred;
	// Together with the port and token below, these are the three numbers that a BMessenger
	// consists of, so a return address can be made from them alone.
	team_id fReplyTeam;
	port_id fReplyPort;
	int32 fReplyToken;
	uint32 fFlags;
	// A raw pointer, which a memberwise copy would share between two messages; copying, assignment
	// and destruction have to agree on who deletes it.
	BMessage* fPrevious;
};

#endif // _MESSAGE_H

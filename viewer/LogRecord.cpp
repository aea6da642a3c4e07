/*
 * Reads a stored message into a LogRecord and gives the text to show for it. SetTo must succeed
 * before the fields are used: a refused message can leave values of an earlier record behind.
 */
#include "LogRecord.h"

#include <string.h>

#include "IMEvents.h"

static void
ReadField(const BMessage& record, const char* name, LogField& field)
{
	const char* value;
	ssize_t size;
	field.present = record.FindData(name, B_STRING_TYPE, 0, (const void**)&value, &size) == B_OK;
	if (!field.present) {
		field.text.clear();
		return;
	}
	// A stored string ends with its NUL; one without any is taken by its size.
	field.text.assign(value, strnlen(value, size));
}

static void
Clear(LogField& field)
{
	field.present = false;
	field.text.clear();
}

bool
LogRecord::SetTo(const BMessage& record)
{
	if (record.what != kIMEvent)
		return false;
	kind = record.GetInt32(kIMWhatField, 0);
	if (kind != kIMMessageSent && kind != kIMMessageReceived && kind != kIMStatusChanged)
		return false;
	when = record.GetInt32(kIMTimeField, 0);
	ReadField(record, kIMProtocolField, protocol);
	ReadField(record, kIMIdField, id);
	// Fields that the kind does not use are cleared, since the same object may have held a record
	// of the other sort.
	if (kind == kIMStatusChanged) {
		Clear(message);
		ReadField(record, kIMStatusField, status);
		ReadField(record, kIMOldStatusField, oldStatus);
	} else {
		ReadField(record, kIMMessageField, message);
		Clear(status);
		Clear(oldStatus);
	}
	return true;
}

const std::string&
LogRecord::Text(std::string& room) const
{
	// A message is returned in place and room stays untouched; room is only filled for a status
	// change, as in "away → online".
	if (kind != kIMStatusChanged)
		return message.text;
	room.clear();
	if (oldStatus.present)
		room.append(oldStatus.text).append(" \u2192 ");
	room.append(status.text);
	return room;
}

// One logged event as parlora-log shows it: what a record of the store holds of it, with
// the fields that the record may lack told apart from empty ones.
#ifndef LOG_RECORD_H
#define LOG_RECORD_H

#include <Message.h>
#include <String.h>

#include <string>

// A string field of a record, which the record may lack.
struct LogField
{
	bool present = false;
	std::string text;
};

struct LogRecord
{
	int32 when = 0; // "time_t"; 0 when absent, as the viewer dates it
	int32 kind = 0; // kIMMessageSent, kIMMessageReceived or kIMStatusChanged
	LogField protocol, id, message, status, oldStatus;

	// The record of a logged event; false for one of another code or kind, which no reader
	// shows.
	bool SetTo(const BMessage& record);

	// The message, or "old → new" for a status change (each side only when present). A
	// record read again keeps its strings' room, so reading costs no allocation.
	const std::string& Text(std::string& room) const;
};

// A contact of the output: its name as the viewer shows it, and where its log is.
struct LogContact
{
	BString name;
	BString folder; // the log folder's path
	BString label;	// how the contact is named in error lines: its People file or folder
};

#endif // LOG_RECORD_H

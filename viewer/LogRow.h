// A row of the log window, with what its cells do not show: the record's kind, protocol and
// old status, for the record window, and its number in the window's find index.
#ifndef LOG_ROW_H
#define LOG_ROW_H

#include <ColumnListView.h>
#include <ColumnTypes.h>

#include <string>

// Where a log row keeps its cells: a BDateField, a BBitmapField and three BStringFields, or
// the first two only for a record of a kind the window does not know.
enum LogRowField {
	kLogDateField = 0,
	kLogProtocolField = 1,
	kLogSenderField = 2,
	kLogContentsField = 3,
	kLogTypeField = 4,
};

// What a row knows of its record beyond its cells. Rows share it: a log has few kinds,
// protocols and old statuses, and the window keeps each of their combinations once, with
// the protocol's cell that the rows of that combination show.
struct LogRowDetails
{
	int32 kind;
	std::string protocol;
	std::string oldStatus;
	BField* protocolCell = NULL;
};

class LogRow : public BRow
{
public:
	// The details live as long as the window; the row only points to them.
	LogRow(float height, const LogRowDetails* details) : BRow(height), fDetails(details) {}

	int32 Kind() const { return fDetails->kind; }
	const char* Protocol() const { return fDetails->protocol.c_str(); }
	const char* OldStatus() const { return fDetails->oldStatus.c_str(); }

	// The cells' values, "" for a cell the row does not have.
	time_t When() const
	{
		const BDateField* date = static_cast<const BDateField*>(GetField(kLogDateField));
		return date != NULL ? date->UnixTime() : 0;
	}
	const char* Sender() const { return _Text(kLogSenderField); }
	const char* Contents() const { return _Text(kLogContentsField); }
	const char* Type() const { return _Text(kLogTypeField); }

	// Given by the window's RowFilter as it takes the row.
	uint32 Record() const { return fRecord; }
	void SetRecord(uint32 record) { fRecord = record; }

private:
	const char* _Text(int32 field) const
	{
		const BStringField* text = static_cast<const BStringField*>(GetField(field));
		return text != NULL ? text->String() : "";
	}

	// In this order they fill the end of BRow's own room: a row is 48 bytes.
	uint32 fRecord = 0;
	const LogRowDetails* fDetails;
};

#endif // LOG_ROW_H

// A row of the log window, with what its cells do not show: the record's kind, protocol and
// old status, for the record window, and its number in the window's find index.
#ifndef LOG_ROW_H
#define LOG_ROW_H

#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <String.h>

// Where a log row keeps its cells: a BDateField, a BBitmapField and three BStringFields, or
// the first two only for a record of a kind the window does not know.
enum LogRowField {
	kLogDateField = 0,
	kLogProtocolField = 1,
	kLogSenderField = 2,
	kLogContentsField = 3,
	kLogTypeField = 4,
};

class LogRow : public BRow
{
public:
	// protocol lives as long as the window; the row only points to it.
	LogRow(float height, int32 kind, const char* protocol, const char* oldStatus)
		: BRow(height), fProtocol(protocol), fOldStatus(oldStatus), fKind(kind), fRecord(0)
	{
	}

	int32 Kind() const { return fKind; }
	const char* Protocol() const { return fProtocol; }
	const BString& OldStatus() const { return fOldStatus; }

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

	const char* fProtocol;
	BString fOldStatus;
	int32 fKind;
	uint32 fRecord;
};

#endif // LOG_ROW_H

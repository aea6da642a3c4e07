// A row of the log window, with what its cells do not show: the record's kind, protocol and
// old status, for the record window, and its number in the window's find index.
#ifndef LOG_ROW_H
#define LOG_ROW_H

#include <ColumnListView.h>
#include <String.h>

class LogRow : public BRow
{
public:
	// protocol lives as long as the window; the row only points to it.
	LogRow(float height, int32 kind, const char* protocol, const char* oldStatus, uint32 record)
		: BRow(height), fProtocol(protocol), fOldStatus(oldStatus), fKind(kind), fRecord(record)
	{
	}

	int32 Kind() const { return fKind; }
	const char* Protocol() const { return fProtocol; }
	const BString& OldStatus() const { return fOldStatus; }
	uint32 Record() const { return fRecord; }

private:
	const char* fProtocol;
	BString fOldStatus;
	int32 fKind;
	uint32 fRecord;
};

#endif // LOG_ROW_H

// A log window: the whole logged history of one contact in a five-column list, sorted by
// date, filled by the window's loading thread while the window is already on screen.
#ifndef LOG_WIN_H
#define LOG_WIN_H

#include <Entry.h>
#include <String.h>
#include <Window.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IMClient.h"
#include "LogFollower.h"
#include "LogRow.h"
#include "RowDetailsTable.h"
#include "RowFilter.h"

class BBitmap;
class BBitmapColumn;
class BBitmapField;
class BRow;
class BColumnListView;
class BDateColumn;
class BStringColumn;
class BStringField;
class BView;
class FindBar;

class LogWin : public BWindow
{
public:
	LogWin(entry_ref ref, BRect frame);
	virtual ~LogWin();

	// Turns a logged record ('IMme') into a row.
	virtual void MessageReceived(BMessage* message);

	// The loading thread; data is a LogLoadRequest, which the thread deletes.
	static int32 GenerateContents(void* data);

private:
	void _AddColumns();
	void _ReadProtocolIcons();
	void _AddRecord(BMessage* record);
	BBitmapField* _ProtocolField(const char* protocol);
	const LogRowDetails* _RowDetails(int32 kind, const char* protocol, const char* oldStatus);

	// The find bar: the list shows the rows that its text finds.
	void _OpenFindBar();
	void _CloseFindBar();
	void _UpdateCount();
	void _SelectMatch(int32 step);

	void _OpenRecord();
	void _CopyRows();

	entry_ref fEntryRef;
	BView* fMainView;
	BColumnListView* fListView;
	BDateColumn* fDateColumn;
	BBitmapColumn* fProtocolColumn;
	BStringColumn* fSenderColumn;
	BStringColumn* fContentsColumn;
	BStringColumn* fTypeColumn;
	std::map<BString, BBitmap*> fIcons;
	// The cells that rows share: each protocol's icon (or none) as the rows name it, and
	// the senders' and kinds' texts. Rows hold them until BWindow's destructor deletes the
	// list, and never touch them then.
	std::map<std::string, std::unique_ptr<BBitmapField>, std::less<>> fProtocolFields;
	IM::Contact fContact;
	BString fNickname;
	BString fName;
	std::unique_ptr<BStringField> fYouCell;
	std::unique_ptr<BStringField> fNameCell;
	std::unique_ptr<BStringField> fMessageCell;
	std::unique_ptr<BStringField> fStatusCell;

	LogFollower fFollower;
	// What the rows know beyond their cells, which they point to.
	RowDetailsTable fRowDetails;
	FindBar* fFindBar;
	bool fFilterPending;
	std::unique_ptr<RowFilter> fFilter;
};

#endif // LOG_WIN_H

// A record read whole: its date in full, sender, protocol and kind, the old and new status
// of a status change, and the message wrapped to the window's width and scrollable.
#ifndef RECORD_WINDOW_H
#define RECORD_WINDOW_H

#include <String.h>
#include <Window.h>

#include <vector>

class BTextView;

struct RecordDetails
{
	BString sender;
	BString date; // in the longest of the Date column's formats
	BString protocol;
	BString kind; // as the Type column shows it
	BString oldStatus;
	BString newStatus;
	bool statusChange = false;
	BString contents;
};

class RecordWindow : public BWindow
{
public:
	RecordWindow(BRect frame, const RecordDetails& record);

	// B_COPY without a selection copies the whole record.
	virtual void MessageReceived(BMessage* message);

	// The record as text, the lines of its head and then the contents.
	static BString RecordText(const RecordDetails& record);

private:
	struct HeadLine
	{
		const char* name; // the view's
		BString text;
	};
	static std::vector<HeadLine> _HeadLines(const RecordDetails& record);

	RecordDetails fRecord;
	BTextView* fText;
};

#endif // RECORD_WINDOW_H

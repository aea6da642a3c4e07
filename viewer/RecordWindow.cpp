/*
 * Builds a window around its own copy of one record and can put that record on the clipboard as
 * text. One list of head lines serves both uses: the constructor lays it out as string views, and
 * RecordText joins it with the contents. A copy without a selection goes from the contents view to
 * the window, whose MessageReceived takes the whole record. The scroll bar is handed to the
 * contents view after its text is set, because the range is measured from that text.
 */
#include "RecordWindow.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <ScrollBar.h>
#include <StringView.h>
#include <TextView.h>
#include <View.h>

#include <math.h>

#include <algorithm>

#include "ClipboardText.h"
#include "EscapeFilter.h"

namespace {

const float kPadding = 10;
const float kTextInset = 4;

} // namespace

// The contents, wrapped; the scroll bar follows its height, and with no selection a copy
// takes the whole record.
class RecordContentsView : public BTextView
{
public:
	RecordContentsView(BRect frame)
		: BTextView(frame, "Contents",
					BRect(kTextInset, kTextInset, frame.Width() - kTextInset, frame.Height()),
					B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE),
		  fBar(NULL)
	{
		MakeEditable(false);
	}

	void SetScrollBar(BScrollBar* bar)
	{
		fBar = bar;
		UpdateScrollBar();
	}

	// Must run again whenever the visible height changes. With a text height of 592 and 200
	// visible, the height is 592 + 8 = 600, the range 0 to 400 and the proportion a third. Text
	// that fits gives the range 0 to 0.
	void UpdateScrollBar()
	{
		BScrollBar* bar = fBar;
		if (bar == NULL)
			return;
		float visible = Bounds().Height();
		float height = TextHeight(0, CountLines() - 1) + 2 * kTextInset;
		bar->SetRange(0, std::max(0.0f, height - visible));
		bar->SetProportion(height > 0 ? std::min(1.0f, visible / height) : 1);
		// A page step keeps one line of the old page in view, and is never less than a line in a
		// very low window.
		bar->SetSteps(LineHeight(), std::max(visible - LineHeight(), LineHeight()));
	}

	void FrameResized(float width, float height) override
	{
		BTextView::FrameResized(width, height);
		UpdateScrollBar();
	}

	void MessageReceived(BMessage* message) override
	{
		int32 start, finish;
		GetSelection(&start, &finish);
		// Equal ends mean an empty selection. The posted message reaches the window's own
		// MessageReceived, not this view again.
		if (message->what == B_COPY && start == finish) {
			Window()->PostMessage(B_COPY);
			return;
		}
		if (message->what == B_MOUSE_WHEEL_CHANGED && fBar != NULL) {
			float delta = message->GetFloat("be:wheel_delta_y", 0);
			fBar->SetValue(fBar->Value() + delta * 3 * LineHeight());
			return;
		}
		BTextView::MessageReceived(message);
	}

private:
	BScrollBar* fBar;
};

std::vector<RecordWindow::HeadLine>
RecordWindow::_HeadLines(const RecordDetails& record)
{
	std::vector<HeadLine> lines;
	lines.push_back({"Date", record.date});
	lines.push_back({"From", BString("From: ") << record.sender});
	lines.push_back({"Protocol", BString("Protocol: ") << record.protocol});
	lines.push_back({"Kind", BString("Kind: ") << record.kind});
	// Only a status change has these two lines, so the head is four or six lines high and the
	// contents start below whatever there is.
	if (record.statusChange) {
		lines.push_back({"OldStatus", BString("Old status: ") << record.oldStatus});
		lines.push_back({"NewStatus", BString("New status: ") << record.newStatus});
	}
	return lines;
}

BString
RecordWindow::RecordText(const RecordDetails& record)
{
	BString text;
	for (const HeadLine& line : _HeadLines(record))
		text << line.text << "\n";
	text << "\n" << record.contents << "\n";
	return text;
}

RecordWindow::RecordWindow(BRect frame, const RecordDetails& record)
	: BWindow(frame, (BString(record.sender) << " - " << record.date).String(), B_TITLED_WINDOW,
			  B_ASYNCHRONOUS_CONTROLS),
	  fRecord(record), fText(NULL)
{
	BView* background = new BView(Bounds(), "Background", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
	background->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	AddChild(background);

	font_height height;
	be_plain_font->GetHeight(&height);
	float lineHeight = ceilf(height.ascent + height.descent + height.leading) + 2;
	float top = kPadding;
	for (const HeadLine& line : _HeadLines(record)) {
		// BRect includes both edges, hence the minus one: lines of height 16 from 10 on take 10 to
		// 25, then 26 to 41.
		BRect lineFrame(kPadding, top, Bounds().right - kPadding, top + lineHeight - 1);
		background->AddChild(new BStringView(lineFrame, line.name, line.text.String(),
											 B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP));
		top += lineHeight;
	}

	BRect textFrame(kPadding + 1, top + kPadding / 2 + 1,
					Bounds().right - kPadding - B_V_SCROLL_BAR_WIDTH - 1,
					Bounds().bottom - kPadding - 1);
	RecordContentsView* text = new RecordContentsView(textFrame);
	fText = text;
	text->SetText(record.contents.String());
	background->AddChild(text);
	BRect barFrame(textFrame.right + 1, textFrame.top - 1, textFrame.right + B_V_SCROLL_BAR_WIDTH,
				   textFrame.bottom + 1);
	BScrollBar* bar = new BScrollBar(barFrame, "Scroll", text, 0, 0, B_VERTICAL);
	bar->SetResizingMode(B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT);
	background->AddChild(bar);
	text->SetScrollBar(bar);

	AddCommonFilter(new EscapeFilter(B_QUIT_REQUESTED));
	text->MakeFocus(true);
	// Comes last because it starts the window's thread, which from then on handles messages for
	// these views.
	Show();
}

void
RecordWindow::MessageReceived(BMessage* message)
{
	if (message->what != B_COPY) {
		BWindow::MessageReceived(message);
		return;
	}
	PutOnClipboard(RecordText(fRecord));
}

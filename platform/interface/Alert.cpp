// BAlert: the platform's alert window, laid out as the platform lays it out: a darker strip
// on the left with the icon across its edge, the text to the right of it, the buttons in
// the bottom right corner with the default (last) one 6 pixels from the edges.
#include <Alert.h>

#include <AppDefs.h>
#include <Bitmap.h>
#include <Button.h>
#include <Invoker.h>
#include <Message.h>
#include <MessageFilter.h>
#include <Screen.h>
#include <String.h>
#include <View.h>

#include <math.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "AlertIcons.h"

namespace {

// Lays out a modal window with an icon, wrapped text and up to three buttons, and reports which
// button was pressed. _Init() does the whole layout during construction. A press arrives in
// MessageReceived() as a kButtonPressed message carrying the button's index, and _Pressed() passes
// that index to the invoker or to the waiting Go(), then quits the window. Once the window is
// shown, the blocking Go() and the alert's thread meet only in an AlertWait, because the alert can
// be deleted while Go() is still running.
const uint32 kButtonPressed = 'ALTB';

const float kMinWidth = 310;
const float kStripWidth = 30;
const BPoint kIconPosition(18, 6);
const float kIconSize = 32;
// The icon covers x from 18 to 50, so the text starts 5 pixels to its right.
const float kTextLeft = 55;
const float kTextTop = 6;
const float kTextRightMargin = 10;
const float kButtonWidth = 75;
const float kEdgeMargin = 6;
const float kButtonSpacing = 10;
const float kTextToButtons = 10;

} // namespace

namespace BPrivate {

// Held through a shared_ptr by both Go() and the alert, so it lives until the later of the two
// lets go. The flag, the result and the thread id are read and written under the lock.
struct AlertWait
{
	std::mutex lock;
	std::condition_variable changed;
	bool done = false;
	// Stays -1 when the alert is destroyed without a button press.
	int32 result = -1;
	thread_id ender = -1; // the alert's thread, which deletes it
};

} // namespace BPrivate

// The alert's background: the panel colour, the strip and the icon.
class TAlertView : public BView
{
public:
	TAlertView(BRect frame, BBitmap* icon)
		: BView(frame, "TAlertView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fIcon(icon)
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	~TAlertView() { delete fIcon; }

	void Draw(BRect updateRect) override
	{
		BRect strip = Bounds();
		// The right edge is inclusive: columns 0 to 29 make the 30 pixels of the strip.
		strip.right = kStripWidth - 1;
		SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT));
		FillRect(strip);
		if (fIcon != NULL) {
			// The icon is transparent around its shape, so it has to be blended over both the
			// strip and the panel.
			SetDrawingMode(B_OP_ALPHA);
			DrawBitmap(fIcon, kIconPosition);
			SetDrawingMode(B_OP_COPY);
		}
	}

private:
	BBitmap* fIcon;
};

// The alert's text, wrapped at word boundaries to the view's width.
class TAlertTextView : public BView
{
public:
	TAlertTextView(BRect frame, const char* text)
		: BView(frame, "_tv_", B_FOLLOW_ALL_SIDES, B_WILL_DRAW), fText(text != NULL ? text : "")
	{
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	}

	// The lines of the text at a width, in the plain font.
	static std::vector<std::string> Wrap(const std::string& text, float width)
	{
		std::vector<std::string> lines;
		size_t start = 0;
		// The comparison includes the end, so empty text gives one empty line and a trailing
		// newline gives an empty last line.
		while (start <= text.size()) {
			size_t end = text.find('\n', start);
			std::string paragraph =
				text.substr(start, end == std::string::npos ? end : end - start);
			std::string line;
			size_t position = 0;
			while (position < paragraph.size()) {
				size_t space = paragraph.find(' ', position);
				std::string word = paragraph.substr(
					position, space == std::string::npos ? space : space - position);
				std::string candidate = line.empty() ? word : line + " " + word;
				// A word wider than the view is never split: on an empty line it is accepted
				// whatever its width.
				if (!line.empty() && be_plain_font->StringWidth(candidate.c_str()) > width) {
					lines.push_back(line);
					line = word;
				} else
					line = candidate;
				position = space == std::string::npos ? paragraph.size() : space + 1;
			}
			lines.push_back(line);
			if (end == std::string::npos)
				break;
			start = end + 1;
		}
		return lines;
	}

	// Rounded up to whole pixels. _Init() reserves the text's height with it and Draw() advances
	// by it, so the two must keep using the same value.
	static float LineHeight()
	{
		font_height height;
		be_plain_font->GetHeight(&height);
		return ceilf(height.ascent + height.descent + height.leading);
	}

	void Draw(BRect updateRect) override
	{
		font_height height;
		GetFontHeight(&height);
		float baseline = ceilf(height.ascent);
		SetHighColor(0, 0, 0);
		// The view was made as wide as the width _Init() wrapped at, so the same line breaks come
		// out here.
		for (const std::string& line : Wrap(fText, Bounds().Width())) {
			DrawString(line.c_str(), BPoint(0, baseline));
			baseline += LineHeight();
		}
	}

	const char* InspectText() const override { return fText.c_str(); }

private:
	std::string fText;
};

// Clicks the button whose shortcut the key is.
class BAlertShortcutFilter : public BMessageFilter
{
public:
	BAlertShortcutFilter(BAlert* alert) : BMessageFilter(B_KEY_DOWN), fAlert(alert) {}

	filter_result Filter(BMessage* message, BHandler** target) override
	{
		int8 byte;
		if (message->FindInt8("byte", &byte) != B_OK)
			return B_DISPATCH_MESSAGE;
		for (int32 i = 0; i < fAlert->fButtonCount; i++) {
			// Zero marks a button without a shortcut. The cast matters where char is unsigned: a
			// byte above 127 is negative as int8 and would not match otherwise. With duplicate
			// shortcuts the lowest index wins.
			if (fAlert->fShortcuts[i] != 0 && fAlert->fShortcuts[i] == char(byte)) {
				fAlert->fButtons[i]->Invoke();
				return B_SKIP_MESSAGE;
			}
		}
		return B_DISPATCH_MESSAGE;
	}

private:
	BAlert* fAlert;
};

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
			   const char* button2, button_width width, alert_type type)
	: BWindow(BRect(0, 0, kMinWidth, 75), title, B_MODAL_WINDOW,
			  B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE |
				  B_ASYNCHRONOUS_CONTROLS)
{
	_Init(text, button0, button1, button2, width, B_EVEN_SPACING, type);
}

BAlert::BAlert(const char* title, const char* text, const char* button0, const char* button1,
			   const char* button2, button_width width, button_spacing spacing, alert_type type)
	: BWindow(BRect(0, 0, kMinWidth, 75), title, B_MODAL_WINDOW,
			  B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE |
				  B_ASYNCHRONOUS_CONTROLS)
{
	_Init(text, button0, button1, button2, width, spacing, type);
}

BAlert::~BAlert()
{
	// The alert owns the invoker given to Go().
	delete fInvoker;
	if (fWait) {
		std::lock_guard<std::mutex> lock(fWait->lock);
		// After a press the result and thread are already recorded. Otherwise the window is going
		// away unanswered, and a blocked Go() still has to be woken.
		if (!fWait->done)
			fWait->ender = Thread();
		fWait->done = true;
		fWait->changed.notify_all();
	}
}

void
BAlert::_Init(const char* text, const char* button0, const char* button1, const char* button2,
			  button_width width, button_spacing spacing, alert_type type)
{
	fInvoker = NULL;
	fButtonCount = 0;
	for (int32 i = 0; i < 3; i++) {
		fButtons[i] = NULL;
		fShortcuts[i] = 0;
	}

	const char* labels[3] = {button0, button1, button2};
	float buttonHeight = 0;
	float widest = 0;
	// The first NULL label ends the list, so a label after a gap is ignored.
	for (int32 i = 0; i < 3 && labels[i] != NULL; i++) {
		BMessage* message = new BMessage(kButtonPressed);
		message->AddInt32("which", i);
		BString name;
		name << "_b" << i << "_";
		fButtons[i] = new BButton(BRect(0, 0, kButtonWidth, 20), name.String(), labels[i], message,
								  B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		float preferredWidth, preferredHeight;
		fButtons[i]->GetPreferredSize(&preferredWidth, &preferredHeight);
		buttonHeight = std::max(buttonHeight, preferredHeight);
		widest = std::max(widest, preferredWidth);
		fButtonCount++;
	}

	// The buttons' widths, right to left from the default one.
	float widths[3];
	float total = 0;
	for (int32 i = 0; i < fButtonCount; i++) {
		float preferredWidth;
		fButtons[i]->GetPreferredSize(&preferredWidth, NULL);
		switch (width) {
		case B_WIDTH_FROM_WIDEST:
			widths[i] = widest;
			break;
		case B_WIDTH_FROM_LABEL:
			widths[i] = preferredWidth;
			break;
		default:
			widths[i] = std::max(kButtonWidth, preferredWidth);
			break;
		}
		total += widths[i] + (i > 0 ? kButtonSpacing : 0);
	}

	// Three buttons of 75 need 55 + (3 * 75 + 2 * 10) + 6 = 306, which still fits the minimum of
	// 310; wider ones stretch the window and give the text more room.
	float windowWidth = std::max(kMinWidth, kTextLeft + total + kEdgeMargin);
	float textWidth = windowWidth - kTextLeft - kTextRightMargin;
	std::vector<std::string> lines = TAlertTextView::Wrap(text != NULL ? text : "", textWidth);
	float textHeight = lines.size() * TAlertTextView::LineHeight();
	// Short text does not pull the buttons up beside the icon, whose bottom edge is at 6 + 32 =
	// 38.
	float contentBottom = std::max(kTextTop + textHeight, kIconPosition.y + kIconSize);
	float windowHeight = ceilf(contentBottom + kTextToButtons + buttonHeight + kEdgeMargin);
	ResizeTo(windowWidth, windowHeight);
	BPoint position = AlertPosition(windowWidth, windowHeight);
	MoveTo(position);

	// Takes its size from Bounds(), so the window must have its final size by now.
	TAlertView* background = new TAlertView(Bounds(), BPrivate::MakeAlertIcon(type));
	AddChild(background);
	background->AddChild(new TAlertTextView(
		BRect(kTextLeft, kTextTop, kTextLeft + textWidth, kTextTop + textHeight - 1), text));

	float right = windowWidth - kEdgeMargin;
	float bottom = windowHeight - kEdgeMargin;
	// Placed from the right edge inwards. In a 310 wide window two buttons of 75 start at 304 - 75
	// = 229 and 229 - 10 - 75 = 144; offset spacing moves the first one to 55, under the text.
	for (int32 i = fButtonCount - 1; i >= 0; i--) {
		float left = right - widths[i];
		if (spacing == B_OFFSET_SPACING && i == 0 && fButtonCount > 1)
			left = kTextLeft;
		fButtons[i]->MoveTo(left, bottom - buttonHeight);
		fButtons[i]->ResizeTo(widths[i], buttonHeight);
		background->AddChild(fButtons[i]);
		right = left - kButtonSpacing;
	}
	if (fButtonCount > 0)
		fButtons[fButtonCount - 1]->MakeDefault(true);

	AddCommonFilter(new BAlertShortcutFilter(this));
}

void
BAlert::SetShortcut(int32 index, char key)
{
	if (index >= 0 && index < fButtonCount)
		fShortcuts[index] = key;
}

char
BAlert::Shortcut(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fShortcuts[index] : 0;
}

// Shows the alert and blocks until it is gone, returning the pressed button's index or -1. The
// alert must not be used after this returns.
int32
BAlert::Go()
{
	std::shared_ptr<BPrivate::AlertWait> wait = std::make_shared<BPrivate::AlertWait>();
	// Must be set before Show(): from then on a press can run _Pressed() in the alert's thread,
	// which reports only through fWait.
	fWait = wait;
	Show();
	// From here on the alert may delete itself at any moment: only `wait` is touched.

	// A window that waits for an alert goes on drawing.
	BWindow* caller = dynamic_cast<BWindow*>(BLooper::LooperForThread(find_thread(NULL)));
	std::unique_lock<std::mutex> lock(wait->lock);
	while (!wait->done) {
		if (caller == NULL) {
			wait->changed.wait(lock);
			continue;
		}
		// A calling window wakes at least every 50 milliseconds to repaint itself, since its own
		// message loop is stuck in this call.
		wait->changed.wait_for(lock, std::chrono::milliseconds(50));
		if (!wait->done) {
			// Drawing happens without the lock, so a press is not held up in _Pressed() meanwhile.
			lock.unlock();
			caller->UpdateIfNeeded();
			lock.lock();
		}
	}
	// Returns when the alert is gone, window and all.
	thread_id ender = wait->ender;
	int32 result = wait->result;
	// The lock has to be free before waiting for the thread, because the alert's destructor takes
	// it too. The caller's own thread is excluded below, as waiting for itself would never end.
	lock.unlock();
	if (ender >= 0 && ender != find_thread(NULL))
		wait_for_thread(ender, NULL);
	return result;
}

// Returns at once; the answer comes later through the invoker, which the alert takes over and
// deletes. fWait stays empty on this path.
status_t
BAlert::Go(BInvoker* invoker)
{
	fInvoker = invoker;
	Show();
	return B_OK;
}

BButton*
BAlert::ButtonAt(int32 index) const
{
	return index >= 0 && index < fButtonCount ? fButtons[index] : NULL;
}

void
BAlert::MessageReceived(BMessage* message)
{
	if (message->what == kButtonPressed) {
		int32 which;
		if (message->FindInt32("which", &which) == B_OK)
			_Pressed(which);
		return;
	}
	BWindow::MessageReceived(message);
}

void
BAlert::_Pressed(int32 index)
{
	if (fInvoker != NULL) {
		if (BMessage* out = fInvoker->Message()) {
			// Replaces any index left from earlier, so the message carries a single "which".
			out->RemoveName("which");
			out->AddInt32("which", index);
		}
		fInvoker->Invoke();
	}
	if (fWait) {
		// The guard's scope ends before Quit(), whose deletion of the window locks this
		// non-recursive mutex again.
		std::lock_guard<std::mutex> lock(fWait->lock);
		fWait->result = index;
		fWait->ender = Thread();
		fWait->done = true;
		fWait->changed.notify_all();
	}
	Quit();
}

// Centres the alert horizontally and leaves a quarter of the free height above it: with 600 pixels
// to spare it sits 150 below the screen's top.
BPoint
BAlert::AlertPosition(float width, float height)
{
	BRect screen = BScreen().Frame();
	return BPoint(floorf(screen.left + (screen.Width() - width) / 2),
				  floorf(screen.top + (screen.Height() - height) / 4));
}

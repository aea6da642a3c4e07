#include "InfoView.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <Screen.h>
#include <Window.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <atomic>

#include "InputFilter.h"

static const bigtime_t kEntryLifetime = 5000000;
static const char* const kEllipsis = "\xe2\x80\xa6";

static int64
NextSerial()
{
	static std::atomic<int64> sLast{0};
	return ++sLast;
}

InfoView::InfoView(info_type type, const char* text)
	: BView(BRect(0, 0, 1, 1), "InfoView", B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW), fRunner(NULL),
	  fFilter(NULL), fSerial(NextSerial()), fKind(type), fLifetime(kEntryLifetime)
{
	SetText(text);
	float width, height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);

	switch (type) {
	case INFO_STATUS:
		SetViewColor(218, 218, 218, 255);
		break;
	case INFO_MESSAGE:
		SetViewColor(255, 255, 255, 255);
		break;
	case INFO_ERROR:
		SetViewColor(255, 0, 0, 255);
		break;
	}
}

InfoView::~InfoView()
{
	delete fRunner;
	// The handler would delete its filters itself; taken back so it is released once, here.
	if (fFilter != NULL) {
		RemoveFilter(fFilter);
		delete fFilter;
	}
}

BMessage
InfoView::_RemovalRequest() const
{
	BMessage request(kRemoveViewRequest);
	request.AddPointer(kRemoveViewField, this);
	request.AddInt64(kRemoveSerialField, fSerial);
	return request;
}

void
InfoView::MessageReceived(BMessage* message)
{
	if (message->what == kRemoveViewRequest) {
		BMessage request = _RemovalRequest();
		if ((message->GetInt32("buttons", 0) & B_SECONDARY_MOUSE_BUTTON) != 0)
			request.AddBool(kRemoveOpenLogField, true);
		BMessenger(Window()).SendMessage(&request, (BHandler*)NULL, B_INFINITE_TIMEOUT);
		return;
	}
	BView::MessageReceived(message);
}

void
InfoView::AttachedToWindow()
{
	BMessage request = _RemovalRequest();
	fRunner = new BMessageRunner(BMessenger(Window()), &request, fLifetime, 1);
	fFilter = new InputFilter(this);
	AddFilter(fFilter);
}

float
InfoView::_LineHeight() const
{
	font_height height;
	GetFontHeight(&height);
	return height.ascent + height.descent + height.leading;
}

void
InfoView::Draw(BRect updateRect)
{
	font_height height;
	GetFontHeight(&height);
	float lineHeight = _LineHeight();
	SetDrawingMode(B_OP_ALPHA);
	for (size_t i = 0; i < fLines.size(); i++) {
		float baseline = (i + 1) * lineHeight + 1 - height.leading - height.descent;
		DrawString(fLines[i].String(), BPoint(1, baseline));
	}
}

void
InfoView::GetPreferredSize(float* width, float* height)
{
	*height = fLines.size() * _LineHeight() + 2;
	*width = fTextWidth > 0 ? fTextWidth + 2 : 0;
}

// Half the screen each way at most, so that no text makes a window larger than the screen:
// a longer line is cut with an ellipsis as the platform truncates, and when more lines follow
// than fit, the last one shown ends with the ellipsis.
void
InfoView::SetText(const char* text)
{
	fLines.clear();
	fTextWidth = 0;
	BRect screen = BScreen().Frame();
	float widest = std::max(0.0f, floorf(screen.Width() / 2) - 2);
	size_t mostLines = std::max(1.0f, floorf((screen.Height() / 2 - 2) / _LineHeight()));
	BFont font;
	GetFont(&font);
	const char* rest = text;
	while (*rest != '\0') {
		const char* lineFeed = strchr(rest, '\n');
		size_t length = lineFeed != NULL ? size_t(lineFeed - rest) : strlen(rest);
		BString line(rest, length);
		rest += length + (lineFeed != NULL ? 1 : 0);
		if (fLines.size() + 1 == mostLines && *rest != '\0')
			line << kEllipsis;
		// Measured once: a line that fits is kept as it is, and its width is the entry's.
		float width = font.StringWidth(line.String());
		if (width > widest) {
			font.TruncateString(&line, B_TRUNCATE_END, widest);
			width = font.StringWidth(line.String());
		}
		fTextWidth = std::max(fTextWidth, width);
		fLines.push_back(line);
		if (fLines.size() == mostLines)
			break;
	}
}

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
#include <utility>

#include "InputFilter.h"

static const bigtime_t kEntryLifetime = 5000000;
static const char* const kEllipsis = "\xe2\x80\xa6";

static int64
NextSerial()
{
	static std::atomic<int64> sLast{0};
	return ++sLast;
}

static float
LineHeight(const font_height& height)
{
	return height.ascent + height.descent + height.leading;
}

// An entry's size with its text: the text's lines and a pixel all round.
static BRect
TextFrame(size_t lines, float lineHeight, float textWidth)
{
	return BRect(0, 0, textWidth > 0 ? textWidth + 2 : 0, lines * lineHeight + 2);
}

// A new view's font is the plain font: the text is fitted to it before the view is made.
InfoView::InfoView(info_type type, const char* text) : InfoView(type, _Fit(text, *be_plain_font)) {}

// Made at the size of its text: resized before it is in a window, it would only mark for
// drawing the pixels of no window.
InfoView::InfoView(info_type type, FittedText text)
	: BView(TextFrame(text.lines.size(), text.lineHeight, text.width), "InfoView",
			B_FOLLOW_LEFT_RIGHT, B_WILL_DRAW),
	  fRunner(NULL), fFilter(NULL), fLines(std::move(text.lines)), fTextWidth(text.width),
	  fSerial(NextSerial()), fKind(type), fLifetime(kEntryLifetime)
{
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
	return LineHeight(height);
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
	BRect frame = TextFrame(fLines.size(), _LineHeight(), fTextWidth);
	*width = frame.Width();
	*height = frame.Height();
}

// Half the screen each way at most, so that no text makes a window larger than the screen:
// a longer line is cut with an ellipsis as the platform truncates, and when more lines follow
// than fit, the last one shown ends with the ellipsis.
void
InfoView::SetText(const char* text)
{
	BFont font;
	GetFont(&font);
	FittedText fitted = _Fit(text, font);
	fLines = std::move(fitted.lines);
	fTextWidth = fitted.width;
}

InfoView::FittedText
InfoView::_Fit(const char* text, const BFont& font)
{
	font_height height;
	font.GetHeight(&height);
	FittedText fitted{{}, 0, LineHeight(height)};
	BRect screen = BScreen().Frame();
	float widest = std::max(0.0f, floorf(screen.Width() / 2) - 2);
	size_t mostLines = std::max(1.0f, floorf((screen.Height() / 2 - 2) / fitted.lineHeight));
	const char* rest = text;
	while (*rest != '\0') {
		const char* lineFeed = strchr(rest, '\n');
		size_t length = lineFeed != NULL ? size_t(lineFeed - rest) : strlen(rest);
		BString line(rest, length);
		rest += length + (lineFeed != NULL ? 1 : 0);
		if (fitted.lines.size() + 1 == mostLines && *rest != '\0')
			line << kEllipsis;
		// Measured once: a line that fits is kept as it is, and its width is the entry's.
		float width = font.StringWidth(line.String());
		if (width > widest) {
			font.TruncateString(&line, B_TRUNCATE_END, widest);
			width = font.StringWidth(line.String());
		}
		fitted.width = std::max(fitted.width, width);
		fitted.lines.push_back(std::move(line));
		if (fitted.lines.size() == mostLines)
			break;
	}
	return fitted;
}

#include "BorderView.h"

#include <Font.h>

#include <math.h>

#include <algorithm>

static const rgb_color kFrameColor = {128, 128, 255, 255};
static const rgb_color kOutlineColor = {0, 0, 0, 255};
static const rgb_color kTitleColor = {255, 255, 255, 255};
static const float kTitleSize = 18;

static BFont
TitleFont()
{
	BFont font(be_bold_font);
	font.SetSize(kTitleSize);
	return font;
}

BorderView::BorderView(BRect frame, const char* title)
	: BView(frame, "borderView", B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_FRAME_EVENTS), fTitle(title)
{
	// Draw paints every pixel it is asked to, so nothing needs erasing first.
	SetViewColor(B_TRANSPARENT_COLOR);
}

BorderView::~BorderView() {}

void
BorderView::Draw(BRect updateRect)
{
	SetDrawingMode(B_OP_COPY);
	SetHighColor(kFrameColor);
	FillRect(updateRect);

	// The entries lie from (5, 25) to (right - 5, bottom - 5); the outline runs just outside.
	SetHighColor(kOutlineColor);
	BRect entries = Bounds();
	entries.InsetBy(5, 5);
	entries.top += 20;
	if (!fFooter.IsEmpty())
		entries.bottom -= WaitingLineHeight();
	entries.InsetBy(-1, -1);
	StrokeRect(entries);

	SetHighColor(kTitleColor);
	SetLowColor(kFrameColor);
	SetDrawingMode(B_OP_ALPHA);
	BFont font = TitleFont();
	SetFont(&font);
	DrawString(fTitle.String(), BPoint(5, 20));

	if (!fFooter.IsEmpty()) {
		SetFont(be_plain_font);
		font_height height;
		GetFontHeight(&height);
		DrawString(fFooter.String(), BPoint(5, Bounds().bottom - 3 - height.descent));
	}
}

void
BorderView::FrameResized(float width, float height)
{
	// The outline moves with the size, so the whole frame is painted again, unless that was
	// asked for with the resize itself.
	bool marked = fMarkedBounds == BRect(0, 0, width, height);
	fMarkedBounds = BRect();
	if (!marked)
		Invalidate();
}

void
BorderView::SizeChanged()
{
	Invalidate();
	fMarkedBounds = Bounds();
}

void
BorderView::GetPreferredSize(float* width, float* height)
{
	*width = 10;
	*height = 30;
}

void
BorderView::SetWaiting(int32 waiting, int64 dropped)
{
	BString footer;
	if (waiting > 0)
		footer << waiting << " more";
	if (waiting > 0 && dropped > 0)
		footer << ", " << dropped << " dropped";
	if (footer == fFooter)
		return;
	// Only the count changes: the line is drawn again, not the entries above it. A line that
	// comes or goes moves the outline, and the window's size changes with it anyway.
	bool countOnly = !footer.IsEmpty() && !fFooter.IsEmpty();
	fFooter = footer;
	if (countOnly) {
		BRect line = Bounds();
		line.top = line.bottom - 4 - WaitingLineHeight();
		Invalidate(line);
	} else
		Invalidate();
}

float
BorderView::WaitingLineHeight() const
{
	font_height height;
	be_plain_font->GetHeight(&height);
	return ceilf(height.ascent + height.descent) + 2;
}

float
BorderView::TextWidth() const
{
	return ceilf(std::max(TitleFont().StringWidth(fTitle.String()),
						  be_plain_font->StringWidth(fFooter.String())));
}

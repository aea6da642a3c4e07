// BStringView: one line of text in the view's font, with its baseline at the font's ascent.
#include <StringView.h>

#include <math.h>

// Draws its text at an x chosen by the alignment and measured anew at each Draw, so a resize needs
// no stored layout. Changes of text or alignment just invalidate the view. The background colours
// are copied from the parent once, on attaching.
BStringView::BStringView(BRect frame, const char* name, const char* text, uint32 resizingMode,
						 uint32 flags)
	: BView(frame, name, resizingMode, flags), fText(text), fAlignment(B_ALIGN_LEFT)
{
}

BStringView::~BStringView() {}

void
BStringView::SetText(const char* text)
{
	if (fText == text)
		return;
	fText = text;
	Invalidate();
}

void
BStringView::SetAlignment(alignment flag)
{
	fAlignment = flag;
	Invalidate();
}

void
BStringView::AttachedToWindow()
{
	// Takes the colours of what it sits on.
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BView::AttachedToWindow();
}

void
BStringView::Draw(BRect updateRect)
{
	if (fText.Length() == 0)
		return;
	font_height height;
	GetFontHeight(&height);
	BRect bounds = Bounds();
	float width = StringWidth(fText.String());
	float x = bounds.left;
	if (fAlignment == B_ALIGN_RIGHT)
		x = bounds.right - width;
	else if (fAlignment == B_ALIGN_CENTER)
		x = floorf(bounds.left + (bounds.Width() - width) / 2);
	DrawString(fText.String(), BPoint(x, bounds.top + ceilf(height.ascent)));
}

void
BStringView::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	// Rounded up so that a fractional width still fits the text.
	if (width != NULL)
		*width = ceilf(StringWidth(fText.String()));
	if (height != NULL)
		*height = ceilf(fontHeight.ascent + fontHeight.descent + fontHeight.leading);
}

const char*
BStringView::InspectText() const
{
	return Text();
}

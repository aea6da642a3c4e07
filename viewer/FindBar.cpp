/*
 * Lays out a search field and a count in a strip as tall as the plain font needs, and passes focus
 * on to the field.
 */
#include "FindBar.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <StringView.h>
#include <TextControl.h>
#include <TextView.h>

#include <math.h>

namespace {

const float kPadding = 10;
const float kCountWidth = 130;

} // namespace

float
FindBar::Height()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	// Rounded up before the margin is added: a font of 14.3 in all gives 15 + 10 = 25.
	return ceilf(height.ascent + height.descent + height.leading) + 10;
}

FindBar::FindBar(BRect frame)
	: BView(BRect(frame.left, frame.bottom - Height() + 1, frame.right, frame.bottom), "FindBar",
			B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM, B_WILL_DRAW)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	BRect bounds = Bounds();
	// With bounds.right at 399 the field ends at 259 and the count runs from 269 to 389; on
	// resizing, the field stretches and the count keeps its width.
	BRect field(kPadding, 0, bounds.right - kPadding - kCountWidth, bounds.bottom - kPadding / 2);
	fField = new BTextControl(field, "Find", "Find:", "", NULL, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP);
	fField->SetModificationMessage(new BMessage(kFindChanged));
	AddChild(fField);
	BRect count(field.right + kPadding, 2, bounds.right - kPadding, field.bottom);
	fCount = new BStringView(count, "Count", "", B_FOLLOW_RIGHT | B_FOLLOW_TOP);
	fCount->SetAlignment(B_ALIGN_RIGHT);
	AddChild(fCount);
}

const char*
FindBar::Text() const
{
	return fField->Text();
}

void
FindBar::SetCount(int32 shown, int32 total)
{
	BString text;
	text << shown << " of " << total;
	fCount->SetText(text.String());
}

void
FindBar::MakeFocus(bool focus)
{
	fField->MakeFocus(focus);
	// With the old text selected, typing replaces it.
	if (focus)
		fField->TextView()->SelectAll();
}

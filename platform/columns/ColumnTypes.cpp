// The kit's column types: each compares, describes and draws its own kind of field.
#include <ColumnTypes.h>

#include <Bitmap.h>
#include <View.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "columns/ColumnLook.h"
#include "columns/FieldTexts.h"

using namespace BPrivate;

namespace {

// From the longest to the shortest; a date shows the first that fits.
const char* const kDateFormats[] = {
	"%A, %B %d %Y, %I:%M:%S %p", "%a, %b %d %Y, %I:%M:%S %p", "%a, %b %d %Y, %I:%M %p",
	"%b %d %Y, %I:%M %p",		 "%m/%d/%y, %I:%M %p",		  "%m/%d/%y",
};
const int32 kDateFormatCount = sizeof(kDateFormats) / sizeof(kDateFormats[0]);

float
TextRoom(const BColumn* column)
{
	return column->Width() - kColumnTextRoom;
}

// Case-insensitive by bytes: ASCII letters fold, as in the C locale.
int
CompareFolded(const char* a, const char* b)
{
	// Read as unsigned, so UTF-8 bytes from 0x80 up sort after ASCII whether or not plain char is
	// signed.
	const uint8* first = (const uint8*)a;
	const uint8* second = (const uint8*)b;
	while (true) {
		uint8 c1 = *first++, c2 = *second++;
		if (c1 >= 'A' && c1 <= 'Z')
			c1 += 'a' - 'A';
		if (c2 >= 'A' && c2 <= 'Z')
			c2 += 'a' - 'A';
		// A text that ends first meets its NUL against a letter and sorts before: "Ab" and "abc"
		// agree on a and b, then 0 - 'c' gives -99. Two NULs together end the loop with 0.
		if (c1 != c2 || c1 == 0)
			return int(c1) - int(c2);
	}
}

} // namespace

// #pragma mark - BTitledColumn

BTitledColumn::BTitledColumn(const char* title, float width, float minWidth, float maxWidth,
							 alignment align)
	: BColumn(width, minWidth, maxWidth, align), fTitle(title)
{
}

// The title is cut in a copy, so fTitle stays whole and a wider column shows more of it at the
// next draw.
void
BTitledColumn::DrawTitle(BRect rect, BView* parent)
{
	BString title = fTitle;
	BFont font;
	parent->GetFont(&font);
	font.TruncateString(&title, B_TRUNCATE_END, rect.Width() - kColumnTextRoom);
	DrawString(title.String(), parent, rect);
}

void
BTitledColumn::DrawField(BField* field, BRect rect, BView* parent)
{
	BFont font;
	parent->GetFont(&font);
	BString text;
	if (GetFieldText(field, font, &text))
		DrawString(text.String(), parent, rect);
}

void
BTitledColumn::GetColumnName(BString* into) const
{
	if (into != NULL)
		into->SetTo(fTitle);
}

void
BTitledColumn::DrawString(const char* string, BView* parent, BRect rect)
{
	font_height height;
	parent->GetFontHeight(&height);
	float width = parent->StringWidth(string);
	float x = rect.left + kColumnTextInset;
	if (Alignment() == B_ALIGN_RIGHT)
		x = rect.right - kColumnTextInset - width;
	else if (Alignment() == B_ALIGN_CENTER)
		x = rect.left + floorf((rect.Width() - width) / 2);
	// A BRect's Height() is bottom minus top, one less than its pixels, hence the + 1. With top
	// 100, Height() 17, ascent 12 and descent 3, the baseline is 100 + floor(27 / 2) = 113.
	float baseline = rect.top + floorf((rect.Height() + 1 + height.ascent - height.descent) / 2);
	parent->DrawString(string, BPoint(x, baseline));
}

void
BTitledColumn::SetTitle(const char* title)
{
	fTitle = title;
}

void
BTitledColumn::Title(BString* forTitle) const
{
	if (forTitle != NULL)
		forTitle->SetTo(fTitle);
}

// #pragma mark - BStringField

BStringField::BStringField(const char* string) : fText(HoldFieldText(string)) {}

BStringField::~BStringField()
{
	ReleaseFieldText(fText);
}

void
BStringField::SetString(const char* string)
{
	// The new text is held before the old one is released, because string may point into the old
	// text, as in SetString(String()); released first, it could be freed before it is copied.
	FieldText old = fText;
	fText = HoldFieldText(string);
	ReleaseFieldText(old);
}

// The pointer is good while this field keeps its hold: SetString or the destructor may free the
// text. A field without a text gives "", not NULL.
const char*
BStringField::String() const
{
	return FieldTextString(fText);
}

// #pragma mark - BStringColumn

BStringColumn::BStringColumn(const char* title, float width, float minWidth, float maxWidth,
							 uint32 truncate, alignment align)
	: BTitledColumn(title, width, minWidth, maxWidth, align), fTruncate(truncate)
{
}

// The casts are unchecked: both fields must be BStringFields, which AcceptsField can tell
// beforehand.
int
BStringColumn::CompareFields(BField* field1, BField* field2)
{
	return CompareFolded(static_cast<BStringField*>(field1)->String(),
						 static_cast<BStringField*>(field2)->String());
}

float
BStringColumn::GetPreferredWidth(BField* field, BView* parent) const
{
	BStringField* string = dynamic_cast<BStringField*>(field);
	if (string == NULL)
		return MinWidth();
	return parent->StringWidth(string->String()) + kColumnTextRoom;
}

bool
BStringColumn::AcceptsField(const BField* field) const
{
	return dynamic_cast<const BStringField*>(field) != NULL;
}

bool
BStringColumn::GetFieldText(BField* field, const BFont& font, BString* text) const
{
	BStringField* string = dynamic_cast<BStringField*>(field);
	if (string == NULL)
		return false;
	text->SetTo(string->String());
	float room = TextRoom(this);
	if (font.StringWidth(text->String()) > room)
		font.TruncateString(text, fTruncate, room);
	return true;
}

// #pragma mark - BDateField, BDateColumn

BDateField::BDateField(time_t* time) : fTime(time != NULL ? *time : 0) {}

BDateColumn::BDateColumn(const char* title, float width, float minWidth, float maxWidth,
						 alignment align)
	: BTitledColumn(title, width, minWidth, maxWidth, align)
{
}

int
BDateColumn::CompareFields(BField* field1, BField* field2)
{
	time_t first = static_cast<BDateField*>(field1)->UnixTime();
	time_t second = static_cast<BDateField*>(field2)->UnixTime();
	// A difference of two time_t values could overflow or lose its high bits as an int; two
	// comparisons give -1, 0 or 1: 200 against 100 is 1 - 0 = 1.
	return (first > second) - (first < second);
}

bool
BDateColumn::AcceptsField(const BField* field) const
{
	return dynamic_cast<const BDateField*>(field) != NULL;
}

bool
BDateColumn::GetFieldText(BField* field, const BFont& font, BString* text) const
{
	BDateField* date = dynamic_cast<BDateField*>(field);
	if (date == NULL)
		return false;
	time_t time = date->UnixTime();
	struct tm local;
	if (localtime_r(&time, &local) == NULL)
		return false;
	float room = Width() - kColumnDateRoom;
	char buffer[128];
	for (int32 i = 0; i < kDateFormatCount; i++) {
		// strftime returns 0 when the text does not fit the buffer and leaves its contents
		// unspecified, so an empty string is measured instead.
		if (strftime(buffer, sizeof(buffer), kDateFormats[i], &local) == 0)
			buffer[0] = '\0';
		if (font.StringWidth(buffer) <= room) {
			text->SetTo(buffer);
			return true;
		}
	}
	// No format fitted: buffer still holds the last and shortest one, which is cut.
	text->SetTo(buffer);
	font.TruncateString(text, B_TRUNCATE_END, room);
	return true;
}

// #pragma mark - BBitmapField, BBitmapColumn

BBitmapField::BBitmapField(BBitmap* bitmap) : fBitmap(bitmap) {}

BBitmapColumn::BBitmapColumn(const char* title, float width, float minWidth, float maxWidth,
							 alignment align)
	: BTitledColumn(title, width, minWidth, maxWidth, align)
{
}

// Replaces the text drawing of BTitledColumn, so the size that GetFieldText describes does not
// appear in the cell.
void
BBitmapColumn::DrawField(BField* field, BRect rect, BView* parent)
{
	BBitmapField* bitmapField = dynamic_cast<BBitmapField*>(field);
	const BBitmap* bitmap = bitmapField != NULL ? bitmapField->Bitmap() : NULL;
	if (bitmap == NULL || bitmap->InitCheck() != B_OK)
		return;
	BRect bounds = bitmap->Bounds();
	float width = bounds.IntegerWidth() + 1;
	float height = bounds.IntegerHeight() + 1;
	float x = rect.left + kColumnTextInset;
	// rect.right is itself a pixel of the cell, hence the + 1: with right 99 and width 16, x is 84
	// less the inset, and the bitmap's last pixel is 99 less the inset.
	if (Alignment() == B_ALIGN_RIGHT)
		x = rect.right - kColumnTextInset - width + 1;
	else if (Alignment() == B_ALIGN_CENTER)
		x = rect.left + floorf((rect.Width() + 1 - width) / 2);
	float y = rect.top + floorf((rect.Height() + 1 - height) / 2);
	// The saved state brings back the drawing mode, so the text of the next cells is not drawn
	// with these alpha settings.
	parent->PushState();
	parent->SetDrawingMode(B_OP_ALPHA);
	parent->SetBlendingMode(B_PIXEL_ALPHA, B_ALPHA_OVERLAY);
	parent->DrawBitmap(bitmap, BPoint(x, y));
	parent->PopState();
}

// Bitmaps have no order, so any two rows tie on this column.
int
BBitmapColumn::CompareFields(BField* field1, BField* field2)
{
	return 0;
}

bool
BBitmapColumn::AcceptsField(const BField* field) const
{
	return dynamic_cast<const BBitmapField*>(field) != NULL;
}

bool
BBitmapColumn::GetFieldText(BField* field, const BFont& font, BString* text) const
{
	BBitmapField* bitmapField = dynamic_cast<BBitmapField*>(field);
	const BBitmap* bitmap = bitmapField != NULL ? bitmapField->Bitmap() : NULL;
	if (bitmap == NULL)
		return false;
	BRect bounds = bitmap->Bounds();
	text->SetToFormat("[%dx%d]", int(bounds.IntegerWidth() + 1), int(bounds.IntegerHeight() + 1));
	return true;
}

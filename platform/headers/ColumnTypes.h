// The column list kit's column and field types: strings, dates and bitmaps under a title.
#ifndef _COLUMN_TYPES_H
#define _COLUMN_TYPES_H

#include <ColumnListView.h>
#include <String.h>

#include <time.h>

class BBitmap;

// A column with a title, drawn in the title bar; its cells draw text inset 8 px.
class BTitledColumn : public BColumn
{
public:
	BTitledColumn(const char* title, float width, float minWidth, float maxWidth,
				  alignment align = B_ALIGN_LEFT);

	virtual void DrawTitle(BRect rect, BView* parent);
	// The text GetFieldText gives, by the column's alignment.
	virtual void DrawField(BField* field, BRect rect, BView* parent);
	virtual void GetColumnName(BString* into) const;

	// Draws the text in the rect by the column's alignment, the baseline centred.
	void DrawString(const char* string, BView* parent, BRect rect);
	void SetTitle(const char* title);
	void Title(BString* forTitle) const;

private:
	BString fTitle;
};

// The text is kept in a small block of its own, or shared with other fields of the same
// short text.
class BStringField : public BField
{
public:
	BStringField(const char* string);
	virtual ~BStringField();

	void SetString(const char* string);
	const char* String() const;

private:
	BStringField(const BStringField&) = delete;
	BStringField& operator=(const BStringField&) = delete;

	// A BPrivate::FieldText.
	uintptr_t fText;
};

class BStringColumn : public BTitledColumn
{
public:
	// truncate: B_TRUNCATE_END, B_TRUNCATE_BEGINNING, B_TRUNCATE_MIDDLE or B_TRUNCATE_SMART.
	BStringColumn(const char* title, float width, float minWidth, float maxWidth, uint32 truncate,
				  alignment align = B_ALIGN_LEFT);

	// By the text's bytes, without regard to case.
	virtual int CompareFields(BField* field1, BField* field2);
	virtual float GetPreferredWidth(BField* field, BView* parent) const;
	virtual bool AcceptsField(const BField* field) const;
	virtual bool GetFieldText(BField* field, const BFont& font, BString* text) const;

private:
	uint32 fTruncate;
};

class BDateField : public BField
{
public:
	BDateField(time_t* time);

	void SetTime(time_t time) { fTime = time; }
	time_t UnixTime() const { return fTime; }
	time_t Seconds() const { return fTime; }

private:
	time_t fTime;
};

// Shows the local time in the longest of its formats that fits, else the shortest, cut.
class BDateColumn : public BTitledColumn
{
public:
	BDateColumn(const char* title, float width, float minWidth, float maxWidth,
				alignment align = B_ALIGN_LEFT);

	// By time.
	virtual int CompareFields(BField* field1, BField* field2);
	virtual bool AcceptsField(const BField* field) const;
	virtual bool GetFieldText(BField* field, const BFont& font, BString* text) const;
};

// Refers to a bitmap that someone else owns; NULL draws nothing.
class BBitmapField : public BField
{
public:
	BBitmapField(BBitmap* bitmap);

	const BBitmap* Bitmap() const { return fBitmap; }
	void SetBitmap(BBitmap* bitmap) { fBitmap = bitmap; }

private:
	BBitmap* fBitmap;
};

class BBitmapColumn : public BTitledColumn
{
public:
	BBitmapColumn(const char* title, float width, float minWidth, float maxWidth,
				  alignment align = B_ALIGN_LEFT);

	// The bitmap by the column's alignment, centred vertically.
	virtual void DrawField(BField* field, BRect rect, BView* parent);
	// Bitmaps do not order rows.
	virtual int CompareFields(BField* field1, BField* field2);
	virtual bool AcceptsField(const BField* field) const;
	// "[WxH]" for a bitmap.
	virtual bool GetFieldText(BField* field, const BFont& font, BString* text) const;
};

#endif // _COLUMN_TYPES_H

// BTextView: text that wraps to its text rectangle, scrolls, is selected with the mouse and
// copied to the clipboard, and is typed into when editable. Plain text in one font.
#ifndef _TEXT_VIEW_H
#define _TEXT_VIEW_H

#include <String.h>
#include <View.h>

#include <vector>

class BClipboard;

class BTextView : public BView
{
public:
	// textRect is in the view's coordinates; wrapping follows its width.
	BTextView(BRect frame, const char* name, BRect textRect,
			  uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
			  uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BTextView();

	void SetText(const char* text);
	const char* Text() const { return fText.String(); }
	int32 TextLength() const { return fText.Length(); }
	// At the selection, replacing it; the caret follows the text.
	void Insert(const char* text);
	// The selection.
	void Delete();

	// Byte offsets, kept on character boundaries.
	void Select(int32 start, int32 finish);
	void SelectAll();
	void GetSelection(int32* start, int32* finish) const;

	void MakeEditable(bool editable = true);
	bool IsEditable() const { return fEditable; }
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const { return fSelectable; }
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const { return fWrap; }
	void SetTextRect(BRect rect);
	BRect TextRect() const { return fTextRect; }

	int32 CountLines() const { return int32(fLineStarts.size()); }
	// The text of a line as wrapped, without its line end.
	BString LineText(int32 line) const;
	float LineHeight() const;
	// The height of the lines from startLine to endLine, both included.
	float TextHeight(int32 startLine, int32 endLine) const;

	// The selection, when there is one, as "text/plain".
	void Copy(BClipboard* clipboard);
	void Cut(BClipboard* clipboard);
	void Paste(BClipboard* clipboard);

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MouseUp(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MessageReceived(BMessage* message);
	virtual void FrameResized(float width, float height);
	virtual void MakeFocus(bool focus = true);
	virtual const char* InspectText() const;

protected:
	// Every change of the text goes through these two.
	virtual void InsertText(const char* text, int32 length, int32 offset);
	virtual void DeleteText(int32 start, int32 finish);

private:
	void _Wrap();
	int32 _OffsetAt(BPoint where) const;
	float _LineWidth(int32 start, int32 end) const;
	int32 _LineOf(int32 offset) const;
	int32 _LineEnd(int32 line) const;
	int32 _PreviousCharacter(int32 offset) const;
	int32 _NextCharacter(int32 offset) const;

	BString fText;
	BRect fTextRect;
	std::vector<int32> fLineStarts;
	int32 fSelStart;
	int32 fSelEnd;
	int32 fAnchor;
	bool fEditable;
	bool fSelectable;
	bool fWrap;
	bool fTracking;
};

#endif // _TEXT_VIEW_H

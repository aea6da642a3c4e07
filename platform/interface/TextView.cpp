// BTextView: the text, its lines as wrapped to the text rectangle, and the selection, all as
// byte offsets into the UTF-8 text.
#include <TextView.h>

#include <AppDefs.h>
#include <Clipboard.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <TypeConstants.h>
#include <Window.h>

#include <math.h>
#include <string.h>

#include <algorithm>

namespace {

// Holds the text, a table of line starts and a selection. Keys, clipboard and SetText change the
// text through the virtual InsertText and DeleteText, which rebuild the table with _Wrap; the
// callers then set the selection with Select. Draw and _OffsetAt read the table, so whatever
// alters the text, the text rectangle or the wrap mode must run _Wrap before lines are used.
// Offsets are moved by whole characters so that no UTF-8 sequence is split.
const char* const kTextType = "text/plain";

bool
IsContinuation(char byte)
{
	// Bytes after the first in a UTF-8 sequence have 10 as their top bits: in c3 a9 the second is
	// one, the first is not.
	return (uint8(byte) & 0xc0) == 0x80;
}

} // namespace

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
					 uint32 flags)
	: BView(frame, name, resizingMode, flags), fTextRect(textRect), fSelStart(0), fSelEnd(0),
	  fAnchor(0), fEditable(true), fSelectable(true), fWrap(true), fTracking(false)
{
	SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	SetLowColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
	// Gives the table its first entry, so that even empty text has one line.
	_Wrap();
}

BTextView::~BTextView() {}

void
BTextView::SetText(const char* text)
{
	// Goes through the virtual methods, so a subclass sees the old text removed and the new text
	// inserted. NULL counts as empty text.
	DeleteText(0, fText.Length());
	InsertText(text != NULL ? text : "", text != NULL ? int32(strlen(text)) : 0, 0);
	Select(0, 0);
}

void
BTextView::Insert(const char* text)
{
	if (text == NULL)
		return;
	// Replaces the selection: afterwards fSelStart is the caret where the new text goes.
	Delete();
	int32 length = int32(strlen(text));
	InsertText(text, length, fSelStart);
	// Counts the bytes passed in, so an InsertText override has to keep their number for the caret
	// to land behind the text.
	Select(fSelStart + length, fSelStart + length);
}

void
BTextView::Delete()
{
	if (fSelStart == fSelEnd)
		return;
	int32 start = fSelStart;
	DeleteText(fSelStart, fSelEnd);
	// DeleteText leaves the selection alone, so until this call it still spans the removed bytes.
	Select(start, start);
}

void
BTextView::InsertText(const char* text, int32 length, int32 offset)
{
	offset = std::clamp(offset, int32(0), fText.Length());
	fText.Insert(text, length, offset);
	_Wrap();
}

void
BTextView::DeleteText(int32 start, int32 finish)
{
	start = std::clamp(start, int32(0), fText.Length());
	// Clamped from start upwards, so a reversed range removes nothing.
	finish = std::clamp(finish, start, fText.Length());
	fText.Remove(start, finish - start);
	_Wrap();
}

void
BTextView::Select(int32 start, int32 finish)
{
	int32 length = fText.Length();
	start = std::clamp(start, int32(0), length);
	finish = std::clamp(finish, start, length);
	// Noted before the ends move apart. In a two-byte character, Select(1, 1) would otherwise
	// widen to 0 and 2 and select it; as a caret it becomes 0 and 0.
	bool caret = start == finish;
	// The start moves back and the end forward, so a character selected in part is selected whole.
	while (start > 0 && IsContinuation(fText[start]))
		start--;
	while (finish < length && IsContinuation(fText[finish]))
		finish++;
	if (caret)
		finish = start;
	fSelStart = start;
	fSelEnd = finish;
	Invalidate();
}

void
BTextView::SelectAll()
{
	Select(0, fText.Length());
}

void
BTextView::GetSelection(int32* start, int32* finish) const
{
	if (start != NULL)
		*start = fSelStart;
	if (finish != NULL)
		*finish = fSelEnd;
}

void
BTextView::MakeEditable(bool editable)
{
	fEditable = editable;
	Invalidate();
}

void
BTextView::MakeSelectable(bool selectable)
{
	fSelectable = selectable;
	// Leaves a caret at the start of the old selection.
	if (!selectable)
		Select(fSelStart, fSelStart);
}

void
BTextView::SetWordWrap(bool wrap)
{
	fWrap = wrap;
	_Wrap();
}

void
BTextView::SetTextRect(BRect rect)
{
	fTextRect = rect;
	_Wrap();
}

BString
BTextView::LineText(int32 line) const
{
	BString text;
	if (line < 0 || line >= CountLines())
		return text;
	int32 start = fLineStarts[line];
	text.SetTo(fText.String() + start, _LineEnd(line) - start);
	return text;
}

float
BTextView::LineHeight() const
{
	font_height height;
	// The plain font stands in until the view is in a window, when its own font is measured.
	be_plain_font->GetHeight(&height);
	if (Window() != NULL)
		const_cast<BTextView*>(this)->GetFontHeight(&height);
	return ceilf(height.ascent + height.descent + height.leading);
}

float
BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	startLine = std::max(startLine, int32(0));
	endLine = std::min(endLine, CountLines() - 1);
	return endLine < startLine ? 0 : (endLine - startLine + 1) * LineHeight();
}

float
BTextView::_LineWidth(int32 start, int32 end) const
{
	return StringWidth(fText.String() + start, end - start);
}

// Where the line ends before its break: a line end, or the spaces it was broken at.
int32
BTextView::_LineEnd(int32 line) const
{
	int32 end = line + 1 < CountLines() ? fLineStarts[line + 1] : fText.Length();
	const char* text = fText.String();
	if (end > fLineStarts[line] && text[end - 1] == '\n')
		end--;
	return end;
}

int32
BTextView::_LineOf(int32 offset) const
{
	auto after = std::upper_bound(fLineStarts.begin(), fLineStarts.end(), offset);
	return std::max(int32(after - fLineStarts.begin()) - 1, int32(0));
}

int32
BTextView::_PreviousCharacter(int32 offset) const
{
	if (offset <= 0)
		return 0;
	offset--;
	// Steps over continuation bytes to the first byte: with a one-byte and then a two-byte
	// character, offset 3 goes to 1.
	while (offset > 0 && IsContinuation(fText[offset]))
		offset--;
	return offset;
}

int32
BTextView::_NextCharacter(int32 offset) const
{
	int32 length = fText.Length();
	if (offset >= length)
		return length;
	offset++;
	while (offset < length && IsContinuation(fText[offset]))
		offset++;
	return offset;
}

// Lines break at line ends and, when wrapping, after the last space that fits, or inside a
// word longer than the width.
void
BTextView::_Wrap()
{
	fLineStarts.assign(1, 0);
	const char* text = fText.String();
	int32 length = fText.Length();
	float width = std::max(fTextRect.Width(), 1.0f);
	int32 lineStart = 0;
	// The offset just after the last space in this line, or -1 if it has none yet.
	int32 lastBreak = -1;
	float lineWidth = 0;
	for (int32 at = 0; at < length;) {
		if (text[at] == '\n') {
			at++;
			fLineStarts.push_back(at);
			lineStart = at;
			lastBreak = -1;
			lineWidth = 0;
			continue;
		}
		int32 next = _NextCharacter(at);
		float advance = _LineWidth(at, next);
		// Spaces may hang over the right edge without causing a break. Requiring at > lineStart
		// gives a line at least one character, however narrow the rectangle.
		if (fWrap && text[at] != ' ' && lineWidth + advance > width && at > lineStart) {
			// With width 50 and 10 per character, "abc defg" overflows at e and breaks at 4, after
			// the space; "abcdefg" has no space and breaks at 5.
			int32 breakAt = lastBreak > lineStart ? lastBreak : at;
			fLineStarts.push_back(breakAt);
			lineStart = breakAt;
			lastBreak = -1;
			// The part of the word already passed moves down too, so the new line's width counts
			// from its start through this character.
			lineWidth = _LineWidth(lineStart, next);
			at = next;
			continue;
		}
		if (text[at] == ' ')
			lastBreak = next;
		lineWidth += advance;
		at = next;
	}
	Invalidate();
}

int32
BTextView::_OffsetAt(BPoint where) const
{
	if (CountLines() == 0)
		return 0;
	int32 line = int32(floorf((where.y - fTextRect.top) / LineHeight()));
	if (line < 0)
		return 0;
	if (line >= CountLines())
		return fText.Length();
	int32 at = fLineStarts[line];
	int32 end = _LineEnd(line);
	float x = fTextRect.left;
	while (at < end) {
		int32 next = _NextCharacter(at);
		float advance = _LineWidth(at, next);
		// The nearer side wins: for a character 8 wide starting at 10, x = 13 lands before it and
		// x = 14 after it.
		if (where.x < x + advance / 2)
			break;
		x += advance;
		at = next;
	}
	return at;
}

void
BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
	_Wrap();
}

void
BTextView::Draw(BRect updateRect)
{
	font_height height;
	GetFontHeight(&height);
	float lineHeight = LineHeight();
	int32 first = std::max(int32(floorf((updateRect.top - fTextRect.top) / lineHeight)), 0);
	int32 last =
		std::min(int32(ceilf((updateRect.bottom - fTextRect.top) / lineHeight)), CountLines() - 1);
	const char* text = fText.String();
	for (int32 line = first; line <= last; line++) {
		float top = fTextRect.top + line * lineHeight;
		int32 start = fLineStarts[line];
		int32 end = _LineEnd(line);
		// The part of the selection inside this line; a selected newline gets no highlight, as end
		// lies before it.
		int32 selStart = std::max(fSelStart, start);
		int32 selEnd = std::min(fSelEnd, end);
		if (selStart < selEnd) {
			float left = fTextRect.left + _LineWidth(start, selStart);
			float right = fTextRect.left + _LineWidth(start, selEnd);
			SetHighColor(ui_color(B_LIST_SELECTED_BACKGROUND_COLOR));
			// A rectangle includes its right and bottom edges, hence the 1 taken off both.
			FillRect(BRect(left, top, right - 1, top + lineHeight - 1));
		}
		SetHighColor(0, 0, 0);
		if (end > start)
			DrawString(text + start, end - start,
					   BPoint(fTextRect.left, top + ceilf(height.ascent)));
		// At a wrap, one offset is both the end of a line and the start of the next, and the caret
		// belongs to the next. Before a newline the next start is greater than end, so the caret
		// stays on this line.
		if (fEditable && IsFocus() && fSelStart == fSelEnd && fSelStart >= start &&
			(fSelStart < end ||
			 (fSelStart == end && (line + 1 == CountLines() || fLineStarts[line + 1] > end)))) {
			float x = fTextRect.left + _LineWidth(start, fSelStart);
			StrokeLine(BPoint(x, top), BPoint(x, top + lineHeight - 1));
		}
	}
}

void
BTextView::MouseDown(BPoint where)
{
	if (fEditable || fSelectable)
		MakeFocus(true);
	if (!fSelectable)
		return;
	int32 offset = _OffsetAt(where);
	// The fixed end of the drag; MouseMoved puts it and the pointer's offset in order, as Select
	// does not swap them.
	fAnchor = offset;
	fTracking = true;
	Select(offset, offset);
}

void
BTextView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!fTracking)
		return;
	int32 offset = _OffsetAt(where);
	Select(std::min(offset, fAnchor), std::max(offset, fAnchor));
}

void
BTextView::MouseUp(BPoint where)
{
	// Takes in the release point while tracking is still on.
	if (fTracking)
		MouseMoved(where, B_INSIDE_VIEW, NULL);
	fTracking = false;
}

void
BTextView::KeyDown(const char* bytes, int32 numBytes)
{
	if (!fEditable) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	uint8 key = uint8(bytes[0]);
	switch (key) {
	case B_BACKSPACE:
		// Selects the character before the caret so that Delete handles both cases; at offset 0
		// the selection stays empty and nothing is deleted.
		if (fSelStart == fSelEnd)
			Select(_PreviousCharacter(fSelStart), fSelStart);
		Delete();
		return;
	case B_DELETE:
		if (fSelStart == fSelEnd)
			Select(fSelStart, _NextCharacter(fSelStart));
		Delete();
		return;
	case B_LEFT_ARROW: {
		// With a selection, the arrow goes to its near side instead of moving a character.
		int32 to = fSelStart != fSelEnd ? fSelStart : _PreviousCharacter(fSelStart);
		Select(to, to);
		return;
	}
	case B_RIGHT_ARROW: {
		int32 to = fSelStart != fSelEnd ? fSelEnd : _NextCharacter(fSelEnd);
		Select(to, to);
		return;
	}
	case B_HOME:
		Select(0, 0);
		return;
	case B_END:
		Select(fText.Length(), fText.Length());
		return;
	}
	if (key < 0x20 && key != B_TAB) {
		BView::KeyDown(bytes, numBytes);
		return;
	}
	// The bytes come with a length, while Insert needs a terminated string.
	BString typed(bytes, numBytes);
	Insert(typed.String());
}

void
BTextView::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case B_COPY:
		Copy(be_clipboard);
		break;
	case B_CUT:
		Cut(be_clipboard);
		break;
	case B_PASTE:
		Paste(be_clipboard);
		break;
	case B_SELECT_ALL:
		if (fSelectable)
			SelectAll();
		break;
	default:
		BView::MessageReceived(message);
		break;
	}
}

void
BTextView::Copy(BClipboard* clipboard)
{
	// Locking comes last in the test, so an early return never leaves the clipboard locked.
	if (clipboard == NULL || fSelStart == fSelEnd || !clipboard->Lock())
		return;
	clipboard->Clear();
	clipboard->Data()->AddData(kTextType, B_MIME_TYPE, fText.String() + fSelStart,
							   fSelEnd - fSelStart);
	clipboard->Commit();
	clipboard->Unlock();
}

void
BTextView::Cut(BClipboard* clipboard)
{
	if (!fEditable)
		return;
	Copy(clipboard);
	Delete();
}

void
BTextView::Paste(BClipboard* clipboard)
{
	if (!fEditable || clipboard == NULL || !clipboard->Lock())
		return;
	const void* data;
	ssize_t size;
	if (clipboard->Data()->FindData(kTextType, B_MIME_TYPE, &data, &size) == B_OK) {
		// Copies the bytes into a terminated string, as the clipboard data comes as a pointer and
		// a size, and does so while the lock is held.
		BString text((const char*)data, size);
		Insert(text.String());
	}
	clipboard->Unlock();
}

// Wrapping follows the view's width, the text rectangle keeping its side insets.
void
BTextView::FrameResized(float width, float height)
{
	// The left inset is used on the right too: with left 4, a width of 200 gives right 196.
	fTextRect.right = width - fTextRect.left;
	_Wrap();
	BView::FrameResized(width, height);
}

void
BTextView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
	// The caret is drawn only with focus, so a change must redraw.
	Invalidate();
}

const char*
BTextView::InspectText() const
{
	return Text();
}

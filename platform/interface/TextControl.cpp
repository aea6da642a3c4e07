// BTextControl: the label drawn by the control, the field a text view of one line inside a
// border, which tells the control of each change and of Return.
#include <TextControl.h>

#include <InterfaceDefs.h>
#include <Message.h>
#include <TextView.h>
#include <Window.h>

#include <math.h>

namespace {

// Joins a drawn label to an editable child field. The field passes Return to the control's Invoke
// and reports text changes to _Modified, which sends the modification message if one is set and
// the control is in a window. Text is stored in the field alone; the control's text and focus
// methods forward to it.
const float kFieldInset = 3;
const float kLabelGap = 5;

} // namespace

// Overrides the two methods through which BTextView's SetText, Insert and Delete change the text,
// so typing, pasting and setting by program are all reported.
class TextControlField : public BTextView
{
public:
	TextControlField(BRect frame, BTextControl* control)
		: BTextView(frame, "_input_",
					BRect(kFieldInset, 1, frame.Width() - kFieldInset, frame.Height() - 1),
					B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW | B_NAVIGABLE),
		  fControl(control)
	{
		SetWordWrap(false);
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (bytes[0] == B_RETURN && numBytes == 1) {
			fControl->Invoke();
			return;
		}
		// A line end has no place in one line, nor does Tab.
		if (bytes[0] == B_TAB && numBytes == 1)
			return;
		BTextView::KeyDown(bytes, numBytes);
	}

protected:
	void InsertText(const char* text, int32 length, int32 offset) override
	{
		BString line(text, length);
		// One byte replaces one byte, so the caret position that Insert works out from the
		// original length stays right.
		line.ReplaceAll("\n", " ");
		BTextView::InsertText(line.String(), line.Length(), offset);
		// Comes after the text has changed but before Insert moves the caret.
		fControl->_Modified();
	}

	void DeleteText(int32 start, int32 finish) override
	{
		// SetText deletes even from an empty field; this keeps that from being reported as a
		// change.
		if (finish <= start)
			return;
		BTextView::DeleteText(start, finish);
		fControl->_Modified();
	}

private:
	BTextControl* fControl;
};

BTextControl::BTextControl(BRect frame, const char* name, const char* label, const char* text,
						   BMessage* message, uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags), fText(NULL), fDivider(0)
{
	// A label 42.3 wide puts the divider at 43 + 5 = 48; without a label the field starts at the
	// left edge.
	if (label != NULL && label[0] != '\0')
		fDivider = ceilf(be_plain_font->StringWidth(label)) + kLabelGap;
	BRect field = Bounds();
	field.left = fDivider + 1;
	field.right -= 1;
	field.InsetBy(0, 1);
	fText = new TextControlField(field, this);
	// As a child, the field is deleted by BView's destructor.
	AddChild(fText);
	fText->SetText(text);
	fText->Select(fText->TextLength(), fText->TextLength());
}

BTextControl::~BTextControl() {}

void
BTextControl::SetText(const char* text)
{
	fText->SetText(text);
	// BTextView's SetText leaves the caret at the start; this moves it to the end.
	fText->Select(fText->TextLength(), fText->TextLength());
}

const char*
BTextControl::Text() const
{
	return fText->Text();
}

void
BTextControl::SetModificationMessage(BMessage* message)
{
	// Takes ownership and deletes the previous message; NULL turns the reports off.
	fModificationMessage.reset(message);
}

void
BTextControl::_Modified()
{
	if (fModificationMessage != NULL && Window() != NULL)
		Invoke(fModificationMessage.get());
}

void
BTextControl::AttachedToWindow()
{
	if (Parent() != NULL) {
		SetViewColor(Parent()->ViewColor());
		SetLowColor(Parent()->ViewColor());
	}
	BControl::AttachedToWindow();
}

void
BTextControl::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);
	if (Label()[0] != '\0') {
		SetHighColor(0, 0, 0);
		// Centres ascent and descent together: height 24, ascent 10 and descent 3 give floor(15.5)
		// = 15.
		float baseline = floorf((bounds.Height() + height.ascent - height.descent) / 2);
		DrawString(Label(), BPoint(0, baseline));
	}
	// Runs one pixel outside the field that the constructor placed.
	BRect border(fDivider, bounds.top, bounds.right, bounds.bottom);
	SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
	StrokeRect(border);
}

void
BTextControl::MakeFocus(bool focus)
{
	fText->MakeFocus(focus);
}

void
BTextControl::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	be_plain_font->GetHeight(&fontHeight);
	if (width != NULL)
		*width = Bounds().Width();
	// The 4 covers one pixel of border and one of text inset, above and below.
	if (height != NULL)
		*height = ceilf(fontHeight.ascent + fontHeight.descent + fontHeight.leading) + 4;
}

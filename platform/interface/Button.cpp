// BButton: a framed label that invokes when clicked.
#include <Button.h>

#include <Window.h>

#include <math.h>

// Draws a push button and invokes its message on a click or on Enter or Space. A press sets
// fTracking, pointer moves then switch the value to show whether a release would count, and the
// release invokes only inside the bounds. Default status lives both in fDefault and in the window,
// and is passed to the window on attaching if it was set earlier.
BButton::BButton(BRect frame, const char* name, const char* label, BMessage* message,
				 uint32 resizingMode, uint32 flags)
	: BControl(frame, name, label, message, resizingMode, flags), fDefault(false), fTracking(false)
{
	SetViewColor(B_TRANSPARENT_COLOR);
}

BButton::~BButton() {}

void
BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	if (fDefault && Window() != NULL)
		Window()->SetDefaultButton(this);
}

void
BButton::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	rgb_color panel = Parent() != NULL ? Parent()->ViewColor() : ui_color(B_PANEL_BACKGROUND_COLOR);
	if (panel == B_TRANSPARENT_COLOR)
		panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	// The rounded shape leaves the corners uncovered and the view has no background colour of its
	// own, so they are filled with the parent's.
	SetHighColor(panel);
	FillRect(bounds);

	rgb_color border = ui_color(B_CONTROL_BORDER_COLOR);
	rgb_color face = Value() == B_CONTROL_ON
						 ? tint_color(ui_color(B_CONTROL_BACKGROUND_COLOR), B_DARKEN_2_TINT)
						 : ui_color(B_CONTROL_BACKGROUND_COLOR);
	BRect frame = bounds;
	if (fDefault) {
		// The default button wears a dark ring.
		SetHighColor(tint_color(border, B_DARKEN_3_TINT));
		StrokeRoundRect(frame, 4, 4);
		frame.InsetBy(2, 2);
	}
	SetHighColor(face);
	FillRoundRect(frame, 3, 3);
	SetHighColor(IsEnabled() ? tint_color(border, B_DARKEN_1_TINT) : border);
	StrokeRoundRect(frame, 3, 3);

	font_height height;
	GetFontHeight(&height);
	float width = StringWidth(Label());
	float x = floorf(frame.left + (frame.Width() - width) / 2 + 0.5f);
	// Centres ascent plus descent, then steps down to the baseline: height 24, ascent 10 and
	// descent 3 give 5.5 + 10 + 0.5 = 16 below the frame's top.
	float y = floorf(frame.top + (frame.Height() - (height.ascent + height.descent)) / 2 +
					 height.ascent + 0.5f);
	SetHighColor(IsEnabled()
					 ? rgb_color{0, 0, 0, 255}
					 : tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DISABLED_LABEL_TINT));
	SetLowColor(face);
	DrawString(Label(), BPoint(x, y));
}

void
BButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	fTracking = true;
	SetValue(B_CONTROL_ON);
}

void
BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fTracking)
		SetValue(Bounds().Contains(where) ? B_CONTROL_ON : B_CONTROL_OFF);
}

void
BButton::MouseUp(BPoint where)
{
	if (!fTracking)
		return;
	fTracking = false;
	bool inside = Bounds().Contains(where);
	SetValue(B_CONTROL_OFF);
	// Checked again because the button may have been disabled since the press.
	if (inside && IsEnabled())
		Invoke();
}

void
BButton::KeyDown(const char* bytes, int32 numBytes)
{
	if (numBytes == 1 && (bytes[0] == B_ENTER || bytes[0] == B_SPACE) && IsEnabled()) {
		Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}

// Either pointer may be NULL. A label 40 wide gives the minimum of 75, one 90 wide gives 110.
void
BButton::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	float labelWidth = StringWidth(Label());
	if (width != NULL)
		*width = ceilf(std::max(75.0f, labelWidth + 20));
	if (height != NULL)
		*height = ceilf(fontHeight.ascent + fontHeight.descent + fontHeight.leading) + 12;
}

void
BButton::MakeDefault(bool isDefault)
{
	if (isDefault == fDefault)
		return;
	// Set before the window is told, so a call back with the same value returns at the check
	// above.
	fDefault = isDefault;
	Invalidate();
	if (Window() == NULL)
		return;
	if (isDefault && Window()->DefaultButton() != this)
		Window()->SetDefaultButton(this);
	else if (!isDefault && Window()->DefaultButton() == this)
		Window()->SetDefaultButton(NULL);
}

status_t
BButton::Invoke(BMessage* message)
{
	return BControl::Invoke(message);
}

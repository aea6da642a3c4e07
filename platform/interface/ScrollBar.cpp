// BScrollBar: a trough with a knob; moving the knob scrolls the target.
#include <ScrollBar.h>

#include <AppDefs.h>
#include <Message.h>

#include <math.h>

// Keeps a value inside a range and turns it into the target's scroll origin. Dragging the knob,
// clicking the trough and turning the wheel all end in SetValue, which clamps, redraws and then
// scrolls the target through ValueChanged. _Knob maps the value to pixels and _ValueAt maps pixels
// back, so both must agree on the trough's inset and the knob's length.
BScrollBar::BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
					   orientation direction)
	: BView(frame, name,
			direction == B_VERTICAL ? B_FOLLOW_TOP_BOTTOM | B_FOLLOW_RIGHT
									: B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
			B_WILL_DRAW | B_FRAME_EVENTS),
	  fTarget(target), fMin(min), fMax(std::max(min, max)), fValue(min), fProportion(0),
	  fSmallStep(1), fLargeStep(10), fOrientation(direction), fDragging(false), fDragOffset(0)
{
}

BScrollBar::~BScrollBar() {}

void
BScrollBar::ValueChanged(float newValue)
{
	if (fTarget == NULL)
		return;
	// Starts from the present origin so that the other axis keeps its scroll position.
	BPoint origin = fTarget->Bounds().LeftTop();
	if (fOrientation == B_VERTICAL)
		origin.y = newValue;
	else
		origin.x = newValue;
	fTarget->ScrollTo(origin);
}

void
BScrollBar::SetValue(float value)
{
	value = roundf(std::min(std::max(value, fMin), fMax));
	// fValue is stored before ValueChanged runs, so a target that sets the same value back while
	// scrolling stops here.
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
	ValueChanged(value);
}

void
BScrollBar::SetRange(float min, float max)
{
	fMin = min;
	fMax = std::max(min, max);
	Invalidate();
	// Clamps the old value to the new range; the target scrolls only if that changes it.
	SetValue(fValue);
}

void
BScrollBar::GetRange(float* min, float* max) const
{
	if (min != NULL)
		*min = fMin;
	if (max != NULL)
		*max = fMax;
}

void
BScrollBar::SetProportion(float proportion)
{
	fProportion = std::min(std::max(proportion, 0.0f), 1.0f);
	Invalidate();
}

void
BScrollBar::SetSteps(float smallStep, float largeStep)
{
	fSmallStep = smallStep;
	fLargeStep = largeStep;
}

void
BScrollBar::GetSteps(float* smallStep, float* largeStep) const
{
	if (smallStep != NULL)
		*smallStep = fSmallStep;
	if (largeStep != NULL)
		*largeStep = fLargeStep;
}

void
BScrollBar::SetTarget(BView* target)
{
	fTarget = target;
}

BRect
BScrollBar::_Knob() const
{
	BRect bounds = Bounds().InsetByCopy(1, 1);
	bool vertical = fOrientation == B_VERTICAL;
	float length = vertical ? bounds.Height() : bounds.Width();
	// A proportion of 0 counts as not set and gives a fifth of the trough. With length 198 and
	// proportion 0.25 the knob is floor(49.5) = 49 long.
	float knob = std::max(floorf(length * (fProportion > 0 ? fProportion : 0.2f)), 10.0f);
	knob = std::min(knob, length);
	// The knob travels length - knob: value 50 of 0 to 100 gives 0.5 * 149 = 74.5. An empty range
	// must not reach the division.
	float position = fMax > fMin ? (fValue - fMin) / (fMax - fMin) * (length - knob) : 0;
	BRect rect = bounds;
	if (vertical) {
		rect.top = floorf(bounds.top + position);
		rect.bottom = rect.top + knob;
	} else {
		rect.left = floorf(bounds.left + position);
		rect.right = rect.left + knob;
	}
	return rect;
}

float
BScrollBar::_ValueAt(float position) const
{
	BRect bounds = Bounds().InsetByCopy(1, 1);
	BRect knob = _Knob();
	bool vertical = fOrientation == B_VERTICAL;
	float length = vertical ? bounds.Height() - knob.Height() : bounds.Width() - knob.Width();
	if (length <= 0)
		return fMin;
	float start = vertical ? bounds.top : bounds.left;
	// The inverse of _Knob, left unclamped and unrounded for SetValue to finish: 74 pixels along a
	// travel of 149 give 49.7, which becomes 50.
	return fMin + (position - start) / length * (fMax - fMin);
}

void
BScrollBar::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	SetHighColor(tint_color(ui_color(B_PANEL_BACKGROUND_COLOR), B_DARKEN_1_TINT));
	FillRect(bounds);
	SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
	StrokeRect(bounds);
	if (fMax <= fMin)
		return;
	BRect knob = _Knob();
	SetHighColor(ui_color(B_CONTROL_BACKGROUND_COLOR));
	FillRect(knob);
	SetHighColor(tint_color(ui_color(B_CONTROL_BORDER_COLOR), B_DARKEN_1_TINT));
	StrokeRect(knob);
}

void
BScrollBar::MouseDown(BPoint where)
{
	BRect knob = _Knob();
	bool vertical = fOrientation == B_VERTICAL;
	float position = vertical ? where.y : where.x;
	if (knob.Contains(where)) {
		fDragging = true;
		// Remembers where in the knob it was gripped, so that the knob does not jump: gripped 6
		// pixels down, its top stays 6 above the pointer.
		fDragOffset = position - (vertical ? knob.top : knob.left);
		return;
	}
	// A click in the trough pages towards it.
	float start = vertical ? knob.top : knob.left;
	SetValue(fValue + (position < start ? -fLargeStep : fLargeStep));
}

void
BScrollBar::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (fDragging)
		SetValue(_ValueAt((fOrientation == B_VERTICAL ? where.y : where.x) - fDragOffset));
}

void
BScrollBar::MouseUp(BPoint where)
{
	fDragging = false;
}

void
BScrollBar::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		// A message without the field for this bar's direction counts as no movement.
		float delta = message->GetFloat(
			fOrientation == B_VERTICAL ? "be:wheel_delta_y" : "be:wheel_delta_x", 0);
		SetValue(fValue + delta * fSmallStep * 3);
		return;
	}
	BView::MessageReceived(message);
}

// A scroll bar: a value in a range, shown as a knob in a trough, that scrolls its target.
#ifndef _SCROLL_BAR_H
#define _SCROLL_BAR_H

#include <View.h>

class BScrollBar : public BView
{
public:
	BScrollBar(BRect frame, const char* name, BView* target, float min, float max,
			   orientation direction);
	virtual ~BScrollBar();

	// Scrolls the target to the value along the bar's direction.
	virtual void ValueChanged(float newValue);
	void SetValue(float value);
	float Value() const { return fValue; }
	void SetRange(float min, float max);
	void GetRange(float* min, float* max) const;
	// The visible part of the whole, 0 to 1; it sets the knob's length.
	void SetProportion(float proportion);
	float Proportion() const { return fProportion; }
	void SetSteps(float smallStep, float largeStep);
	void GetSteps(float* smallStep, float* largeStep) const;
	void SetTarget(BView* target);
	BView* Target() const { return fTarget; }
	orientation Orientation() const { return fOrientation; }

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void MessageReceived(BMessage* message);

private:
	BRect _Knob() const;
	float _ValueAt(float position) const;

	BView* fTarget;
	float fMin;
	float fMax;
	float fValue;
	float fProportion;
	float fSmallStep;
	float fLargeStep;
	orientation fOrientation;
	bool fDragging;
	float fDragOffset;
};

#endif // _SCROLL_BAR_H

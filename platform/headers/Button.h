// A push button: clicking it, or pressing Enter or Space while it has the focus, invokes it.
#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

class BButton : public BControl
{
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
			uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
			uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BButton();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void GetPreferredSize(float* width, float* height);

	// The default button of its window is the one that Enter clicks.
	virtual void MakeDefault(bool isDefault);
	bool IsDefault() const { return fDefault; }

	virtual status_t Invoke(BMessage* message = NULL);

private:
	bool fDefault;
	bool fTracking;
};

#endif // _BUTTON_H

// BControl: label, value, enabled state and invocation.
#include <Control.h>

#include <Message.h>
#include <OS.h>
#include <Window.h>

// BInvoker gets the message but no target, since there is no window yet; AttachedToWindow() fills
// that in.
BControl::BControl(BRect frame, const char* name, const char* label, BMessage* message,
				   uint32 resizingMode, uint32 flags)
	: BView(frame, name, resizingMode, flags), BInvoker(message, NULL, NULL), fLabel(label),
	  fValue(B_CONTROL_OFF), fEnabled(true)
{
}

BControl::~BControl() {}

void
BControl::AttachedToWindow()
{
	// A target chosen before attachment stays; only a control without a valid messenger falls back
	// to its window.
	if (!Messenger().IsValid())
		SetTarget(Window());
	BView::AttachedToWindow();
}

void
BControl::SetLabel(const char* label)
{
	if (fLabel == label)
		return;
	fLabel = label;
	Invalidate();
}

void
BControl::SetValue(int32 value)
{
	// An unchanged value returns before Invalidate(), so setting it again causes no redraw.
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}

void
BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	Invalidate();
}

status_t
BControl::Invoke(BMessage* message)
{
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;
	// The fields go into a copy, so the stored message does not gather another set of them at each
	// invocation.
	BMessage copy(*message);
	copy.AddInt64("when", system_time());
	copy.AddPointer("source", this);
	copy.AddInt32("be:value", fValue);
	return BInvoker::Invoke(&copy);
}

const char*
BControl::InspectText() const
{
	return Label();
}

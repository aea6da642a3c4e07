// A control: a view with a label, a value and a message that it sends when invoked.
#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <String.h>
#include <View.h>

enum { B_CONTROL_OFF = 0, B_CONTROL_ON = 1 };

class BControl : public BView, public BInvoker
{
public:
	BControl(BRect frame, const char* name, const char* label, BMessage* message,
			 uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	// A control without a target of its own sends to its window.
	virtual void AttachedToWindow();

	virtual void SetLabel(const char* label);
	const char* Label() const { return fLabel.String(); }
	virtual void SetValue(int32 value);
	int32 Value() const { return fValue; }
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const { return fEnabled; }

	// Adds "when", "source" and "be:value" to the copy it sends.
	virtual status_t Invoke(BMessage* message = NULL);

	virtual const char* InspectText() const;

private:
	BString fLabel;
	int32 fValue;
	bool fEnabled;
};

#endif // _CONTROL_H

// BTextControl: a label and a one-line text field. The modification message goes to the
// target at every change of the text, the invocation message at Return.
#ifndef _TEXT_CONTROL_H
#define _TEXT_CONTROL_H

#include <Control.h>

#include <memory>

class BTextView;

class BTextControl : public BControl
{
public:
	BTextControl(BRect frame, const char* name, const char* label, const char* text,
				 BMessage* message, uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
				 uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BTextControl();

	void SetText(const char* text);
	const char* Text() const;
	BTextView* TextView() const { return fText; }
	// Takes the message.
	void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const { return fModificationMessage.get(); }
	// Where the field starts, from the control's left edge.
	float Divider() const { return fDivider; }

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MakeFocus(bool focus = true);
	virtual void GetPreferredSize(float* width, float* height);

private:
	friend class TextControlField;

	void _Modified();

	BTextView* fText;
	std::unique_ptr<BMessage> fModificationMessage;
	float fDivider;
};

#endif // _TEXT_CONTROL_H

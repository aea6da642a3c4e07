// The click filter of a notification entry: reports each mouse-up on the entry to the entry,
// with the buttons that were pressed.
#ifndef INPUT_FILTER_H
#define INPUT_FILTER_H

#include <MessageFilter.h>

class BView;

class InputFilter : public BMessageFilter
{
public:
	InputFilter(BView* view);
	virtual ~InputFilter();

	virtual filter_result Filter(BMessage* message, BHandler** target);

private:
	BView* fView;	// not owned
	int32 fButtons; // of the last press
};

#endif // INPUT_FILTER_H

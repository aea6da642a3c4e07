#include "InputFilter.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>

#include "InfoView.h"

InputFilter::InputFilter(BView* view)
	: BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fView(view), fButtons(0)
{
}

InputFilter::~InputFilter() {}

filter_result
InputFilter::Filter(BMessage* message, BHandler** target)
{
	// A mouse-up says which buttons are still held; which one made the click comes with the
	// press.
	if (message->what == B_MOUSE_DOWN)
		fButtons = message->GetInt32("buttons", 0);
	// Reported as a message, not a call, so the entry goes only after the mouse-up has been
	// dispatched.
	if (message->what == B_MOUSE_UP) {
		BMessage click(kRemoveViewRequest);
		click.AddBool("clicked", true);
		click.AddInt32("buttons", fButtons);
		BMessenger(fView).SendMessage(&click, (BHandler*)NULL, B_INFINITE_TIMEOUT);
	}
	return B_DISPATCH_MESSAGE;
}

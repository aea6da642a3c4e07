#include "InputFilter.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>

#include "InfoView.h"

InputFilter::InputFilter(BView* view) : BMessageFilter(B_ANY_DELIVERY, B_ANY_SOURCE), fView(view) {}

InputFilter::~InputFilter() {}

filter_result
InputFilter::Filter(BMessage* message, BHandler** target)
{
	// Reported as a message, not a call, so the entry goes only after the mouse-up has been
	// dispatched.
	if (message->what == B_MOUSE_UP) {
		BMessage click(kRemoveViewRequest);
		click.AddBool("clicked", true);
		BMessenger(fView).SendMessage(&click, (BHandler*)NULL, B_INFINITE_TIMEOUT);
	}
	return B_DISPATCH_MESSAGE;
}

// Turns Escape, whichever view has the focus, into a message to the filter's looper.
#ifndef ESCAPE_FILTER_H
#define ESCAPE_FILTER_H

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Looper.h>
#include <Message.h>
#include <MessageFilter.h>

class EscapeFilter : public BMessageFilter
{
public:
	// Escape is taken only while `active` says so (always without it).
	EscapeFilter(uint32 what, bool (*active)(BLooper*) = NULL)
		: BMessageFilter(B_KEY_DOWN), fWhat(what), fActive(active)
	{
	}

	filter_result Filter(BMessage* message, BHandler** target) override
	{
		const char* bytes = message->GetString("bytes", "");
		if (bytes[0] != B_ESCAPE || bytes[1] != '\0' || (fActive != NULL && !fActive(Looper())))
			return B_DISPATCH_MESSAGE;
		Looper()->PostMessage(fWhat);
		return B_SKIP_MESSAGE;
	}

private:
	uint32 fWhat;
	bool (*fActive)(BLooper*);
};

#endif // ESCAPE_FILTER_H

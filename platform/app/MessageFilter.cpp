/*
 * Decides whether a filter applies to a message and what then happens to it. _Matches checks the
 * command, delivery and source criteria, of which each can be left open; _Run then calls the hook,
 * or Filter if there is none. _Run does not test the criteria itself, so _Matches has to be asked
 * first.
 */
#include <MessageFilter.h>

#include <Message.h>

BMessageFilter::BMessageFilter(uint32 what, filter_hook hook)
	: fAnyCommand(false), fWhat(what), fDelivery(B_ANY_DELIVERY), fSource(B_ANY_SOURCE),
	  fHook(hook), fLooper(NULL)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, filter_hook hook)
	: fAnyCommand(true), fWhat(0), fDelivery(delivery), fSource(source), fHook(hook), fLooper(NULL)
{
}

BMessageFilter::BMessageFilter(message_delivery delivery, message_source source, uint32 what,
							   filter_hook hook)
	: fAnyCommand(false), fWhat(what), fDelivery(delivery), fSource(source), fHook(hook),
	  fLooper(NULL)
{
}

// The copy starts without a looper, as being attached to one is not part of what a filter matches.
BMessageFilter::BMessageFilter(const BMessageFilter& other)
	: fAnyCommand(other.fAnyCommand), fWhat(other.fWhat), fDelivery(other.fDelivery),
	  fSource(other.fSource), fHook(other.fHook), fLooper(NULL)
{
}

BMessageFilter::BMessageFilter(const BMessageFilter* other) : BMessageFilter(*other) {}

BMessageFilter::~BMessageFilter() {}

BMessageFilter&
BMessageFilter::operator=(const BMessageFilter& other)
{
	// fLooper is left out on purpose: the assigned filter stays with its own looper.
	fAnyCommand = other.fAnyCommand;
	fWhat = other.fWhat;
	fDelivery = other.fDelivery;
	fSource = other.fSource;
	fHook = other.fHook;
	return *this;
}

filter_result
BMessageFilter::Filter(BMessage* message, BHandler** target)
{
	return B_DISPATCH_MESSAGE;
}

bool
BMessageFilter::_Matches(const BMessage* message) const
{
	if (!fAnyCommand && message->what != fWhat)
		return false;
	switch (fDelivery) {
	case B_DROPPED_DELIVERY:
		if (!message->WasDropped())
			return false;
		break;
	case B_PROGRAMMED_DELIVERY:
		if (message->WasDropped())
			return false;
		break;
	default:
		break;
	}
	// Reached only when command and delivery fit, so the source alone settles the result.
	switch (fSource) {
	case B_REMOTE_SOURCE:
		return message->IsSourceRemote();
	case B_LOCAL_SOURCE:
		return !message->IsSourceRemote();
	default:
		return true;
	}
}

filter_result
BMessageFilter::_Run(BMessage* message, BHandler** target)
{
	if (fHook != NULL)
		return fHook(message, target, this);
	return Filter(message, target);
}

// A filter looks at a message before its handler does and may stop it or change its target.
#ifndef _MESSAGE_FILTER_H
#define _MESSAGE_FILTER_H

#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

enum filter_result { B_SKIP_MESSAGE = 0, B_DISPATCH_MESSAGE = 1 };

enum message_delivery { B_ANY_DELIVERY = 0, B_DROPPED_DELIVERY = 1, B_PROGRAMMED_DELIVERY = 2 };

enum message_source { B_ANY_SOURCE = 0, B_REMOTE_SOURCE = 1, B_LOCAL_SOURCE = 2 };

class BMessageFilter;
typedef filter_result (*filter_hook)(BMessage* message, BHandler** target, BMessageFilter* filter);

class BMessageFilter
{
public:
	BMessageFilter(uint32 what, filter_hook hook = NULL);
	BMessageFilter(message_delivery delivery, message_source source, filter_hook hook = NULL);
	BMessageFilter(message_delivery delivery, message_source source, uint32 what,
				   filter_hook hook = NULL);
	BMessageFilter(const BMessageFilter& other);
	BMessageFilter(const BMessageFilter* other);
	virtual ~BMessageFilter();

	BMessageFilter& operator=(const BMessageFilter& other);

	// Called only when the hook is null; the default dispatches.
	virtual filter_result Filter(BMessage* message, BHandler** target);

	message_delivery MessageDelivery() const { return fDelivery; }
	message_source MessageSource() const { return fSource; }
	uint32 Command() const { return fWhat; }
	bool FiltersAnyCommand() const { return fAnyCommand; }
	BLooper* Looper() const { return fLooper; }

private:
	friend class BLooper;
	friend class BHandler;

	// Whether this filter applies to the message at all.
	bool _Matches(const BMessage* message) const;
	filter_result _Run(BMessage* message, BHandler** target);

	bool fAnyCommand;
	uint32 fWhat;
	message_delivery fDelivery;
	message_source fSource;
	filter_hook fHook;
	BLooper* fLooper;
};

#endif // _MESSAGE_FILTER_H

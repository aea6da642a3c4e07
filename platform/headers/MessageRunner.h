// Sends a message to a target at an interval, a number of times or forever.
#ifndef _MESSAGE_RUNNER_H
#define _MESSAGE_RUNNER_H

#include <Messenger.h>

class BMessage;

class BMessageRunner
{
public:
	// Copies the message; the first delivery comes one interval after construction.
	// count 1 delivers exactly once, a negative count forever, 0 is B_BAD_VALUE.
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
				   int32 count = -1);
	BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
				   BMessenger replyTo);
	BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
				   int32 count = -1);
	// Stops further deliveries; a message already queued stays queued.
	virtual ~BMessageRunner();

	status_t InitCheck() const { return fToken > 0 ? B_OK : fToken; }

	status_t SetInterval(bigtime_t interval);
	status_t SetCount(int32 count);
	status_t GetInfo(bigtime_t* interval, int32* count) const;

	static status_t StartSending(BMessenger target, const BMessage* message, bigtime_t interval,
								 int32 count);
	static status_t StartSending(BMessenger target, const BMessage* message, bigtime_t interval,
								 int32 count, BMessenger replyTo);

private:
	BMessageRunner(const BMessageRunner&) = delete;
	BMessageRunner& operator=(const BMessageRunner&) = delete;

	void _Start(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
				BMessenger replyTo);

	int32 fToken;
};

#endif // _MESSAGE_RUNNER_H

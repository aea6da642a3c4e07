// BInvoker: a message and a target.
#include <Invoker.h>

#include <Handler.h>
#include <Looper.h>
#include <Message.h>

// Sends a message it owns to a target held as a messenger. The constructors and SetMessage take
// over the message, which is deleted when replaced or with the invoker; the target is not owned.
// Sending waits without limit until SetTimeout says otherwise.
BInvoker::BInvoker() : fMessage(NULL), fTimeout(B_INFINITE_TIMEOUT) {}

BInvoker::BInvoker(BMessage* message, const BHandler* handler, const BLooper* looper)
	: fMessage(message), fTimeout(B_INFINITE_TIMEOUT)
{
	SetTarget(handler, looper);
}

BInvoker::BInvoker(BMessage* message, BMessenger target)
	: fMessage(message), fMessenger(target), fTimeout(B_INFINITE_TIMEOUT)
{
}

BInvoker::~BInvoker()
{
	delete fMessage;
}

status_t
BInvoker::SetMessage(BMessage* message)
{
	// Setting the present message again must not free it.
	if (message != fMessage)
		delete fMessage;
	fMessage = message;
	return B_OK;
}

uint32
BInvoker::Command() const
{
	return fMessage != NULL ? fMessage->what : 0;
}

status_t
BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	status_t status = B_OK;
	// Naming neither handler nor looper clears the target and succeeds.
	if (handler == NULL && looper == NULL)
		fMessenger = BMessenger();
	else
		fMessenger = BMessenger(handler, looper, &status);
	return status;
}

status_t
BInvoker::SetTarget(BMessenger messenger)
{
	fMessenger = messenger;
	return B_OK;
}

BHandler*
BInvoker::Target(BLooper** looper) const
{
	return fMessenger.Target(looper);
}

status_t
BInvoker::SetTimeout(bigtime_t timeout)
{
	fTimeout = timeout;
	return B_OK;
}

status_t
BInvoker::Invoke(BMessage* message)
{
	// A message passed in replaces the stored one for this call only, and is neither kept nor
	// deleted.
	if (message == NULL)
		message = fMessage;
	if (message == NULL)
		return B_BAD_VALUE;
	return fMessenger.SendMessage(message, (BHandler*)NULL, fTimeout);
}

#include "Manager.h"

#include <Message.h>
#include <MessageRunner.h>

#include "ServerLink.h"
#include "ServerProtocol.h"

namespace IM {

// While listening, the manager tells the server again at this interval that it listens: a
// server that lost it (one started anew without the old one's list) learns it again.
static const uint32 kCheckListening = 'IMck';
static const bigtime_t kCheckInterval = 2000000;
static const bigtime_t kCheckTimeout = 2000000;

Manager::Manager(BMessenger target)
	: BLooper("IM::Manager"), fTarget(target), fListening(false), fChecker(NULL)
{
	Run();
}

Manager::~Manager()
{
	// Ended by Quit() or a quit request while listening: the server must not keep posting
	// to a client that is going away.
	if (fListening)
		StopListening();
}

status_t
Manager::StartListening()
{
	BMessage request(kStartListening);
	request.AddMessenger(kTargetField, fTarget);
	status_t status = SendRequest(&request, NULL, true);
	if (status == B_OK && Lock()) {
		fListening = true;
		if (fChecker == NULL) {
			BMessage check(kCheckListening);
			fChecker = new BMessageRunner(BMessenger(this), &check, kCheckInterval);
		}
		Unlock();
	}
	return status;
}

status_t
Manager::StopListening()
{
	if (Lock()) {
		delete fChecker;
		fChecker = NULL;
		fListening = false;
		Unlock();
	}
	BMessage request(kStopListening);
	request.AddMessenger(kTargetField, fTarget);
	// A server that is not running posts nothing: no need to start one.
	return SendRequest(&request, NULL, false);
}

void
Manager::MessageReceived(BMessage* message)
{
	if (message->what == kCheckListening) {
		_CheckListening();
		return;
	}
	BLooper::MessageReceived(message);
}

// Registering is idempotent: the server that knows the target answers at once. A server
// that is not running is not started here; the next check finds the one started later.
void
Manager::_CheckListening()
{
	BMessenger server;
	if (!fListening || GetServer(&server, false) != B_OK)
		return;
	BMessage request(kStartListening);
	request.AddMessenger(kTargetField, fTarget);
	BMessage reply;
	server.SendMessage(&request, &reply, kCheckTimeout, kCheckTimeout);
}

} // namespace IM

#include "Manager.h"

#include <Message.h>
#include <MessageRunner.h>

#include "IMDefs.h"
#include "ServerLink.h"
#include "ServerProtocol.h"

namespace IM {

// While listening, the manager tells the server again at this interval that it listens: a
// server that lost it (one started anew without the old one's list) learns it again.
static const uint32 kCheckListening = 'IMck';
static const bigtime_t kCheckInterval = 2000000;
static const bigtime_t kCheckTimeout = 2000000;
// Acknowledgements go out at most this often: one tells of every event handled meanwhile.
static const uint32 kSendAcknowledgement = 'IMak';
static const bigtime_t kAcknowledgeInterval = 10000;
static const bigtime_t kAcknowledgeTimeout = 1000000;

Manager::Manager(BMessenger target)
	: BLooper("IM::Manager"), fTarget(target), fListening(false), fChecker(NULL), fHandled(0),
	  fAcknowledging(false), fAcknowledged(0)
{
	Run();
}

Manager::~Manager()
{
	// Ended by Quit() or a quit request while listening: the server must not keep posting
	// to a client that is going away. What it kept for a named client stays for its next
	// start, with what was handled told first.
	if (!fListening)
		return;
	if (fClient.IsEmpty()) {
		StopListening();
		return;
	}
	_SendAcknowledgement();
	BMessage request(kStopListening);
	request.AddMessenger(kTargetField, fTarget);
	request.AddBool(kKeepField, true);
	SendRequest(&request, NULL, false);
}

status_t
Manager::StartListening()
{
	return _StartListening();
}

status_t
Manager::StartListening(const char* client)
{
	if (Lock()) {
		fClient = client;
		Unlock();
	}
	return _StartListening();
}

status_t
Manager::_StartListening()
{
	BMessage request(kStartListening);
	request.AddMessenger(kTargetField, fTarget);
	if (!fClient.IsEmpty())
		request.AddString(kClientField, fClient);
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
Manager::Handled(const BMessage* event)
{
	int64 serial = event->GetInt64(kSerialField, 0);
	if (serial <= 0)
		return;
	int64 handled = fHandled.load();
	while (serial > handled && !fHandled.compare_exchange_weak(handled, serial))
		;
	if (!fAcknowledging.exchange(true))
		PostMessage(kSendAcknowledgement);
}

void
Manager::MessageReceived(BMessage* message)
{
	switch (message->what) {
	case kCheckListening:
		_CheckListening();
		return;
	case kSendAcknowledgement:
		_SendAcknowledgement();
		// What is handled meanwhile goes with the next one.
		snooze(kAcknowledgeInterval);
		fAcknowledging = false;
		if (fHandled.load() > fAcknowledged && !fAcknowledging.exchange(true))
			PostMessage(kSendAcknowledgement);
		return;
	}
	BLooper::MessageReceived(message);
}

// Not answered, and not waited for: one that is lost (a server that ends) is made good by
// the next, and what a new server hands again the client knows by its serial.
void
Manager::_SendAcknowledgement()
{
	int64 handled = fHandled.load();
	if (handled <= fAcknowledged)
		return;
	BMessage acknowledgement(kAcknowledge);
	acknowledgement.AddMessenger(kTargetField, fTarget);
	acknowledgement.AddInt64(kHandledField, handled);
	if (fServer.Team() < 0 && GetServer(&fServer, false) != B_OK)
		return;
	status_t status = fServer.SendMessage(&acknowledgement, (BHandler*)NULL, kAcknowledgeTimeout);
	if (status == B_OK)
		fAcknowledged = handled;
	else
		fServer = BMessenger();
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
	if (!fClient.IsEmpty())
		request.AddString(kClientField, fClient);
	BMessage reply;
	server.SendMessage(&request, &reply, kCheckTimeout, kCheckTimeout);
}

} // namespace IM

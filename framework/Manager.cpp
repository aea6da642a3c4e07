#include "Manager.h"

#include <Message.h>

#include "ServerLink.h"
#include "ServerProtocol.h"

namespace IM {

Manager::Manager(BMessenger target) : BLooper("IM::Manager"), fTarget(target), fListening(false)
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
	if (status == B_OK)
		fListening = true;
	return status;
}

status_t
Manager::StopListening()
{
	BMessage request(kStopListening);
	request.AddMessenger(kTargetField, fTarget);
	// A server that is not running posts nothing: no need to start one.
	status_t status = SendRequest(&request, NULL, false);
	fListening = false;
	return status;
}

} // namespace IM

// The client's link to the IM server: a looper that asks the server to post its events to a
// messenger of the client's choosing (an application, a window).
#ifndef _IM_MANAGER_H
#define _IM_MANAGER_H

#include <Looper.h>
#include <Messenger.h>
#include <String.h>

#include <atomic>

class BMessageRunner;

namespace IM {

class Manager : public BLooper
{
public:
	// Runs at once; end it with Quit() (locked) or by posting it B_QUIT_REQUESTED, never
	// by deleting it. A manager still listening when it ends stops listening first.
	Manager(BMessenger target);
	virtual ~Manager();

	// From now on the server posts every event to the target; starts the server when it
	// is not running. A server started later (after a crash, a restart) posts to the
	// target too.
	status_t StartListening();
	// As StartListening(), for the client named `client` ("quillet"), which says of each
	// event when it has handled it (Handled()). Until then the server keeps the event on
	// disk, and hands it again after a restart of the server or of the client (to the next
	// target that listens under that name), so an event may come twice: both times with
	// the same serial (the int64 kSerialField of IMDefs.h, larger for each later event). The events
	// that come while no process of the client runs are kept for it too, up to a bound.
	status_t StartListening(const char* client);
	// The server posts nothing more to the target once this returns; a client that listens
	// by name is forgotten, with what the server kept for it. A manager that ends without
	// this keeps that for the client's next start.
	status_t StopListening();

	// The target has handled `event` (and every earlier one): the server may forget it.
	// Cheap: the server is told a while later, of many events at once.
	void Handled(const BMessage* event);

	virtual void MessageReceived(BMessage* message);

private:
	status_t _StartListening();
	void _CheckListening();
	void _SendAcknowledgement();

	BMessenger fTarget;
	BString fClient;
	bool fListening;
	BMessageRunner* fChecker;
	// The latest serial handled, and whether telling the server of it is under way.
	std::atomic<int64> fHandled;
	std::atomic<bool> fAcknowledging;
	int64 fAcknowledged;
	BMessenger fServer;
};

} // namespace IM

#endif // _IM_MANAGER_H

// The client's link to the IM server: a looper that asks the server to post its events to a
// messenger of the client's choosing (an application, a window).
#ifndef _IM_MANAGER_H
#define _IM_MANAGER_H

#include <Looper.h>
#include <Messenger.h>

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
	// The server posts nothing more to the target once this returns.
	status_t StopListening();

	virtual void MessageReceived(BMessage* message);

private:
	void _CheckListening();

	BMessenger fTarget;
	bool fListening;
	BMessageRunner* fChecker;
};

} // namespace IM

#endif // _IM_MANAGER_H

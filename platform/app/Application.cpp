/*
 * Runs the application object: it starts or hands over the launch, turns the main thread into the
 * message loop, and routes application messages to their hooks. Construction goes through _Init()
 * and _Start(), which set be_app and queue the first messages; nothing is dispatched until Run().
 * Run() then loops in the calling thread and returns with the looper locked, ready for deletion.
 * Quit() ends the loop, while QuitRequested() first asks each window and closes those that agree.
 */
#include <Application.h>

#include <Message.h>
#include <MessageRunner.h>
#include <MimeType.h>
#include <Roster.h>

#include <ctype.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "app/AppResources.h"
#include "app/AppStart.h"
#include "app/MessagePrivate.h"
#include "app/RunningApps.h"
#include "app/StopSignals.h"
#include "app/Tokens.h"
#include "app/Transport.h"
#include "app/WindowList.h"

BApplication* be_app = NULL;
BMessenger be_app_messenger;

BApplication::BApplication(const char* signature)
	: BLooper(signature != NULL ? signature : "application"), fSignature(NULL),
	  fInitStatus(B_NO_INIT), fReadyToRunCalled(false), fAppFlags(B_MULTIPLE_LAUNCH),
	  fPulseRunner(NULL), fPulseRate(0), fRegistrationFile(-1), fRunningLock(-1)
{
	_Init(signature, NULL);
}

BApplication::BApplication(const char* signature, status_t* error)
	: BLooper(signature != NULL ? signature : "application"), fSignature(NULL),
	  fInitStatus(B_NO_INIT), fReadyToRunCalled(false), fAppFlags(B_MULTIPLE_LAUNCH),
	  fPulseRunner(NULL), fPulseRate(0), fRegistrationFile(-1), fRunningLock(-1)
{
	_Init(signature, error);
}

BApplication::~BApplication()
{
	// Windows still open end with the application.
	while (BPrivate::CountWindows() > 0) {
		// Index 0 is looked up afresh on each pass because the list shrinks as windows go. A
		// window that can't be locked is unregistered by hand, or the loop would not end.
		BLooper* window = BPrivate::WindowLooperAt(0);
		if (window->Lock())
			window->Quit();
		else
			BPrivate::UnregisterWindow(window);
	}
	delete fPulseRunner;
	// A failed construction has no registration, lock or listener to give back.
	if (fInitStatus == B_OK) {
		BPrivate::UnregisterRunningApp(fRegistrationFile);
		BPrivate::ReleaseLock(fRunningLock);
		BPrivate::StopListening();
	}
	if (be_app == this) {
		be_app = NULL;
		be_app_messenger = BMessenger();
	}
	free(fSignature);
}

void
BApplication::_Init(const char* signature, status_t* error)
{
	// The object belongs to main, which deletes it after Run(), so quitting must not delete it.
	fDeleteOnQuit = false;
	status_t status = B_OK;
	if (signature == NULL || !BMimeType::IsValid(signature) ||
		strncasecmp(signature, "application/", 12) != 0) {
		status = B_BAD_VALUE;
	} else if (be_app != NULL)
		status = B_BAD_VALUE;
	if (status == B_OK) {
		fSignature = strdup(signature);
		status = _Start();
	}
	fInitStatus = status;
	if (status != B_OK) {
		// With no error pointer the caller can't learn of a failure, so the process ends here. A
		// launch handed to a running instance exits without a message, as that is a normal
		// outcome.
		if (error == NULL) {
			if (status != B_ALREADY_RUNNING)
				fprintf(stderr, "BApplication(\"%s\"): %s\n", signature ? signature : "",
						be_strerror(status));
			exit(0);
		}
		*error = status;
		return;
	}
	if (error != NULL)
		*error = B_OK;
}

status_t
BApplication::_Start()
{
	BPrivate::AppStart start;
	start.signature = fSignature;
	start.port = BPrivate::TokenAccess::Token(this);
	status_t status = start.Begin();
	if (status != B_OK)
		return status;
	fAppFlags = start.flags;
	// Set once Begin() has succeeded, so a handed-over or failed start leaves be_app NULL.
	be_app = this;
	be_app_messenger = BMessenger(this);
	fRegistrationFile = start.registration;
	fRunningLock = start.runningLock;

	// What a new process sees before ReadyToRun(): the launcher's messages, then its
	// arguments, then B_READY_TO_RUN.
	for (BMessage* message : start.messages) {
		PostMessage(message);
		delete message;
	}
	// The messages were deleted above; without this the AppStart destructor would delete them
	// again.
	start.messages.clear();
	// The first entry is the program name, so a start without arguments posts no B_ARGV_RECEIVED.
	if (start.argv.size() > 1) {
		BMessage argv(B_ARGV_RECEIVED);
		start.FillArgv(&argv, start.argv[0].c_str());
		PostMessage(&argv);
	}
	PostMessage(B_READY_TO_RUN);
	return B_OK;
}

thread_id
BApplication::Run()
{
	if (fInitStatus != B_OK)
		return fInitStatus;
	if (fRunCalled)
		return B_BAD_VALUE;
	fRunCalled = true;
	// No thread is spawned: the caller becomes the looper thread. Queue owner and looper thread
	// are recorded before the lock is let go, so others that get the lock see them set.
	fThread = find_thread(NULL);
	fState->Queue().SetOwner(fThread);
	BPrivate::SetLooperThread(BPrivate::TokenAccess::Token(this), fThread);
	fState->Lock().ReleaseAll();
	// Only a running application can take a quit request: one that is only constructed
	// (a tool's, a benchmark's) is ended by the signals as before.
	BPrivate::WatchStopSignals(be_app_messenger);
	// Quit() may have been called before Run(); the loop is then skipped.
	if (!fQuitting)
		_Loop();
	BPrivate::ForgetStopSignals();
	// Handed back locked, as the constructor left it, for main to delete.
	Lock();
	return fThread;
}

void
BApplication::Quit()
{
	// Before Run(), or from the loop's own thread, a flag is enough. Any other thread has to queue
	// a message to wake the loop, then give up its holds on the lock so the loop can proceed.
	if (!fRunCalled || find_thread(NULL) == fThread) {
		fQuitting = true;
		return;
	}
	BMessage* quit = new BMessage(BPrivate::kQuitMessage);
	if (fState->Queue().Push(quit, B_INFINITE_TIMEOUT, true) != B_OK)
		delete quit;
	fState->Lock().ReleaseAll();
}

bool
BApplication::QuitRequested()
{
	return _QuitAllWindows();
}

bool
BApplication::_QuitAllWindows()
{
	// Works on a copy of the list, since closing a window shifts the indexes of those after it.
	std::vector<BLooper*> windows;
	for (int32 i = 0; BLooper* window = BPrivate::WindowLooperAt(i); i++)
		windows.push_back(window);
	for (BLooper* window : windows) {
		// Lock() fails for a window that went away meanwhile.
		if (!window->Lock())
			continue;
		// The first refusal stops the round; windows closed before it stay closed.
		if (!window->QuitRequested()) {
			window->Unlock();
			return false;
		}
		window->Quit();
	}
	return true;
}

void
BApplication::ReadyToRun()
{
}

void
BApplication::ArgvReceived(int32 argc, char** argv)
{
}

void
BApplication::RefsReceived(BMessage* message)
{
}

void
BApplication::AppActivated(bool active)
{
}

void
BApplication::AboutRequested()
{
}

void
BApplication::Pulse()
{
}

void
BApplication::SetPulseRate(bigtime_t rate)
{
	// The old runner goes first, so two rates never pulse together. A rate of 0 or less just stops
	// the pulse.
	delete fPulseRunner;
	fPulseRunner = NULL;
	fPulseRate = rate;
	if (rate > 0) {
		BMessage pulse(B_PULSE);
		fPulseRunner = new BMessageRunner(be_app_messenger, &pulse, rate);
	}
}

void
BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}

void
BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Hooks are for messages aimed at the application itself; the same codes sent to another
	// handler take the ordinary path.
	if (handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
	case B_ARGV_RECEIVED:
		_ArgvReceived(message);
		break;
	case B_REFS_RECEIVED:
		RefsReceived(message);
		break;
	case B_READY_TO_RUN:
		// A repeated B_READY_TO_RUN is swallowed, so the hook runs once.
		if (!fReadyToRunCalled) {
			fReadyToRunCalled = true;
			ReadyToRun();
		}
		break;
	case B_ABOUT_REQUESTED:
		AboutRequested();
		break;
	case B_PULSE:
		Pulse();
		break;
	case B_APP_ACTIVATED: {
		// A message without the "active" field counts as an activation.
		bool active = true;
		message->FindBool("active", &active);
		AppActivated(active);
		break;
	}
	default:
		BLooper::DispatchMessage(message, handler);
		break;
	}
}

void
BApplication::_ArgvReceived(BMessage* message)
{
	int32 argc = 0;
	if (message->FindInt32("argc", &argc) != B_OK || argc <= 0)
		return;
	std::vector<char*> argv;
	for (int32 i = 0; i < argc; i++) {
		const char* argument;
		// The strings found decide the count, not the claim: argc 3 with two strings calls the
		// hook with 2. The strings belong to the message, so the pointers hold only as long as it
		// does.
		if (message->FindString("argv", i, &argument) != B_OK)
			break;
		argv.push_back(const_cast<char*>(argument));
	}
	// Ends the list as C expects for argv; the count passed on leaves it out.
	argv.push_back(NULL);
	ArgvReceived((int32)argv.size() - 1, argv.data());
}

status_t
BApplication::GetAppInfo(app_info* info) const
{
	if (be_roster == NULL || fInitStatus != B_OK)
		return B_NO_INIT;
	return be_roster->GetRunningAppInfo(getpid(), info);
}

int32
BApplication::CountWindows() const
{
	return BPrivate::CountWindows();
}

BWindow*
BApplication::WindowAt(int32 index) const
{
	return BPrivate::WindowAt(index);
}

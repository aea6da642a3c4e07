#include "app/StopSignals.h"

#include <AppDefs.h>
#include <Message.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <mutex>

#include "app/LayerThread.h"

namespace BPrivate {

namespace {

const int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
const int kSignalCount = sizeof(kStopSignals) / sizeof(kStopSignals[0]);

int sPipe[2] = {-1, -1};
pid_t sOwner = -1;
bool sInstalled[kSignalCount];
std::mutex sLock;
BMessenger sApplication;

void
NoteStop(int signal)
{
	// A child between fork and exec shares the pipe: it ends as it would have.
	if (getpid() != sOwner) {
		::signal(signal, SIG_DFL);
		raise(signal);
		return;
	}
	int saved = errno;
	char byte = 0;
	// Never blocks: a pipe full of signals already says enough.
	(void)!write(sPipe[1], &byte, 1);
	errno = saved;
}

// One quit request for the signals that came together; more only ask again.
void
WatchLoop()
{
	char bytes[64];
	while (true) {
		ssize_t count = read(sPipe[0], bytes, sizeof(bytes));
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0)
			return;
		BMessenger application;
		{
			std::lock_guard<std::mutex> lock(sLock);
			application = sApplication;
		}
		if (application.IsValid())
			application.SendMessage(B_QUIT_REQUESTED);
	}
}

bool
StartWatching()
{
	if (sOwner == getpid())
		return true;
	if (pipe2(sPipe, O_CLOEXEC) != 0)
		return false;
	fcntl(sPipe[1], F_SETFL, O_NONBLOCK);
	status_t status = StartLayerThread("stop signals", WatchLoop);
	if (status != B_OK) {
		fprintf(stderr, "be: stop signals end the application at once: %s\n", strerror(status));
		close(sPipe[0]);
		close(sPipe[1]);
		return false;
	}
	sOwner = getpid();
	return true;
}

} // namespace

void
WatchStopSignals(const BMessenger& application)
{
	std::lock_guard<std::mutex> lock(sLock);
	if (!StartWatching())
		return;
	sApplication = application;
	for (int i = 0; i < kSignalCount; i++) {
		struct sigaction current;
		if (sigaction(kStopSignals[i], NULL, &current) != 0 || current.sa_handler != SIG_DFL ||
			(current.sa_flags & SA_SIGINFO) != 0)
			continue;
		struct sigaction action = {};
		action.sa_handler = NoteStop;
		sigemptyset(&action.sa_mask);
		// The same signal again ends the process at once, so that an application that
		// refuses to quit, or is stuck, can still be stopped.
		action.sa_flags = SA_RESTART | SA_RESETHAND;
		sInstalled[i] = sigaction(kStopSignals[i], &action, NULL) == 0;
	}
}

void
ForgetStopSignals()
{
	std::lock_guard<std::mutex> lock(sLock);
	for (int i = 0; i < kSignalCount; i++) {
		if (sInstalled[i])
			signal(kStopSignals[i], SIG_DFL);
		sInstalled[i] = false;
	}
	sApplication = BMessenger();
}

} // namespace BPrivate

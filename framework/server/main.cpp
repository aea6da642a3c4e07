// parlora-server: the IM server, a background application.
#include "ParloraServer.h"

#include <Message.h>
#include <OS.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "tools/CommandLine.h"

static const char* kUsage =
	"usage: parlora-server\n"
	"The IM server: it posts every IM event to the clients that listen, keeps the clients'\n"
	"settings, and at its start launches each client whose \"auto_start\" setting is on.\n";

static int sSignalPipe[2] = {-1, -1};
// What the signal thread reads besides the signals: the server has ended.
static const char kEndWatch = 1;

static void
NoteSignal(int)
{
	int saved = errno;
	char byte = 0;
	// Never blocks: a pipe full of signals already says enough.
	(void)!write(sSignalPipe[1], &byte, 1);
	errno = saved;
}

// A stop asked for by a signal (the session ending, a service manager) is a quit request,
// so that the listeners get what is still queued for them. A handler, not a blocked mask:
// the programs the server launches start with the default handling. Installed before
// anything else of the program runs, so a signal during the start is a quit request too.
__attribute__((constructor(101))) static void
NoteSignals()
{
	if (pipe2(sSignalPipe, O_CLOEXEC) != 0)
		return;
	fcntl(sSignalPipe[1], F_SETFL, O_NONBLOCK);
	struct sigaction action = {};
	action.sa_handler = NoteSignal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	for (int signal : {SIGTERM, SIGINT, SIGHUP})
		sigaction(signal, &action, NULL);
}

// A quit request waits this long at a time for room in the server's queue.
static const bigtime_t kAskTimeout = 100000;

// The next byte of the pipe: true with a signal, false once the server has ended (or the
// pipe broke). With `wait` false, also false at once when nothing is there.
static bool
NextSignal(bool wait)
{
	while (true) {
		pollfd ready = {sSignalPipe[0], POLLIN, 0};
		int polled = poll(&ready, 1, wait ? -1 : 0);
		if (polled < 0 && errno == EINTR)
			continue;
		if (polled == 0)
			return true;
		char byte;
		ssize_t count = polled > 0 ? read(sSignalPipe[0], &byte, 1) : -1;
		if (count < 0 && errno == EINTR)
			continue;
		return count > 0 && byte != kEndWatch;
	}
}

// Turns the first signal, noted before or after this starts, into a quit request to
// `server`; a quit request is never refused, so the later ones are only taken off the
// pipe. A messenger, not be_app: a signal that comes while the application is going away
// finds no looper. A full queue is waited on a while at a time, so that the end of the
// server is still seen.
static int32
WatchSignals(void* data)
{
	BMessenger server = *static_cast<BMessenger*>(data);
	bool asked = false;
	while (NextSignal(true)) {
		while (!asked) {
			BMessage quit(B_QUIT_REQUESTED);
			status_t status = server.SendMessage(&quit, (BHandler*)NULL, kAskTimeout);
			if (status != B_TIMED_OUT && status != B_WOULD_BLOCK)
				asked = true;
			else if (!NextSignal(false))
				return B_OK;
		}
	}
	return B_OK;
}

int
main(int argc, char** argv)
{
	// Arguments a launch hands over are the application's; only options are read here.
	BPrivate::CommandLine line("parlora-server", kUsage);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	ParloraServer server;
	BMessenger messenger(&server);
	thread_id watch = -1;
	if (sSignalPipe[0] >= 0) {
		watch = spawn_thread(WatchSignals, "signal watch", B_NORMAL_PRIORITY, &messenger);
		if (watch >= 0)
			resume_thread(watch);
		else {
			fprintf(stderr, "parlora-server: stop signals are not watched: %s\n", strerror(watch));
		}
	}
	server.Run();
	if (watch >= 0) {
		char end = kEndWatch;
		while (write(sSignalPipe[1], &end, 1) < 0 && (errno == EINTR || errno == EAGAIN))
			;
		wait_for_thread(watch, NULL);
	}
	return 0;
}

// parlora-server: the IM server, a background application.
#include "ParloraServer.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "tools/CommandLine.h"

static const char* kUsage =
	"usage: parlora-server\n"
	"The IM server: it posts every IM event to the clients that listen, keeps the clients'\n"
	"settings, and at its start launches each client whose \"auto_start\" setting is on.\n";

static int sSignalPipe[2] = {-1, -1};

static void
NoteSignal(int)
{
	char byte = 0;
	(void)!write(sSignalPipe[1], &byte, 1);
}

// A stop asked for by a signal (the session ending, a service manager) is a quit request,
// so that the listeners get what is still queued for them. A handler, not a blocked mask:
// the programs the server launches start with the default handling.
static void
QuitOnSignals()
{
	if (pipe2(sSignalPipe, O_CLOEXEC) != 0)
		return;
	struct sigaction action = {};
	action.sa_handler = NoteSignal;
	sigemptyset(&action.sa_mask);
	action.sa_flags = SA_RESTART;
	for (int signal : {SIGTERM, SIGINT, SIGHUP})
		sigaction(signal, &action, NULL);
	std::thread([] {
		char byte;
		while (read(sSignalPipe[0], &byte, 1) > 0 || errno == EINTR)
			be_app->PostMessage(B_QUIT_REQUESTED);
	}).detach();
}

int
main(int argc, char** argv)
{
	// Arguments a launch hands over are the application's; only options are read here.
	BPrivate::CommandLine line("parlora-server", kUsage);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	ParloraServer server;
	QuitOnSignals();
	server.Run();
	return 0;
}

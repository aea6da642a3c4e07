// Makes one call of the layer that starts a thread, in a process left too little address
// space for another stack, and prints the status it gave:
//   be-test-thread-start spawn_thread|looper|runner|listen
//   be-test-thread-start send TEAM PORT TOKEN
// or, already connected, sends a message of 32 MB there, for which there is no room:
//   be-test-thread-start send-large TEAM PORT TOKEN
// A fresh process for it: a forked one would find the stacks of its parent's threads free.
#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <OS.h>
#include <TypeConstants.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <functional>
#include <string>

#include "app/Transport.h"

namespace {

int32
DoNothing(void*)
{
	return B_OK;
}

long
VirtualKilobytes()
{
	FILE* status = fopen("/proc/self/status", "r");
	long size = -1;
	char line[256];
	while (status != NULL && fgets(line, sizeof(line), status) != NULL) {
		if (strncmp(line, "VmSize:", 7) == 0)
			size = atol(line + 7);
	}
	if (status != NULL)
		fclose(status);
	return size;
}

// The call of `what`, with what it needs made while there is still room.
std::function<status_t()>
Prepare(const std::string& what, char** argv)
{
	if (what == "spawn_thread") {
		return [] {
			thread_id thread = spawn_thread(DoNothing, "nothing", B_NORMAL_PRIORITY, NULL);
			return thread < 0 ? (status_t)thread : B_OK;
		};
	}
	if (what == "looper") {
		return [] {
			thread_id thread = (new BLooper("unstarted"))->Run();
			return thread < 0 ? (status_t)thread : B_OK;
		};
	}
	if (what == "runner") {
		BLooper* target = new BLooper("target");
		target->Run();
		return [target] {
			BMessage tick('TICK');
			return BMessageRunner(BMessenger(target), &tick, 1000000).InitCheck();
		};
	}
	if (what == "listen")
		return [] { return BPrivate::StartListening(); };
	if (what == "send" && argv[2] != NULL && argv[3] != NULL && argv[4] != NULL) {
		BMessenger target;
		target.SetTo(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
		return [target] { return target.SendMessage('PING'); };
	}
	if (what == "send-large" && argv[2] != NULL && argv[3] != NULL && argv[4] != NULL) {
		BMessenger target;
		target.SetTo(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
		if (target.SendMessage('PING') != B_OK)
			return nullptr;
		auto* large = new BMessage('LARG');
		std::string filler(32 * 1024 * 1024, 'f');
		large->AddData("filler", B_RAW_TYPE, filler.data(), (ssize_t)filler.size());
		return [target, large] { return target.SendMessage(large); };
	}
	return nullptr;
}

} // namespace

int
main(int argc, char** argv)
{
	std::function<status_t()> call = argc >= 2 ? Prepare(argv[1], argv) : nullptr;
	if (call == nullptr) {
		fprintf(stderr,
				"usage: %s spawn_thread|looper|runner|listen | send|send-large TEAM PORT TOKEN\n",
				argv[0]);
		return 2;
	}
	rlimit tight;
	getrlimit(RLIMIT_AS, &tight);
	tight.rlim_cur = (rlim_t)VirtualKilobytes() * 1024 + 4 * 1024 * 1024;
	if (setrlimit(RLIMIT_AS, &tight) != 0) {
		perror("setrlimit");
		return 1;
	}
	printf("%d\n", (int)call());
	return 0;
}

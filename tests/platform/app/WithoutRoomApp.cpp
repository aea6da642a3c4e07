// Makes one call of the layer in a process left too little address space for another stack
// or a large buffer, and prints the status it gave:
//   be-test-without-room spawn_thread|looper|runner|listen
//   be-test-without-room send TEAM PORT TOKEN
// or, already connected, sends a message of 32 MB there, for which there is no room:
//   be-test-without-room send-large TEAM PORT TOKEN
// or asks for a buffer of a size the caller gives, beyond the room left:
//   be-test-without-room malloc-io-size|malloc-io-write|malloc-io-past-the-end|
//       message-add|message-replace|message-unflatten|message-unflatten-stream|
//       string-lock|string-set|string-append|bitmap
// A fresh process for it: a forked one would find the stacks of its parent's threads free.
#include <Bitmap.h>
#include <DataIO.h>
#include <Looper.h>
#include <Message.h>
#include <MessageRunner.h>
#include <Messenger.h>
#include <OS.h>
#include <String.h>
#include <TypeConstants.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>

#include <functional>
#include <string>

#include "app/Transport.h"

namespace {

// Beyond the room left, below every bound the calls set themselves.
const size_t kLarge = 64 * 1024 * 1024;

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

// A string call that gives no status: B_NO_MEMORY when it left the string as it was.
status_t
Kept(const BString& string, const char* before)
{
	return string == before ? B_NO_MEMORY : B_OK;
}

// The calls that ask for a buffer of a size their caller gives, from nothing.
std::function<status_t()>
PrepareWithoutSource(const std::string& what)
{
	if (what == "malloc-io-size")
		return [] { return BMallocIO().SetSize(SIZE_MAX / 2); };
	if (what == "malloc-io-past-the-end") {
		return [] {
			char byte = 0;
			return (status_t)BMallocIO().WriteAt(1, &byte, SIZE_MAX);
		};
	}
	if (what == "string-lock")
		return
			[] { return BString("kept").LockBuffer((int32)kLarge) == NULL ? B_NO_MEMORY : B_OK; };
	if (what == "string-set") {
		return [] {
			BString string("kept");
			return Kept(string.SetTo('x', (int32)kLarge), "kept");
		};
	}
	if (what == "string-append") {
		return [] {
			BString string("kept");
			return Kept(string.Append('x', (int32)kLarge), "kept");
		};
	}
	if (what == "bitmap")
		return [] { return BBitmap(BRect(0, 0, 4095, 4095), B_RGBA32).InitCheck(); };
	return nullptr;
}

// The calls that copy a buffer of a size their caller gives. The source is made while there
// is room; only the copy cannot be had.
std::function<status_t()>
PrepareWithSource(const std::string& what)
{
	if (what != "malloc-io-write" && what.rfind("message-", 0) != 0)
		return nullptr;
	auto* source = new std::string(kLarge, 'f');
	if (what == "malloc-io-write")
		return [source] { return (status_t)BMallocIO().Write(source->data(), source->size()); };
	if (what == "message-add") {
		return [source] {
			BMessage message;
			return message.AddData("large", B_RAW_TYPE, source->data(), (ssize_t)source->size());
		};
	}
	if (what == "message-replace") {
		return [source] {
			BMessage message;
			message.AddData("large", B_RAW_TYPE, "f", 1, false);
			return message.ReplaceData("large", B_RAW_TYPE, source->data(),
									   (ssize_t)source->size());
		};
	}
	if (what == "message-unflatten" || what == "message-unflatten-stream") {
		BMessage large;
		large.AddData("large", B_RAW_TYPE, source->data(), (ssize_t)source->size());
		auto* flat = new std::string(large.FlattenedSize(), '\0');
		large.Flatten(flat->data(), flat->size());
		delete source;
		if (what == "message-unflatten")
			return [flat] { return BMessage().Unflatten(flat->data(), flat->size()); };
		return [flat] {
			BMemoryIO stream(flat->data(), flat->size());
			return BMessage().Unflatten(&stream);
		};
	}
	return nullptr;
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
	std::function<status_t()> call = PrepareWithoutSource(what);
	return call != nullptr ? call : PrepareWithSource(what);
}

} // namespace

int
main(int argc, char** argv)
{
	std::function<status_t()> call = argc >= 2 ? Prepare(argv[1], argv) : nullptr;
	if (call == nullptr) {
		fprintf(stderr,
				"usage: %s spawn_thread|looper|runner|listen | send|send-large TEAM PORT TOKEN | "
				"malloc-io-size|malloc-io-write|malloc-io-past-the-end|message-add|"
				"message-replace|message-unflatten|message-unflatten-stream|string-lock|"
				"string-set|string-append|bitmap\n",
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

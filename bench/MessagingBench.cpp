// Messages per second between two loopers of one process, and between two processes, the
// latter beside its floor (floor-messaging: one write per frame) in the same run. The second
// benchmark runs this same program as the peer ("--peer").
#include <benchmark/benchmark.h>

#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

#include "app/Transport.h"
#include "BenchSupport.h"

namespace {

const char* kPeerSignature = "application/x-vnd.bench-peer";
std::string sSelf;
// Where the floor writes its answer.
std::string sBoot;

BMessage
TypicalMessage()
{
	BMessage message('SEQ ');
	message.AddInt32("index", 0);
	message.AddString("contact", "alice@example.org");
	return message;
}

// Sends the message in batches of a thousand while the benchmark runs; how many it sent.
int64
SendBatches(benchmark::State& state, BMessenger& target, BMessage& message)
{
	int64 sent = 0;
	for (auto _ : state) {
		for (int i = 0; i < 1000; i++)
			target.SendMessage(&message);
		sent += 1000;
	}
	return sent;
}

class Counter : public BLooper
{
public:
	Counter() : BLooper("counter") {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'SEQ ')
			fCount.fetch_add(1, std::memory_order_relaxed);
	}
	std::atomic<int64> fCount{0};
};

void
BM_LooperToLooper(benchmark::State& state)
{
	auto* counter = new Counter;
	counter->Run();
	BMessenger target(counter);
	BMessage message = TypicalMessage();
	int64 sent = SendBatches(state, target, message);
	while (counter->fCount.load() < sent)
		snooze(100);
	state.SetItemsProcessed(sent);
	counter->Lock();
	counter->Quit();
}
BENCHMARK(BM_LooperToLooper)->UseRealTime();

class PeerApp : public BApplication
{
public:
	PeerApp() : BApplication(kPeerSignature) {}
	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'SEQ ')
			fCount++;
		else if (message->what == 'DONE') {
			BMessage reply('DONR');
			reply.AddInt64("count", fCount);
			message->SendReply(&reply);
		} else
			BApplication::MessageReceived(message);
	}
	int64 fCount = 0;
};

void
BM_ProcessToProcess(benchmark::State& state)
{
	pid_t peer = fork();
	if (peer == 0) {
		execl(sSelf.c_str(), sSelf.c_str(), "--peer", (char*)NULL);
		_exit(127);
	}
	BMessenger target;
	for (int i = 0; i < 2000 && !target.IsValid(); i++) {
		target = BMessenger(kPeerSignature, peer);
		snooze(5000);
	}
	if (!target.IsValid()) {
		state.SkipWithError("the peer did not start");
		kill(peer, SIGKILL);
		waitpid(peer, NULL, 0);
		return;
	}
	BMessage message = TypicalMessage();
	auto start = std::chrono::steady_clock::now();
	int64 sent = SendBatches(state, target, message);
	// Counted only once the peer has them all.
	BMessage reply;
	target.SendMessage('DONE', &reply);
	std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
	if (reply.GetInt64("count", 0) != sent)
		state.SkipWithError("the peer lost messages");
	state.SetItemsProcessed(sent);
	kill(peer, SIGTERM);
	waitpid(peer, NULL, 0);

	// The same frames, one write each.
	size_t frame = sizeof(BPrivate::FrameHeader) + message.FlattenedSize();
	double floor = bench::RunFloor(
		{bench::Floor("floor-messaging"), std::to_string(sent), std::to_string(frame)},
		sBoot + "/floor-messaging.out");
	double ratio = sent / elapsed.count() / floor;
	state.counters["vs_floor"] = ratio;
	bench::PrintGoal("process to process messages/s vs floor-messaging", ratio, 2, true);
}
BENCHMARK(BM_ProcessToProcess)->Iterations(500)->UseRealTime();

} // namespace

int
main(int argc, char** argv)
{
	if (argc > 1 && strcmp(argv[1], "--peer") == 0) {
		PeerApp app;
		app.Run();
		return 0;
	}
	// Never the user's own boot folder.
	std::unique_ptr<bench::BootFolder> boot;
	if (getenv("BE_BOOT") == NULL)
		boot = std::make_unique<bench::BootFolder>("messaging");
	sBoot = getenv("BE_BOOT");
	char self[4096];
	ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	sSelf = length > 0 ? std::string(self, length) : argv[0];
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}

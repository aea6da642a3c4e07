// IM_Flarecast on the headless display: from an event handed to the IM server (as
// parlora-post hands it) to the entry drawn in the popper's window. The popper's inspection
// service tells the size of the window's last picture and when it came, on the clock that
// every process shares; each entry adds one line's height.
//   BM_EntryLatency: 40 status changes (as many as the screen shows), 10 ms apart; the 50th
//   and 99th percentile and the greatest time to each entry's picture (goal: p99 at most
//   20 ms).
//   BM_BurstOf1000: 1,000 events in one hand-over, to the popper and to a bare listener in
//   this process; the time until the popper's picture shows all of them (the entries that
//   fit and "N more" for the rest), against the listener's time to receive them, at the
//   slowest of five rounds (goal: at most 5 times the listener's).
//   BM_TreeDuringFlood: 10,000 events in one hand-over while the popper's view tree is asked
//   for again and again; the slowest answer (goal: at most 100 ms).
#include <benchmark/benchmark.h>

#include <AppDefs.h>
#include <Font.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <math.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "EventSender.h"
#include "IMEvents.h"
#include "interface/InspectProtocol.h"
#include "Manager.h"
#include "ServerLink.h"

using bench::Program;
using bench::Spawn;
using bench::Wait;

namespace {

struct Picture
{
	int32 handle = -1;
	int32 height = 0;
	bigtime_t drawn = 0;
	bool shown = false;
};

// The server and the popper in a boot folder of their own, for the whole run (this process
// speaks to them, and its own socket stays in the runtime folder of its first boot folder),
// and a look at the popper's window through its inspection service.
class PopperRig
{
public:
	PopperRig() : fBoot("flarecast")
	{
		fServer = Spawn({Program("parlora-server")});
		if (!bench::WaitFor(
				[] {
					BMessenger server;
					return IM::GetServer(&server, false) == B_OK;
				},
				std::chrono::seconds(20)))
			throw std::runtime_error("parlora-server did not come up");
		StartPopper();
	}

	~PopperRig()
	{
		StopPopper();
		kill(fServer, SIGTERM);
		Wait(fServer);
	}

	// A popper of its own for a round that leaves more than the screen shows.
	void StartPopper()
	{
		std::string output = fBoot.Path() + "/popper.out";
		fPopper = Spawn({Program("IM_Flarecast")}, output.c_str());
		// It prints its templates once it listens.
		if (!bench::WaitFor(
				[&] { return bench::ReadFile(output).find("Status: ") != std::string::npos; },
				std::chrono::seconds(20)))
			throw std::runtime_error("IM_Flarecast did not start");
		std::ifstream portFile(BPrivate::InspectorPortFile(fPopper));
		int32 port;
		if (!(portFile >> port))
			throw std::runtime_error("IM_Flarecast has no inspection service");
		fInspector.SetTo(fPopper, port, B_PREFERRED_TOKEN);
	}

	// Asked to quit, so that it stops listening and the server posts nothing more to it.
	void StopPopper()
	{
		BMessenger popper("application/x-vnd.quendra.IM_Flarecast", fPopper);
		if (popper.SendMessage(B_QUIT_REQUESTED) != B_OK)
			kill(fPopper, SIGTERM);
		Wait(fPopper);
	}

	Picture Look()
	{
		BMessage request(BPrivate::kInspectWindows);
		BMessage reply = _Ask(&request);
		Picture picture;
		const char* title;
		for (int32 i = 0; reply.FindString("title", i, &title) == B_OK; i++) {
			if (strcmp(title, "InfoWindow") == 0) {
				reply.FindInt32("handle", i, &picture.handle);
				reply.FindInt32("drawn_height", i, &picture.height);
				reply.FindInt64("drawn", i, &picture.drawn);
				reply.FindBool("shown", i, &picture.shown);
			}
		}
		return picture;
	}

	// The lines of an answer about the window: its view tree or the texts it drew.
	std::vector<std::string> Lines(uint32 what, int32 handle)
	{
		BMessage request(what);
		request.AddInt32("handle", handle);
		BMessage reply = _Ask(&request);
		std::vector<std::string> lines;
		const char* line;
		for (int32 i = 0; reply.FindString("line", i, &line) == B_OK; i++)
			lines.push_back(line);
		return lines;
	}

	// Once the entries of an earlier round went.
	void WaitUntilHidden()
	{
		if (!bench::WaitFor([&] { return !Look().shown; }, std::chrono::seconds(30)))
			throw std::runtime_error("the popper's entries never went");
	}

	static PopperRig& Get()
	{
		static PopperRig sRig;
		return sRig;
	}

private:
	BMessage _Ask(BMessage* request)
	{
		BMessage reply;
		status_t status = fInspector.SendMessage(request, &reply, 2000000, 2000000);
		if (status != B_OK || reply.what != B_REPLY)
			throw std::runtime_error(std::string("IM_Flarecast does not answer: ") +
									 strerror(status));
		return reply;
	}

	bench::BootFolder fBoot;
	pid_t fServer = -1;
	pid_t fPopper = -1;
	BMessenger fInspector;
};

// A client that does nothing but count the events, as fast as they can come.
class BareListener : public BLooper
{
public:
	BareListener() : BLooper("bare listener")
	{
		Run();
		fManager = new IM::Manager(BMessenger(this));
		if (fManager->StartListening() != B_OK)
			throw std::runtime_error("the bare listener cannot listen");
	}

	// When `count` more events have come; 0 while they have not.
	void Expect(int32 count)
	{
		fExpected = fReceived + count;
		fDone = 0;
	}
	bigtime_t Done() const { return fDone; }

	void MessageReceived(BMessage* message) override
	{
		if (message->what != kIMEvent)
			return BLooper::MessageReceived(message);
		if (++fReceived == fExpected)
			fDone = system_time();
	}

	static BareListener& Get()
	{
		static BareListener* sListener = new BareListener();
		return *sListener;
	}

private:
	IM::Manager* fManager;
	std::atomic<int64> fReceived{0};
	std::atomic<int64> fExpected{-1};
	std::atomic<bigtime_t> fDone{0};
};

// Every picture the window draws while it runs, by polling the inspection service.
class PictureLog
{
public:
	explicit PictureLog(PopperRig& rig) : fRig(rig)
	{
		fThread = std::thread([this] {
			bigtime_t lastDrawn = -1;
			while (!fStop) {
				Picture picture = fRig.Look();
				if (picture.shown && picture.drawn != lastDrawn) {
					std::lock_guard<std::mutex> lock(fLock);
					fPictures.push_back(picture);
					lastDrawn = picture.drawn;
				}
				// The picture's own time is what counts, so a look every 2 ms
				// sees each of them (10 ms apart) without loading the popper.
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
		});
	}
	~PictureLog() { Stop(); }

	void Stop()
	{
		fStop = true;
		if (fThread.joinable())
			fThread.join();
	}

	// When a picture at least `height` high came first; 0 while none has.
	bigtime_t FirstAtLeast(int32 height)
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (const Picture& picture : fPictures) {
			if (picture.height >= height)
				return picture.drawn;
		}
		return 0;
	}

private:
	PopperRig& fRig;
	std::thread fThread;
	std::atomic<bool> fStop{false};
	std::mutex fLock;
	std::vector<Picture> fPictures;
};

BMessage
StatusChange(int index)
{
	BMessage event(kIMEvent);
	event.AddInt32(kIMWhatField, kIMStatusChanged);
	event.AddString(kIMProtocolField, "jabber");
	event.AddString(kIMIdField, "contact@example.org");
	event.AddString(kIMStatusField, ("away " + std::to_string(index)).c_str());
	event.AddString(kIMOldStatusField, "online");
	return event;
}

// The window's picture height with `count` one-line entries: the frame's 30 rows, each
// entry a line and 2 rows more, one row between entries, the window's size rounded.
int32
PictureHeight(int count)
{
	font_height height;
	be_plain_font->GetHeight(&height);
	float entry = height.ascent + height.descent + height.leading + 2;
	float y = 25 + count * (entry + 1);
	return int32(floorf((y - 1) + 5 + 0.5f)) + 1;
}

void
Send(const std::vector<BMessage>& events)
{
	int32 accepted = 0;
	BString error;
	if (SendEvents(events, &accepted, &error) != B_OK)
		throw std::runtime_error(std::string("the server refused events: ") + error.String());
}

bigtime_t
WaitForPicture(PictureLog& log, int32 height)
{
	bigtime_t drawn = 0;
	if (!bench::WaitFor([&] { return (drawn = log.FirstAtLeast(height)) != 0; },
						std::chrono::seconds(30)))
		throw std::runtime_error("the popper never drew " + std::to_string(height) + " rows");
	return drawn;
}

void
BM_EntryLatency(benchmark::State& state)
{
	const int kEvents = 40;
	for (auto _ : state) {
		try {
			PopperRig& rig = PopperRig::Get();
			rig.WaitUntilHidden();
			PictureLog log(rig);
			std::vector<bigtime_t> handed;
			auto next = std::chrono::steady_clock::now();
			for (int i = 0; i < kEvents; i++) {
				std::this_thread::sleep_until(next);
				next += std::chrono::milliseconds(10);
				handed.push_back(system_time());
				Send({StatusChange(i)});
			}
			std::vector<double> latencies;
			for (int i = 0; i < kEvents; i++)
				latencies.push_back((WaitForPicture(log, PictureHeight(i + 1)) - handed[i]) /
									1000.0);
			log.Stop();
			std::sort(latencies.begin(), latencies.end());
			state.SetIterationTime(latencies.back() / 1000);
			state.counters["p50_ms"] = latencies[kEvents / 2 - 1];
			state.counters["p99_ms"] = latencies[size_t(ceil(kEvents * 0.99)) - 1];
			bench::PrintGoal("event to its entry drawn, p99 ms",
							 latencies[size_t(ceil(kEvents * 0.99)) - 1], 20, false);
			state.counters["max_ms"] = latencies.back();
		} catch (const std::exception& error) {
			state.SkipWithError(error.what());
			break;
		}
	}
}

// What the popper's picture shows: its entries and, from the waiting line, how many wait.
struct Shown
{
	size_t entries = 0;
	size_t waiting = 0;
	size_t dropped = 0;
};

Shown
ShownIn(const std::vector<std::string>& texts)
{
	Shown shown;
	for (const std::string& text : texts) {
		unsigned long waiting = 0, dropped = 0;
		if (text.rfind("InfoView\t", 0) == 0)
			shown.entries++;
		else if (sscanf(text.c_str(), "borderView\t%*s\t%lu more, %lu dropped", &waiting,
						&dropped) >= 1) {
			shown.waiting = waiting;
			shown.dropped = dropped;
		}
	}
	return shown;
}

// When the popper's picture first showed all `count` events: its entries plus those that
// wait and were dropped. Nothing is drawn again until the first entry's time is up, so the
// window's last picture, asked for after its texts, is the one that showed them all.
bigtime_t
WaitUntilAllShown(PopperRig& rig, size_t count, std::chrono::seconds timeout)
{
	int32 handle = rig.Look().handle;
	bigtime_t drawn = 0;
	if (!bench::WaitFor(
			[&] {
				Shown shown = ShownIn(rig.Lines(BPrivate::kInspectTexts, handle));
				drawn = rig.Look().drawn;
				return shown.entries + shown.waiting + shown.dropped == count;
			},
			timeout))
		throw std::runtime_error("the popper never showed all " + std::to_string(count));
	return drawn;
}

std::vector<BMessage>
StatusChanges(int count)
{
	std::vector<BMessage> events;
	for (int i = 0; i < count; i++)
		events.push_back(StatusChange(i));
	return events;
}

void
BM_BurstOf1000(benchmark::State& state)
{
	const int kEvents = 1000;
	double slowest = 0;
	double slowestRatio = 0;
	for (auto _ : state) {
		try {
			PopperRig& rig = PopperRig::Get();
			BareListener& listener = BareListener::Get();
			rig.StopPopper();
			rig.StartPopper();
			std::vector<BMessage> events = StatusChanges(kEvents);
			listener.Expect(kEvents);
			bigtime_t handed = system_time();
			Send(events);
			double popper =
				(WaitUntilAllShown(rig, kEvents, std::chrono::seconds(30)) - handed) / 1000.0;
			if (!bench::WaitFor([&] { return listener.Done() != 0; }, std::chrono::seconds(30)))
				throw std::runtime_error("the bare listener never had them all");
			double bare = (listener.Done() - handed) / 1000.0;
			state.SetIterationTime(popper / 1000);
			slowest = std::max(slowest, popper);
			slowestRatio = std::max(slowestRatio, popper / bare);
		} catch (const std::exception& error) {
			state.SkipWithError(error.what());
			break;
		}
	}
	state.counters["slowest_ms"] = slowest;
	state.counters["times_listener"] = slowestRatio;
	bench::PrintGoal("popper's burst of 1,000 drawn vs a bare listener receiving it, slowest",
					 slowestRatio, 5, false);
}

void
BM_TreeDuringFlood(benchmark::State& state)
{
	const int kEvents = 10000;
	double slowest = 0;
	for (auto _ : state) {
		try {
			PopperRig& rig = PopperRig::Get();
			rig.StopPopper();
			rig.StartPopper();
			int32 handle = rig.Look().handle;
			std::vector<BMessage> events = StatusChanges(kEvents);
			std::thread sender([&] { Send(events); });
			std::vector<double> answers;
			auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
			for (;;) {
				bigtime_t asked = system_time();
				rig.Lines(BPrivate::kInspectTree, handle);
				answers.push_back((system_time() - asked) / 1000.0);
				Shown shown = ShownIn(rig.Lines(BPrivate::kInspectTexts, handle));
				if (shown.entries + shown.waiting + shown.dropped == size_t(kEvents))
					break;
				if (std::chrono::steady_clock::now() > deadline) {
					sender.join();
					throw std::runtime_error("the popper never showed all the flood");
				}
			}
			sender.join();
			std::sort(answers.begin(), answers.end());
			state.SetIterationTime(answers.back() / 1000);
			state.counters["answers"] = answers.size();
			state.counters["p50_ms"] = answers[answers.size() / 2];
			state.counters["max_ms"] = answers.back();
			slowest = std::max(slowest, answers.back());
		} catch (const std::exception& error) {
			state.SkipWithError(error.what());
			break;
		}
	}
	bench::PrintGoal("view tree answer during a flood of 10,000, slowest ms", slowest, 100, false);
}

} // namespace

BENCHMARK(BM_EntryLatency)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstOf1000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeDuringFlood)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// IM_Flarecast on the headless display: from an event handed to the IM server (as
// parlora-post hands it) to the entry drawn in the popper's window. The popper's inspection
// service tells the size of the window's last picture and when it came, on the clock that
// every process shares; each entry adds one line's height.
//   BM_EntryLatency: 200 status changes, 10 ms apart; the 50th and 99th percentile and the
//   greatest time to each entry's picture (goal: p99 at most 20 ms).
//   BM_BurstOf100: 100 events in one hand-over; the time until all 100 entries are drawn,
//   on average and at the slowest of five rounds (goal: at most 500 ms).
#include <benchmark/benchmark.h>

#include <AppDefs.h>
#include <Font.h>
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
#include "ServerLink.h"

using bench::Program;
using bench::Spawn;
using bench::Wait;

namespace {

struct Picture
{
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

	~PopperRig()
	{
		kill(fPopper, SIGTERM);
		Wait(fPopper);
		kill(fServer, SIGTERM);
		Wait(fServer);
	}

	Picture Look()
	{
		BMessage request(BPrivate::kInspectWindows);
		BMessage reply;
		Picture picture;
		status_t status = fInspector.SendMessage(&request, &reply, 2000000, 2000000);
		if (status != B_OK || reply.what != B_REPLY)
			throw std::runtime_error(std::string("IM_Flarecast does not answer: ") +
									 strerror(status));
		const char* title;
		for (int32 i = 0; reply.FindString("title", i, &title) == B_OK; i++) {
			if (strcmp(title, "InfoWindow") == 0) {
				reply.FindInt32("drawn_height", i, &picture.height);
				reply.FindInt64("drawn", i, &picture.drawn);
				reply.FindBool("shown", i, &picture.shown);
			}
		}
		return picture;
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
	bench::BootFolder fBoot;
	pid_t fServer = -1;
	pid_t fPopper = -1;
	BMessenger fInspector;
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
	const int kEvents = 200;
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
			state.counters["max_ms"] = latencies.back();
		} catch (const std::exception& error) {
			state.SkipWithError(error.what());
			break;
		}
	}
}

void
BM_BurstOf100(benchmark::State& state)
{
	const int kEvents = 100;
	double slowest = 0;
	for (auto _ : state) {
		try {
			PopperRig& rig = PopperRig::Get();
			rig.WaitUntilHidden();
			PictureLog log(rig);
			std::vector<BMessage> events;
			for (int i = 0; i < kEvents; i++)
				events.push_back(StatusChange(i));
			bigtime_t handed = system_time();
			Send(events);
			double elapsed = (WaitForPicture(log, PictureHeight(kEvents)) - handed) / 1000.0;
			state.SetIterationTime(elapsed / 1000);
			slowest = std::max(slowest, elapsed);
		} catch (const std::exception& error) {
			state.SkipWithError(error.what());
			break;
		}
	}
	state.counters["slowest_ms"] = slowest;
}

} // namespace

BENCHMARK(BM_EntryLatency)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BurstOf100)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Events per second end to end: parlora-post reads a stream of events, the IM server takes
// them and posts each to two listening clients, which check that all came in order.
#include <benchmark/benchmark.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"

using bench::Program;
using bench::ReadFile;
using bench::Spawn;
using bench::Wait;

namespace {

const int kEventsPerRound = 100000;

// The server in a boot folder of its own, and the stream of events, for the whole run.
class EventsRig
{
public:
	EventsRig() : fBoot("events")
	{
		fEvents = fBoot.Path() + "/events.jsonl";
		std::ofstream stream(fEvents);
		for (int i = 0; i < kEventsPerRound; i++) {
			stream << "{\"what\": \"IMme\", \"fields\": ["
					  "{\"name\": \"im_what\", \"type\": \"LONG\", \"values\": [4]}, "
					  "{\"name\": \"protocol\", \"type\": \"CSTR\", \"values\": [\"jabber\"]}, "
					  "{\"name\": \"id\", \"type\": \"CSTR\", \"values\": "
					  "[\"contact@example.org\"]}, "
					  "{\"name\": \"message\", \"type\": \"CSTR\", \"values\": "
					  "[\"A message of a typical length, some forty bytes.\"]}, "
					  "{\"name\": \"seq\", \"type\": \"LONG\", \"values\": ["
				   << i << "]}]}\n";
		}
		stream.close();
		fServer = Spawn({Program("parlora-server")});
	}

	~EventsRig()
	{
		kill(fServer, SIGTERM);
		Wait(fServer);
	}

	// Two listeners that end when every event came; the time from posting to both ends.
	double Round(int round)
	{
		std::vector<pid_t> listeners;
		std::vector<std::string> outs;
		for (int i = 0; i < 2; i++) {
			std::string out =
				fBoot.Path() + "/listener-" + std::to_string(round) + "-" + std::to_string(i);
			outs.push_back(out);
			listeners.push_back(Spawn({Program("parlora-test-listener"), "--out", out, "--expect",
									   std::to_string(kEventsPerRound)}));
		}
		for (const std::string& out : outs) {
			if (!bench::WaitFor([&] { return ReadFile(out).find("listening\n") == 0; },
								std::chrono::seconds(20)))
				throw std::runtime_error("a listener did not start");
		}

		auto start = std::chrono::steady_clock::now();
		if (Wait(Spawn({Program("parlora-post"), "--from", fEvents})) != 0)
			throw std::runtime_error("parlora-post failed");
		for (pid_t pid : listeners)
			Wait(pid);
		std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;

		std::string expected = "received " + std::to_string(kEventsPerRound) + " in order";
		for (const std::string& out : outs) {
			if (ReadFile(out).find(expected) == std::string::npos)
				throw std::runtime_error("a listener missed events: " + ReadFile(out));
		}
		return elapsed.count();
	}

private:
	bench::BootFolder fBoot;
	std::string fEvents;
	pid_t fServer = -1;
};

void
BM_EventsToTwoListeners(benchmark::State& state)
{
	EventsRig rig;
	int round = 0;
	for (auto _ : state) {
		try {
			state.SetIterationTime(rig.Round(round++));
		} catch (const std::exception& error) {
			state.SkipWithError(error.what());
			break;
		}
	}
	// Each event reached each of the two listeners: the rate per listener.
	state.SetItemsProcessed(state.iterations() * kEventsPerRound);
}

} // namespace

BENCHMARK(BM_EventsToTwoListeners)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Events per second end to end: parlora-post reads a stream of events, the IM server takes
// them and posts each to every listening client (2, and 32 for the server's fan-out), which
// check that all came in order.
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

	// Listeners that end when every event came; the time from posting to their ends.
	double Round(int round, int count)
	{
		std::vector<pid_t> listeners;
		std::vector<std::string> outs;
		for (int i = 0; i < count; i++) {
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
BM_EventsToListeners(benchmark::State& state)
{
	int listeners = state.range(0);
	EventsRig rig;
	int round = 0;
	std::vector<double> rates;
	for (auto _ : state) {
		try {
			double seconds = rig.Round(round++, listeners);
			state.SetIterationTime(seconds);
			rates.push_back(kEventsPerRound / seconds);
		} catch (const std::exception& error) {
			state.SkipWithError(error.what());
			return;
		}
	}
	// Each event reached each listener: the rate per listener.
	state.SetItemsProcessed(state.iterations() * kEventsPerRound);
	if (listeners == 32)
		bench::PrintGoal("server fan-out to 32 listeners, events/s each", bench::Median(rates),
						 80000, true);
}

} // namespace

BENCHMARK(BM_EventsToListeners)
	->Arg(2)
	->Arg(32)
	->Iterations(5)
	->UseManualTime()
	->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

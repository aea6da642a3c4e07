// parlora-log on a contact with 1,000,000 records in 3,000 day files, run as a user runs it:
// a search that finds almost nothing, and the whole log exported in each form, the output
// thrown away. The goals: the search within 1 s, the text export within 2 s, and at most
// 64 MB resident whatever the store's size (each day file is sorted on its own).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "LogStoreGenerator.h"

namespace {

// The store, made once for every benchmark.
class LogRig
{
public:
	LogRig() : fBoot("parlora-log")
	{
		std::filesystem::create_directories(fBoot.Path() + "/home/people");
		fPerson = fBoot.Path() + "/home/people/Ann Lindqvist";
		bench::LogStoreShape shape;
		shape.records = 1000000;
		shape.files = 3000;
		if (bench::GenerateLogStore(fPerson, shape) != B_OK)
			throw std::runtime_error("cannot make the store");
	}

	const std::string& Person() const { return fPerson; }

private:
	bench::BootFolder fBoot;
	std::string fPerson;
};

LogRig&
Rig()
{
	static LogRig rig;
	return rig;
}

void
RunParloraLog(benchmark::State& state, std::vector<std::string> options)
{
	std::vector<std::string> argv = {bench::Program("parlora-log")};
	argv.insert(argv.end(), options.begin(), options.end());
	argv.push_back(Rig().Person());
	long peak = 0;
	for (auto _ : state) {
		auto start = std::chrono::steady_clock::now();
		pid_t pid = bench::Spawn(argv, "/dev/null");
		int status = -1;
		struct rusage usage;
		if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
			WEXITSTATUS(status) != 0) {
			state.SkipWithError("parlora-log failed");
			return;
		}
		state.SetIterationTime(
			std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
		peak = std::max(peak, usage.ru_maxrss);
	}
	state.counters["peak_resident_MB"] = peak / 1024.0;
	state.SetItemsProcessed(state.iterations() * 1000000);
}

void
BM_Grep(benchmark::State& state)
{
	RunParloraLog(state, {"--grep", "Paris", "--grep", "tonight"});
}

void
BM_ExportText(benchmark::State& state)
{
	RunParloraLog(state, {});
}

void
BM_ExportJson(benchmark::State& state)
{
	RunParloraLog(state, {"--format", "json"});
}

void
BM_ExportHtml(benchmark::State& state)
{
	RunParloraLog(state, {"--format", "html"});
}

} // namespace

BENCHMARK(BM_Grep)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportText)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportJson)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportHtml)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

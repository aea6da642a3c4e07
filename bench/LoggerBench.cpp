// quillet: events per second from parlora-post through the IM server to the day files on
// disk, beside the floor of the same disk work (floor-logger) in the same run; the system
// calls it makes per event; and its rate with 10,000 contacts beside its rate with one.
#include <benchmark/benchmark.h>

#include <Entry.h>
#include <Message.h>
#include <Node.h>

#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"

using bench::Program;
using bench::Spawn;
using bench::Wait;
using Clock = std::chrono::steady_clock;

namespace {

const int kEventsPerRound = 50000;
const char kMessageText[] = "A message of a typical length, some forty bytes.";

uintmax_t
FolderSize(const std::string& folder)
{
	uintmax_t size = 0;
	std::error_code error;
	for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
		if (entry.is_regular_file(error))
			size += entry.file_size(error);
	}
	return size;
}

// The stored record of an event to contact0: what the floor writes per event.
size_t
RecordSize(const entry_ref& contact)
{
	BMessage event('IMme');
	event.AddInt32("im_what", 4);
	event.AddRef("contact", &contact);
	event.AddString("protocol", "jabber");
	event.AddString("id", "contact@example.org");
	event.AddString("message", kMessageText);
	event.AddInt32("time_t", 0);
	return event.FlattenedSize();
}

// The server and the logger in a boot folder of their own, for the whole run, and a round
// of events for CONTACTS contacts in turn. Each round begins with an event of the contact
// "first" and ends with one of "last": the logger writes in order, so the round's records
// are on disk between the moments that those two contacts' folders grow.
class LoggerRig
{
public:
	LoggerRig(const char* name, int contacts, int events = kEventsPerRound)
		: fBoot(name), fContacts(contacts), fEventCount(events)
	{
		fStoreRoot = fBoot.Path() + "/home/Logs/IM/binlog/";
		fServer = Spawn({Program("parlora-server")});
		fLogger = Spawn({Program("quillet")});
		if (!bench::WaitFor([&] { return std::filesystem::is_directory(fStoreRoot); },
							std::chrono::seconds(20)))
			throw std::runtime_error("quillet did not start");
		MakeEvents();
	}

	~LoggerRig()
	{
		for (pid_t pid : {fLogger, fServer}) {
			kill(pid, SIGTERM);
			Wait(pid);
		}
	}

	// One round: the seconds from the round's first record to its last, the logger's own
	// time (parlora-post reads its whole stream before it posts); `posted`, when given,
	// takes the seconds from starting parlora-post to the last record. Throws when the
	// records never all landed.
	double PostRound(double* posted = NULL)
	{
		fBoot.Enter();
		uintmax_t first = MarkerSize("first");
		uintmax_t last = MarkerSize("last");
		auto start = Clock::now();
		pid_t poster = Spawn({Program("parlora-post"), "--from", fEvents});
		Clock::time_point began, ended;
		bool landed =
			bench::WaitFor([&] { return MarkerSize("first") > first; }, std::chrono::seconds(300));
		began = Clock::now();
		landed = landed && bench::WaitFor([&] { return MarkerSize("last") > last; },
										  std::chrono::seconds(300));
		ended = Clock::now();
		if (Wait(poster) != 0)
			throw std::runtime_error("parlora-post failed");
		if (!landed)
			throw std::runtime_error("not every record reached the disk");
		if (posted != NULL)
			*posted = std::chrono::duration<double>(ended - start).count();
		return std::chrono::duration<double>(ended - began).count();
	}

	int Events() const { return fEventCount; }
	pid_t Logger() const { return fLogger; }
	const std::string& Boot() const { return fBoot.Path(); }
	size_t RecordBytes() const { return fRecordBytes; }

private:
	// What the marker contact's log folder holds: 0 before its first record.
	uintmax_t MarkerSize(const char* marker)
	{
		std::string& folder = fMarkerFolders[marker];
		if (folder.empty()) {
			BNode person((fPeople + "/" + marker).c_str());
			char name[256];
			ssize_t length = person.ReadAttr("IM:binarylog", B_STRING_TYPE, 0, name, sizeof(name));
			if (length <= 0)
				return 0;
			folder = fStoreRoot + std::string(name, length);
		}
		return FolderSize(folder);
	}

	// The stream that parlora-post reads: the contacts' refs carry their folder's path, by
	// which the host finds the People files.
	void MakeEvents()
	{
		fPeople = fBoot.Path() + "/home/people";
		std::filesystem::create_directories(fPeople);
		struct stat folder;
		if (stat(fPeople.c_str(), &folder) != 0)
			throw std::runtime_error("no people folder");
		std::vector<std::string> names{"first"};
		for (int i = 0; i < fEventCount; i++)
			names.push_back("contact" + std::to_string(i % fContacts));
		names.push_back("last");
		std::ofstream(fPeople + "/first").close();
		std::ofstream(fPeople + "/last").close();
		for (int i = 0; i < fContacts; i++)
			std::ofstream(fPeople + "/contact" + std::to_string(i)).close();
		entry_ref contact;
		BEntry((fPeople + "/contact0").c_str()).GetRef(&contact);
		fRecordBytes = RecordSize(contact);

		fEvents = fBoot.Path() + "/events.jsonl";
		std::ofstream stream(fEvents);
		for (size_t i = 0; i < names.size(); i++) {
			stream << "{\"what\": \"IMme\", \"fields\": [{\"name\": \"im_what\", \"type\": "
					  "\"LONG\", \"values\": ["
				   << (i % 2 == 0 ? 4 : 3)
				   << "]}, {\"name\": \"contact\", \"type\": \"RREF\", \"values\": "
					  "[{\"device\": "
				   << folder.st_dev << ", \"directory\": " << folder.st_ino << ", \"name\": \""
				   << names[i] << "\", \"directory_path\": \"" << fPeople
				   << "\"}]}, {\"name\": \"protocol\", \"type\": \"CSTR\", \"values\": "
					  "[\"jabber\"]}, {\"name\": \"id\", \"type\": \"CSTR\", \"values\": "
					  "[\"contact@example.org\"]}, {\"name\": \"message\", \"type\": \"CSTR\", "
					  "\"values\": [\""
				   << kMessageText << "\"]}]}\n";
		}
	}

	bench::BootFolder fBoot;
	int fContacts;
	int fEventCount;
	std::string fStoreRoot;
	std::string fPeople;
	std::string fEvents;
	std::map<std::string, std::string> fMarkerFolders;
	size_t fRecordBytes = 0;
	pid_t fServer = -1;
	pid_t fLogger = -1;
};

// The floor's events per second for the same contacts and records, in a folder of its own.
double
FloorRate(const LoggerRig& rig, int contacts, int round)
{
	std::string folder = rig.Boot() + "/floor-" + std::to_string(round);
	std::filesystem::create_directories(folder);
	double rate = bench::RunFloor({bench::Floor("floor-logger"), folder, std::to_string(contacts),
								   std::to_string(rig.Events()), std::to_string(rig.RecordBytes())},
								  folder + ".out");
	std::error_code error;
	std::filesystem::remove_all(folder, error);
	return rate;
}

// Runs a round per iteration, the seconds it gives the iteration's time; false when one
// failed, which the benchmark then says.
template <typename Round>
bool
RunRounds(benchmark::State& state, Round round)
{
	for (auto _ : state) {
		try {
			state.SetIterationTime(round());
		} catch (const std::exception& error) {
			state.SkipWithError(error.what());
			return false;
		}
	}
	return true;
}

void
BM_EventsToDisk(benchmark::State& state)
{
	const int contacts = 4;
	LoggerRig rig("logger", contacts);
	// The first round makes the folders and files.
	rig.PostRound();
	std::vector<double> ratios, posted;
	bool ran = RunRounds(state, [&] {
		double floor = FloorRate(rig, contacts, ratios.size());
		double fromPost = 0;
		double round = rig.PostRound(&fromPost);
		ratios.push_back(rig.Events() / round / floor);
		posted.push_back(rig.Events() / fromPost);
		return round;
	});
	if (!ran)
		return;
	state.SetItemsProcessed(state.iterations() * rig.Events());
	state.counters["vs_floor"] = bench::Median(ratios);
	// With the time parlora-post takes to read its stream before it posts.
	state.counters["from_post_per_second"] = bench::Median(posted);
	bench::PrintGoal("logger events/s vs floor-logger, 4 contacts", bench::Median(ratios), 0.5,
					 true);
}

// The system calls of every thread of the logger over one round, counted by strace.
long
CountSyscalls(pid_t pid, const std::string& output, const std::function<void()>& work)
{
	pid_t tracer;
	try {
		tracer = Spawn({"strace", "-f", "-c", "-q", "-o", output, "-p", std::to_string(pid)});
	} catch (const std::exception&) {
		return -1;
	}
	// Attached once the logger's threads are traced.
	bool attached = bench::WaitFor(
		[&] {
			std::error_code error;
			for (const auto& task : std::filesystem::directory_iterator(
					 "/proc/" + std::to_string(pid) + "/task", error)) {
				std::string status = bench::ReadFile(task.path().string() + "/status");
				size_t at = status.find("TracerPid:");
				if (at == std::string::npos || atoi(status.c_str() + at + 10) == 0)
					return false;
			}
			return !error;
		},
		std::chrono::seconds(20));
	if (!attached) {
		kill(tracer, SIGKILL);
		Wait(tracer);
		return -1;
	}
	work();
	kill(tracer, SIGINT);
	Wait(tracer);
	// The summary's last line: "100.00 SECONDS USECS CALLS [ERRORS] total".
	std::istringstream summary(bench::ReadFile(output));
	std::string line, last;
	while (std::getline(summary, line)) {
		if (line.find("total") != std::string::npos)
			last = line;
	}
	std::istringstream fields(last);
	double percent, secondsSpent;
	long perCall, calls;
	if (!(fields >> percent >> secondsSpent >> perCall >> calls))
		return -1;
	return calls;
}

void
BM_SyscallsPerEvent(benchmark::State& state)
{
	LoggerRig rig("logger-syscalls", 4, 20000);
	rig.PostRound();
	double perEvent = -1;
	for (auto _ : state) {
		long calls = CountSyscalls(rig.Logger(), rig.Boot() + "/strace.out",
								   [&] { state.SetIterationTime(rig.PostRound()); });
		if (calls < 0) {
			state.SkipWithError("strace could not count the logger's calls (is it installed, "
								"may it attach?)");
			return;
		}
		perEvent = (double)calls / rig.Events();
	}
	state.counters["syscalls_per_event"] = perEvent;
	bench::PrintGoal("logger system calls per event (floor 4)", perEvent, 6, false);
}

void
BM_TenThousandContactsVsOne(benchmark::State& state)
{
	LoggerRig one("logger-one", 1);
	LoggerRig many("logger-many", 10000);
	// The first rounds make the folders, the files and the attributes.
	one.PostRound();
	many.PostRound();
	std::vector<double> ratios, floorRatios;
	bool ran = RunRounds(state, [&] {
		double oneRound = one.PostRound();
		double manyRound = many.PostRound();
		ratios.push_back(oneRound / manyRound);
		int round = floorRatios.size();
		floorRatios.push_back(FloorRate(many, 10000, round) / FloorRate(one, 1, round));
		return manyRound;
	});
	if (!ran)
		return;
	state.SetItemsProcessed(state.iterations() * many.Events());
	state.counters["vs_one_contact"] = bench::Median(ratios);
	// What the file system itself gives for the same work.
	state.counters["floor_vs_one_contact"] = bench::Median(floorRatios);
	printf("floor: floor-logger events/s with 10,000 contacts vs 1 %.3g\n",
		   bench::Median(floorRatios));
	bench::PrintGoal("logger events/s with 10,000 contacts vs 1", bench::Median(ratios), 0.9, true);
}

} // namespace

BENCHMARK(BM_EventsToDisk)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyscallsPerEvent)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenThousandContactsVsOne)
	->Iterations(5)
	->UseManualTime()
	->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

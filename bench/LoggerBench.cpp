// Events per second from parlora-post through the IM server and quillet to the day files on
// disk, each event with the logger's attribute read and day-file open and close.
#include <benchmark/benchmark.h>

#include <Entry.h>
#include <File.h>
#include <Message.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchSupport.h"

using bench::Program;
using bench::Spawn;
using bench::Wait;

namespace {

const int kEventsPerRound = 50000;
const int kContacts = 4;

// Counts the records that reached the day files, reading each file on from where the last
// count left it.
class RecordCounter
{
public:
	explicit RecordCounter(std::string root) : fRoot(std::move(root)) {}

	size_t Count()
	{
		std::error_code error;
		for (const auto& entry : std::filesystem::recursive_directory_iterator(fRoot, error)) {
			if (!entry.is_regular_file(error))
				continue;
			off_t& read = fRead[entry.path()];
			BFile file(entry.path().c_str(), B_READ_ONLY);
			if (file.InitCheck() != B_OK || file.Seek(read, SEEK_SET) != read)
				continue;
			// A record still being written ends the count of its file for now.
			BMessage record;
			while (record.Unflatten(&file) == B_OK) {
				read = file.Position();
				fCount++;
			}
		}
		return fCount;
	}

private:
	std::string fRoot;
	std::map<std::string, off_t> fRead;
	size_t fCount = 0;
};

// The server and the logger in a boot folder of their own, for the whole run.
class LoggerRig
{
public:
	LoggerRig()
		: fBoot("logger"), fStoreRoot(fBoot.Path() + "/home/Logs/IM/binlog"), fRecords(fStoreRoot)
	{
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

	// One round: every event posted and its record in a day file; false when the records
	// never all landed.
	bool PostRound()
	{
		size_t target = fRecords.Count() + kEventsPerRound;
		if (Wait(Spawn({Program("parlora-post"), "--from", fEvents})) != 0)
			return false;
		return bench::WaitFor([&] { return fRecords.Count() >= target; },
							  std::chrono::seconds(120));
	}

	pid_t Logger() const { return fLogger; }

private:
	void MakeEvents()
	{
		std::string people = fBoot.Path() + "/home/people";
		std::filesystem::create_directories(people);
		std::vector<entry_ref> contacts(kContacts);
		for (int i = 0; i < kContacts; i++) {
			std::string path = people + "/contact" + std::to_string(i);
			std::ofstream(path).close();
			BEntry(path.c_str()).GetRef(&contacts[i]);
		}

		std::string flattened;
		for (int i = 0; i < kEventsPerRound; i++) {
			BMessage event('IMme');
			event.AddInt32("im_what", i % 2 == 0 ? 4 : 3);
			event.AddRef("contact", &contacts[i % kContacts]);
			event.AddString("protocol", "jabber");
			event.AddString("id", "contact@example.org");
			event.AddString("message", "A message of a typical length, some forty bytes.");
			std::string bytes(event.FlattenedSize(), '\0');
			event.Flatten(bytes.data(), bytes.size());
			flattened += bytes;
		}
		std::string flatFile = fBoot.Path() + "/events.msg";
		std::ofstream(flatFile, std::ios::binary) << flattened;
		std::string json = fBoot.Path() + "/events.json";
		if (Wait(Spawn({Program("be-msg"), "--json", flatFile}, json.c_str())) != 0)
			throw std::runtime_error("be-msg could not write the event stream");

		// The host finds a People file again by its folder's path, which the stream form
		// of a ref carries only when added.
		std::ifstream in(json);
		std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		for (int i = 0; i < kContacts; i++) {
			std::string leaf = "\"name\": \"contact" + std::to_string(i) + "\"}";
			std::string withFolder =
				leaf.substr(0, leaf.size() - 1) + ", \"directory_path\": \"" + people + "\"}";
			for (size_t at = stream.find(leaf); at != std::string::npos;
				 at = stream.find(leaf, at + withFolder.size()))
				stream.replace(at, leaf.size(), withFolder);
		}
		fEvents = fBoot.Path() + "/events.jsonl";
		std::ofstream(fEvents) << stream;
	}

	bench::BootFolder fBoot;
	std::string fStoreRoot;
	RecordCounter fRecords;
	std::string fEvents;
	pid_t fServer = -1;
	pid_t fLogger = -1;
};

void
BM_EventsToDisk(benchmark::State& state)
{
	LoggerRig rig;
	for (auto _ : state) {
		if (!rig.PostRound()) {
			state.SkipWithError("not every record reached the disk");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations() * kEventsPerRound);
	state.counters["logger_pid"] = rig.Logger();
}

} // namespace

BENCHMARK(BM_EventsToDisk)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

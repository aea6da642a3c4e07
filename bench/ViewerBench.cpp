// A log window on a contact with 1,000,000 records in 3,000 day files: how long after the
// window is made its first screenful is drawn and its last row is in, how much memory the
// process holds then, how long input waits for the window (and be-inspect for its answer)
// while it loads, and how long closing it takes mid-load; and the same store in skimbrel
// itself, as a process of its own. The goals: all rows within 3 s,
// the first screenful within 200 ms, at most 500 MB resident, input and be-inspect answered
// within 100 ms, and closing at once.
#include <benchmark/benchmark.h>

#include <AppDefs.h>
#include <Application.h>
#include <BufferIO.h>
#include <ColumnListView.h>
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "interface/Display.h"
#include "LogStoreGenerator.h"
#include "LogStoreLayout.h"
#include "LogWin.h"
#include "ProtocolAddOns.h"

using Clock = std::chrono::steady_clock;

namespace {

const int64 kRecords = 1000000;
const int32 kFiles = 3000;
// The rows that the window's list shows at once: 340 px less the borders, titles and
// scroll bar, at 17 px a row.
const int32 kScreenful = 18;
const float kFirstRowTop = 10 + 1 + 17;

double
Milliseconds(Clock::duration duration)
{
	return std::chrono::duration<double, std::milli>(duration).count();
}

// CPU time of the whole process, in milliseconds.
double
ProcessCpuMilliseconds()
{
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
		   (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

long
ResidentKilobytes(const char* field = "VmRSS:")
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.compare(0, strlen(field), field) == 0)
			return atol(line.c_str() + strlen(field));
	}
	return -1;
}

// The store, the protocol add-ons and the application, once for every benchmark.
class ViewerRig
{
public:
	ViewerRig() : fBoot("viewer")
	{
		std::filesystem::create_directories(fBoot.Path() + "/home/people");
		fPerson = fBoot.Path() + "/home/people/Ann Lindqvist";
		bench::LogStoreShape shape;
		shape.records = kRecords;
		shape.files = kFiles;
		if (bench::GenerateLogStore(fPerson, shape) != B_OK || IM::InstallProtocolAddOns() != B_OK)
			throw std::runtime_error("cannot make the store");
		get_ref_for_path(fPerson.c_str(), &fRef);
		// Not the viewer's own signature, so the viewer itself can run beside.
		fApp = new BApplication("application/x-vnd.Quendra.skimbrel-bench");
	}

	~ViewerRig() { delete fApp; }

	const entry_ref& Person() const { return fRef; }
	const std::string& PersonPath() const { return fPerson; }

private:
	bench::BootFolder fBoot;
	std::string fPerson;
	entry_ref fRef;
	BApplication* fApp;
};

ViewerRig&
Rig()
{
	static ViewerRig rig;
	return rig;
}

int32
CountRows(LogWin* window)
{
	if (!window->Lock())
		return -1;
	BColumnListView* list = dynamic_cast<BColumnListView*>(window->FindView("Listing"));
	int32 count = list->CountRows();
	window->Unlock();
	return count;
}

int32
DisplayHandle(const char* prefix)
{
	for (const auto& info : BPrivate::Display::Default().Windows()) {
		if (info.title.compare(0, strlen(prefix), prefix) == 0)
			return info.handle;
	}
	return -1;
}

// Whether the display shows text (dark pixels) in the last row of the first screenful.
bool
ScreenfulDrawn(int32 handle)
{
	BPrivate::DisplayImage image;
	if (handle < 0 || !BPrivate::Display::Default().Content(handle, image))
		return false;
	int32 top = int32(kFirstRowTop + (kScreenful - 1) * 17);
	for (int32 y = top; y < top + 16 && y < image.height; y++) {
		for (int32 x = 20; x < image.width - 20; x++) {
			uint32 pixel = image.pixels[size_t(y) * image.width + x];
			if (((pixel >> 16) & 0xff) < 100 && ((pixel >> 8) & 0xff) < 100 && (pixel & 0xff) < 100)
				return true;
		}
	}
	return false;
}

// The wall time of one `be-inspect tree` of the window: the tool's start, finding the
// application, and the window's answer; -1 when it failed.
double
InspectTreeMilliseconds(int32 handle)
{
	std::string tree = "'" + bench::Program("be-inspect") + "' tree " + std::to_string(getpid()) +
					   ":" + std::to_string(handle) + " > /dev/null";
	auto start = Clock::now();
	return system(tree.c_str()) == 0 ? Milliseconds(Clock::now() - start) : -1;
}

// Measures how long the window takes to handle a message (the road input takes) and how
// long be-inspect takes to answer about it, again and again until stopped.
class Prober
{
public:
	explicit Prober(LogWin* window) : fWindow(window), fThread([this] { _Run(); }) {}
	~Prober()
	{
		fStop = true;
		fThread.join();
	}

	double WorstInput() const { return fWorstInput; }
	double WorstInspect() const { return fWorstInspect; }

private:
	void _Run()
	{
		BMessenger window(fWindow);
		for (int round = 0; !fStop; round++) {
			BMessage probe('prob');
			BMessage reply;
			auto start = Clock::now();
			if (window.SendMessage(&probe, &reply) != B_OK)
				break;
			fWorstInput = std::max(fWorstInput.load(), Milliseconds(Clock::now() - start));
			int32 handle = DisplayHandle("Parlora - Log Viewer");
			if (round % 10 == 0 && handle >= 0)
				fWorstInspect = std::max(fWorstInspect.load(), InspectTreeMilliseconds(handle));
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
	}

	LogWin* fWindow;
	std::atomic<bool> fStop{false};
	std::atomic<double> fWorstInput{0};
	std::atomic<double> fWorstInspect{0};
	std::thread fThread;
};

// Milliseconds from the close request until the window is off the screen; returns once
// the window object is gone too.
double
Close(LogWin* window)
{
	BMessenger messenger(window);
	auto closing = Clock::now();
	messenger.SendMessage(B_QUIT_REQUESTED);
	bench::WaitFor([] { return DisplayHandle("Parlora - Log Viewer") < 0; },
				   std::chrono::seconds(60));
	double closed = Milliseconds(Clock::now() - closing);
	bench::WaitFor([&] { return !messenger.IsValid(); }, std::chrono::seconds(60));
	return closed;
}

void
BM_OpenAMillionRecords(benchmark::State& state)
{
	ViewerRig& rig = Rig();
	for (auto _ : state) {
		long before = ResidentKilobytes();
		double cpuBefore = ProcessCpuMilliseconds();
		auto start = Clock::now();
		LogWin* window = new LogWin(rig.Person(), BRect(40, 40, 600, 400));
		auto made = Clock::now();
		int32 handle = DisplayHandle("Parlora - Log Viewer");
		double screenful = -1, allRows = -1;
		{
			Prober prober(window);
			while (screenful < 0 || allRows < 0) {
				// The display may learn of the window a moment after it is made.
				if (handle < 0)
					handle = DisplayHandle("Parlora - Log Viewer");
				if (screenful < 0 && ScreenfulDrawn(handle))
					screenful = Milliseconds(Clock::now() - made);
				if (allRows < 0 && CountRows(window) == kRecords)
					allRows = Milliseconds(Clock::now() - made);
				if (Clock::now() - made > std::chrono::seconds(120))
					throw std::runtime_error("no first screenful or not every row within 120 s");
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			state.counters["worst_input_ms"] = prober.WorstInput();
			state.counters["worst_inspect_ms"] = prober.WorstInspect();
		}
		state.SetIterationTime(Milliseconds(Clock::now() - start) / 1000);
		state.counters["window_made_ms"] = Milliseconds(made - start);
		state.counters["first_screenful_ms"] = screenful;
		state.counters["all_rows_ms"] = allRows;
		state.counters["cpu_ms"] = ProcessCpuMilliseconds() - cpuBefore;
		state.counters["resident_MB"] = ResidentKilobytes() / 1024.0;
		state.counters["resident_growth_MB"] = (ResidentKilobytes() - before) / 1024.0;
		// The same question to the window at rest: what the tool itself costs.
		double idle = InspectTreeMilliseconds(handle);
		for (int i = 0; i < 4; i++)
			idle = std::min(idle, InspectTreeMilliseconds(handle));
		state.counters["idle_inspect_ms"] = idle;

		state.counters["close_full_ms"] = Close(window);
	}
}

// Closing while the rows still come in.
void
BM_CloseWhileLoading(benchmark::State& state)
{
	ViewerRig& rig = Rig();
	for (auto _ : state) {
		LogWin* window = new LogWin(rig.Person(), BRect(40, 40, 600, 400));
		bench::WaitFor([&] { return CountRows(window) >= kRecords / 4; }, std::chrono::seconds(60));
		state.SetIterationTime(Close(window) / 1000);
		// The loading thread reads on by itself; wait for it before the next round.
		bench::WaitFor([] { return find_thread("LogViewApp: Lister") < 0; },
					   std::chrono::seconds(60));
	}
}

// The output of a be-inspect command.
std::string
Inspect(const std::string& arguments)
{
	std::string command = "'" + bench::Program("be-inspect") + "' " + arguments + " 2>/dev/null";
	std::string output;
	if (FILE* pipe = popen(command.c_str(), "r")) {
		char buffer[4096];
		size_t count;
		while ((count = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
			output.append(buffer, count);
		pclose(pipe);
	}
	return output;
}

long
ResidentKilobytesOf(pid_t pid, const char* field)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(status, line)) {
		if (line.compare(0, strlen(field), field) == 0)
			return atol(line.c_str() + strlen(field));
	}
	return -1;
}

// The time on a processor of the viewer's window thread, in milliseconds: the first number
// of its schedstat, which counts in nanoseconds (stat's ticks miss much of a thread that
// sleeps often).
double
WindowThreadCpuMilliseconds(pid_t pid)
{
	std::string tasks = "/proc/" + std::to_string(pid) + "/task";
	std::error_code error;
	for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
		std::string name;
		std::getline(std::ifstream(task.path() / "comm"), name);
		if (name.compare(0, 7, "Parlora") != 0)
			continue;
		double nanoseconds = 0;
		std::ifstream(task.path() / "schedstat") >> nanoseconds;
		return nanoseconds / 1e6;
	}
	return -1;
}

// The floor of the viewer's load: every record of the contact's day files decoded, nothing
// else; seconds.
double
DecodingSeconds(const entry_ref& person)
{
	BDirectory folder((BString(kLogStoreRoot) << LogFolderName(person)).String());
	std::vector<entry_ref> files;
	entry_ref ref;
	while (folder.GetNextRef(&ref) == B_OK)
		files.push_back(ref);
	auto start = Clock::now();
	int64 records = 0;
	for (const entry_ref& day : files) {
		BFile file(&day, B_READ_ONLY);
		BBufferIO stream(&file, 65536, false);
		BMessage record;
		while (record.Unflatten(&stream) == B_OK)
			records++;
	}
	double seconds = std::chrono::duration<double>(Clock::now() - start).count();
	return records == kRecords ? seconds : -1;
}

// The viewer as its own process, the People file handed to it as the file manager does:
// when its last row is in (as be-inspect sees it) beside the decoding of its records in the
// same run, and what it holds in memory then beyond what it held before. The decoding is
// timed just before and just after the viewer's run, and the two averaged, so that the
// machine's changing speed weighs on both sides alike.
void
BM_ViewerProcess(benchmark::State& state)
{
	ViewerRig& rig = Rig();
	std::vector<double> ratios, bytesPerRow, windowCpu;
	for (auto _ : state) {
		double decodingBefore = DecodingSeconds(rig.Person());
		pid_t viewer = bench::Spawn({bench::Program("skimbrel")});
		BMessenger app;
		bench::WaitFor(
			[&] {
				app = BMessenger("application/x-vnd.Quendra.skimbrel");
				return app.IsValid();
			},
			std::chrono::seconds(20));
		long before = ResidentKilobytesOf(viewer, "VmRSS:");
		BMessage refs(B_REFS_RECEIVED);
		refs.AddRef("refs", &rig.Person());
		auto start = Clock::now();
		app.SendMessage(&refs);
		std::string window;
		bench::WaitFor(
			[&] {
				std::string windows = Inspect("windows");
				size_t at = windows.find(std::to_string(viewer) + ":");
				if (at != std::string::npos)
					window = windows.substr(at, windows.find('\t', at) - at);
				return !window.empty();
			},
			std::chrono::seconds(20));
		std::string last = "rows " + window + " Listing " + std::to_string(kRecords - 1) + " 1";
		// Each look is a be-inspect process that the viewer answers: looked for a thousand
		// times a second, the last row comes later than it would.
		bool all = bench::WaitFor([&] { return !Inspect(last).empty(); }, std::chrono::seconds(120),
								  std::chrono::milliseconds(10));
		double seconds = Milliseconds(Clock::now() - start) / 1000;
		state.SetIterationTime(seconds);
		double decodingAfter = DecodingSeconds(rig.Person());
		double decoding =
			decodingBefore < 0 || decodingAfter < 0 ? -1 : (decodingBefore + decodingAfter) / 2;
		if (!all || decoding < 0)
			state.SkipWithError("the rows never all came in");
		long after = ResidentKilobytesOf(viewer, "VmRSS:");
		// The window's thread is the one that makes the rows.
		windowCpu.push_back(WindowThreadCpuMilliseconds(viewer));
		state.counters["resident_MB"] = after / 1024.0;
		state.counters["peak_resident_MB"] = ResidentKilobytesOf(viewer, "VmHWM:") / 1024.0;
		state.counters["decoding_ms"] = decoding * 1000;
		ratios.push_back(seconds / decoding);
		bytesPerRow.push_back((after - before) * 1024.0 / kRecords);
		kill(viewer, SIGTERM);
		bench::Wait(viewer);
	}
	state.counters["vs_decoding"] = bench::Median(ratios);
	state.counters["bytes_per_row"] = bench::Median(bytesPerRow);
	state.counters["window_cpu_ms"] = bench::Median(windowCpu);
	bench::PrintGoal("viewer process, all 1 M rows in, time vs decoding the records",
					 bench::Median(ratios), 3, false);
	bench::PrintGoal("viewer process, resident bytes per row", bench::Median(bytesPerRow), 250,
					 false);
}

} // namespace

BENCHMARK(BM_ViewerProcess)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAMillionRecords)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CloseWhileLoading)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

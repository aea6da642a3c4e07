// The column list kit at a million rows of a random date, an icon and three short strings,
// in a list sorted by date: AddRow (all of them, and the slowest single call), the memory a
// row costs, a full redraw of a 560 x 360 list, a re-sort by a string column, and how
// often a window redraws while a burst of 100,000 rows streams in as messages (at once, and
// paced at 100 a millisecond), with the slowest AddRow call there; and what made the calls
// slower than 50 us slow (see SlowCalls). Goals:
// 1.5 s and 50 us, 300 bytes, 2 ms, 1.5 s, a few dozen redraws.
#include <benchmark/benchmark.h>

#include <AppDefs.h>
#include <Application.h>
#include <Bitmap.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <Message.h>
#include <Window.h>

#include <malloc.h>
#include <stdio.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "interface/ViewPrivate.h"
#include "LogList.h"

namespace {

const int32 kRows = 1000000;
const int32 kBurst = 100000;
const int32 kWidth = 560;
const int32 kHeight = 360;

BBitmap*
Icon()
{
	static BBitmap icon(BRect(0, 0, 15, 15), B_RGBA32);
	return &icon;
}

BColumnListView*
MakeList()
{
	return MakeLogList(kWidth, kHeight);
}

BRow*
MakeRow(std::mt19937& random)
{
	static const char* const senders[] = {"You", "Alice Jones", "Bob"};
	static const char* const contents[] = {"hello there", "see you at 5", "ok",
										   "on my way",	  "available",	  "away"};
	BRow* row = new BRow(16);
	time_t time = 1700000000 + time_t(random() % 100000000);
	row->SetField(new BDateField(&time), 0);
	row->SetField(new BBitmapField(Icon()), 1);
	row->SetField(new BStringField(senders[random() % 3]), 2);
	row->SetField(new BStringField(contents[random() % 6]), 3);
	row->SetField(new BStringField(random() % 4 == 0 ? "STATUS" : "MSG"), 4);
	return row;
}

std::vector<BRow*>
MakeRows(int32 count)
{
	std::mt19937 random(42);
	std::vector<BRow*> rows;
	rows.reserve(count);
	for (int32 i = 0; i < count; i++)
		rows.push_back(MakeRow(random));
	return rows;
}

// A list of a million rows, made once for the benchmarks that only look at one.
BColumnListView*
FullList()
{
	static BColumnListView* list = [] {
		BColumnListView* made = MakeList();
		for (BRow* row : MakeRows(kRows))
			made->AddRow(row);
		return made;
	}();
	return list;
}

void
AddRows(benchmark::State& state)
{
	double slowest = 0;
	double bytes = 0;
	int64 slow = 0;
	int64 switches = 0;
	int64 faults = 0;
	for (auto _ : state) {
		state.PauseTiming();
		size_t before = mallinfo2().uordblks;
		std::unique_ptr<BColumnListView> list(MakeList());
		std::vector<BRow*> rows = MakeRows(kRows);
		struct rusage before_usage;
		getrusage(RUSAGE_THREAD, &before_usage);
		state.ResumeTiming();
		for (BRow* row : rows) {
			auto start = std::chrono::steady_clock::now();
			list->AddRow(row);
			std::chrono::duration<double, std::micro> took =
				std::chrono::steady_clock::now() - start;
			slowest = std::max(slowest, took.count());
			slow += took.count() > 50;
		}
		state.PauseTiming();
		// A call slower than its work is one that the system took the processor from, or
		// one that touched memory for the first time.
		struct rusage usage;
		getrusage(RUSAGE_THREAD, &usage);
		switches =
			(usage.ru_nivcsw - before_usage.ru_nivcsw) + (usage.ru_nvcsw - before_usage.ru_nvcsw);
		faults = usage.ru_minflt - before_usage.ru_minflt;
		rows = std::vector<BRow*>();
		bytes = double(mallinfo2().uordblks - before) / kRows;
		list.reset();
		state.ResumeTiming();
	}
	state.counters["slowest_call_us"] = slowest;
	state.counters["calls_over_50us"] = slow;
	state.counters["context_switches"] = switches;
	state.counters["page_faults"] = faults;
	state.counters["bytes_per_row"] = bytes;
}

// How each AddRow call slower than 50 us came about, over the million calls run twice on the
// same rows: one that the list's own work made slow (a split, a growing array) is slow again at
// the same call, while the system's interruptions fall anywhere. Each call is read between two
// looks at the thread's counters: a context switch (another thread had the processor), a page
// fault (memory touched for the first time), or neither (an interrupt, or a virtual machine's
// host taking the processor). For scale, the same timing of a fixed piece of arithmetic of
// about a call's length: what the machine itself does to calls that do no more than compute.
// Goal: no call slow again at the same call.
void
SlowCalls(benchmark::State& state)
{
	const double kSlow = 50;
	for (auto _ : state) {
		std::vector<std::vector<int32>> slowCalls(2);
		int64 switched = 0, faulted = 0, unexplained = 0;
		double timed = 0;
		for (std::vector<int32>& slow : slowCalls) {
			std::unique_ptr<BColumnListView> list(MakeList());
			std::vector<BRow*> rows = MakeRows(kRows);
			// The counters are read in the first pass only: a look costs more than a call.
			bool first = &slow == &slowCalls[0];
			for (int32 i = 0; i < kRows; i++) {
				struct rusage before = {}, after = {};
				if (first)
					getrusage(RUSAGE_THREAD, &before);
				auto start = std::chrono::steady_clock::now();
				list->AddRow(rows[i]);
				std::chrono::duration<double, std::micro> took =
					std::chrono::steady_clock::now() - start;
				if (first)
					getrusage(RUSAGE_THREAD, &after);
				timed += took.count();
				if (took.count() <= kSlow)
					continue;
				slow.push_back(i);
				if (!first)
					continue;
				if (after.ru_nivcsw != before.ru_nivcsw || after.ru_nvcsw != before.ru_nvcsw)
					switched++;
				else if (after.ru_minflt != before.ru_minflt || after.ru_majflt != before.ru_majflt)
					faulted++;
				else
					unexplained++;
			}
		}
		std::vector<int32> repeated;
		std::set_intersection(slowCalls[0].begin(), slowCalls[0].end(), slowCalls[1].begin(),
							  slowCalls[1].end(), std::back_inserter(repeated));
		int64 controlSlow = 0;
		double controlTimed = 0;
		uint64 value = 1;
		for (int32 i = 0; i < kRows; i++) {
			auto start = std::chrono::steady_clock::now();
			for (int32 step = 0; step < 600; step++)
				value = value * 6364136223846793005u + 1442695040888963407u;
			benchmark::DoNotOptimize(value);
			std::chrono::duration<double, std::micro> took =
				std::chrono::steady_clock::now() - start;
			controlSlow += took.count() > kSlow;
			controlTimed += took.count();
		}
		state.counters["slow_calls"] = double(slowCalls[0].size());
		state.counters["slow_again_same_call"] = double(repeated.size());
		state.counters["slow_with_switch"] = double(switched);
		state.counters["slow_with_fault"] = double(faulted);
		state.counters["slow_unexplained"] = double(unexplained);
		state.counters["call_us"] = timed / (2.0 * kRows);
		state.counters["control_slow_calls"] = double(controlSlow);
		state.counters["control_call_us"] = controlTimed / kRows;
	}
}

void
Redraw(benchmark::State& state)
{
	BColumnListView* list = FullList();
	std::vector<uint8> pixels(size_t(kWidth) * kHeight * 4);
	BPrivate::RenderTarget target{pixels.data(), kWidth, kHeight, kWidth * 4};
	// The top, the middle and the end of the list.
	float positions[] = {0, float(kRows / 2) * 17, float(kRows) * 17};
	list->ScrollTo(BPoint(0, positions[state.range(0)]));
	BPrivate::ViewAccess::RenderAll(list, target);
	for (auto _ : state) {
		BPrivate::ViewAccess::RenderAll(list, target);
		benchmark::DoNotOptimize(pixels.data());
	}
}

void
Resort(benchmark::State& state)
{
	BColumnListView* list = FullList();
	BColumn* sender = list->ColumnAt(2);
	BColumn* date = list->ColumnAt(0);
	bool ascending = true;
	for (auto _ : state) {
		list->SetSortColumn(sender, false, ascending);
		ascending = !ascending;
		state.PauseTiming();
		list->SetSortColumn(date, false, true);
		state.ResumeTiming();
	}
}

// A window whose list takes a row per message, as the log window does, and counts the
// passes that draw what became invalid.
class BurstWindow : public BWindow
{
public:
	BurstWindow()
		: BWindow(BRect(100, 100, 100 + kWidth - 1, 100 + kHeight - 1), "Burst", B_TITLED_WINDOW,
				  0),
		  fList(MakeList()), fRandom(7)
	{
		AddChild(fList);
	}

	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		if (message->what == '_UPD' && NeedsUpdate())
			fRedraws++;
		BWindow::DispatchMessage(message, handler);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'row ') {
			BWindow::MessageReceived(message);
			return;
		}
		BRow* row = MakeRow(fRandom);
		// In a window a call also asks for the frame's redraw.
		auto start = std::chrono::steady_clock::now();
		fList->AddRow(row);
		std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
		fSlowest = std::max(fSlowest.load(), took.count());
		fSlowCalls += took.count() > 50;
		fAdded++;
	}

	BColumnListView* fList;
	std::mt19937 fRandom;
	std::atomic<int32> fRedraws{0};
	std::atomic<int32> fAdded{0};
	std::atomic<double> fSlowest{0};
	std::atomic<int32> fSlowCalls{0};
};

void
Burst(benchmark::State& state)
{
	for (auto _ : state) {
		BurstWindow* window = new BurstWindow;
		window->Show();
		BMessenger messenger(window);
		BMessage row('row ');
		// All at once, or paced as a reader of files would send them: 100 rows a millisecond.
		bool paced = state.range(0) != 0;
		auto start = std::chrono::steady_clock::now();
		for (int32 i = 0; i < kBurst; i++) {
			messenger.SendMessage(&row);
			if (paced && i % 100 == 99)
				std::this_thread::sleep_until(start + std::chrono::milliseconds(i / 100));
		}
		bench::WaitFor([&] { return window->fAdded == kBurst; }, std::chrono::seconds(60));
		// What is still pending draws within a frame or two: wait until the window has been
		// at rest for a few frames.
		int32 quiet = 0;
		bench::WaitFor(
			[&] {
				std::this_thread::sleep_for(std::chrono::milliseconds(20));
				window->Lock();
				bool rest = !window->IsMessageWaiting() && !window->NeedsUpdate();
				window->Unlock();
				quiet = rest ? quiet + 1 : 0;
				return quiet >= 5;
			},
			std::chrono::seconds(10));
		state.counters["redraws"] = window->fRedraws.load();
		state.counters["slowest_call_us"] = window->fSlowest.load();
		state.counters["calls_over_50us"] = window->fSlowCalls.load();
		state.counters["seconds"] =
			std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		window->Lock();
		window->Quit();
	}
}

} // namespace

BENCHMARK(AddRows)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SlowCalls)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Redraw)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(Resort)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Burst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

int
main(int argc, char** argv)
{
	bench::BootFolder boot("columns");
	BApplication app("application/x-vnd.be-bench-columns");
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}

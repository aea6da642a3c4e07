// The column list kit at a million rows of a random date, an icon and three short strings,
// in a list sorted by date: AddRow (all of them, and the slowest single call), the memory a
// row costs, a full redraw of a 560 x 360 list, a re-sort by a string column, and how
// often a window redraws while a burst of 100,000 rows streams in as messages (at once, and
// paced at 100 a millisecond). Goals:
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
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "interface/ViewPrivate.h"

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

// The log window's five columns; the list is sorted by date.
BColumnListView*
MakeList()
{
	BColumnListView* list = new BColumnListView(BRect(0, 0, kWidth - 1, kHeight - 1), "list",
												B_FOLLOW_ALL_SIDES, B_WILL_DRAW, B_PLAIN_BORDER);
	BDateColumn* date = new BDateColumn("Date", 170, 60, 260, B_ALIGN_RIGHT);
	list->AddColumn(date, 0);
	list->AddColumn(new BBitmapColumn("Protocol", 66, 16, 76, B_ALIGN_CENTER), 1);
	list->AddColumn(new BStringColumn("Sender", 60, 60, 150, B_TRUNCATE_END), 2);
	list->AddColumn(new BStringColumn("Contents", 170, 70, 300, B_TRUNCATE_END), 3);
	list->AddColumn(new BStringColumn("Type", 60, 60, 100, B_TRUNCATE_END), 4);
	list->SetSortingEnabled(true);
	list->SetSortColumn(date, true, true);
	return list;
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
		fList->AddRow(MakeRow(fRandom));
		fAdded++;
	}

	BColumnListView* fList;
	std::mt19937 fRandom;
	std::atomic<int32> fRedraws{0};
	std::atomic<int32> fAdded{0};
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
		state.counters["seconds"] =
			std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		window->Lock();
		window->Quit();
	}
}

} // namespace

BENCHMARK(AddRows)->Unit(benchmark::kMillisecond)->Iterations(1);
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

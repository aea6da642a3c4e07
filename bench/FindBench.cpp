// The log window's find bar over a million records: opening it makes the find index (a
// part at a time, between input), each keystroke of a search typed, and of date words,
// filters the list (the find index's search and the list's new rows, as the window does
// it), and Escape brings every row back. Goal: at most 150 ms a keystroke, the slowest one
// counted. FIND_BENCH_STROKES=1 prints every keystroke's time and rows.
#include <benchmark/benchmark.h>

#include <Application.h>
#include <Bitmap.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "LogList.h"
#include "LogRow.h"
#include "RowFilter.h"

namespace {

const int32 kRecords = 1000000;

// Chat messages of 2 to 20 words, some capitalised, some not ASCII, over eight years, in
// the order of their dates as a log holds them.
std::string
Message(std::mt19937& random)
{
	static const char* const words[] = {
		"hello", "there",  "see",	  "you",	"at",	 "five",  "on",		 "my",
		"way",	 "the",	   "meeting", "Monday", "lunch", "Grüße", "Zürich",	 "café",
		"train", "late",   "sorry",	  "thanks", "OK",	 "great", "idea",	 "call",
		"later", "Привет", "weekend", "photos", "sent",	 "home",  "tonight", "agreed"};
	int32 count = 2 + random() % 19;
	std::string text;
	for (int32 i = 0; i < count; i++) {
		if (i > 0)
			text += ' ';
		text += words[random() % (sizeof(words) / sizeof(words[0]))];
	}
	return text;
}

struct Store
{
	std::unique_ptr<BColumnListView> list{MakeLogList(560, 360)};
	std::unique_ptr<RowFilter> filter{new RowFilter(list.get())};
	// A message's, a status change's.
	const LogRowDetails details[2] = {{4, "jabber", ""}, {5, "jabber", ""}};
};

Store*
FullStore()
{
	static Store* store = [] {
		Store* made = new Store;
		std::mt19937 random(42);
		time_t when = 1500000000;
		for (int32 i = 0; i < kRecords; i++) {
			when += random() % 500;
			bool status = random() % 5 == 0;
			std::string contents = status ? "away" : Message(random);
			const char* sender = random() % 2 == 0 ? "You" : "Ann Lindqvist";
			LogRow* row = new LogRow(16, &made->details[status]);
			row->SetField(new BDateField(&when), 0);
			row->SetField(new BBitmapField(NULL), 1);
			row->SetField(new BStringField(sender), 2);
			row->SetField(new BStringField(contents.c_str()), 3);
			row->SetField(new BStringField(status ? "STATUS" : "MSG"), 4);
			made->filter->AddRow(row);
		}
		return made;
	}();
	return store;
}

// Types the texts one character after another, then takes them back, timing each.
void
Keystrokes(benchmark::State& state, const std::vector<std::string>& texts)
{
	Store* store = FullStore();
	double slowest = 0;
	double total = 0;
	int64 strokes = 0;
	int32 shown = 0;
	// The find index is made as the bar opens (the first benchmark's only), a part at a
	// time as the window makes it: the longest part is what input waits for meanwhile.
	double open = 0, part = 0;
	for (bool made = false; !made;) {
		auto start = std::chrono::steady_clock::now();
		made = store->filter->PrepareIndex(RowFilter::kIndexPart);
		double ms =
			std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
				.count();
		open += ms;
		part = std::max(part, ms);
	}
	state.counters["open_ms"] = open;
	state.counters["longest_index_part_ms"] = part;
	slowest = part;
	for (auto _ : state) {
		for (const std::string& text : texts) {
			std::vector<std::string> typed;
			for (size_t length = 1; length <= text.size(); length++) {
				if (length == text.size() || (text[length] & 0xc0) != 0x80)
					typed.push_back(text.substr(0, length));
			}
			for (size_t i = typed.size(); i-- > 1;)
				typed.push_back(typed[i - 1]);
			for (const std::string& stroke : typed) {
				auto start = std::chrono::steady_clock::now();
				store->filter->Apply(stroke.c_str());
				double ms = std::chrono::duration<double, std::milli>(
								std::chrono::steady_clock::now() - start)
								.count();
				slowest = std::max(slowest, ms);
				total += ms;
				strokes++;
				if (getenv("FIND_BENCH_STROKES") != NULL)
					fprintf(stderr, "%8.1f ms  %6d rows  %s\n", ms, store->list->CountRows(),
							stroke.c_str());
				if (stroke == text)
					shown = store->list->CountRows();
			}
			auto start = std::chrono::steady_clock::now();
			store->filter->ShowAll();
			double ms =
				std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
					.count();
			slowest = std::max(slowest, ms);
			total += ms;
			strokes++;
		}
	}
	state.counters["slowest_keystroke_ms"] = slowest;
	state.counters["mean_keystroke_ms"] = total / std::max(strokes, int64(1));
	state.counters["rows_found"] = shown;
}

void
TypedText(benchmark::State& state)
{
	Keystrokes(state, {"see you at five", "grüße", "ПРИВЕТ"});
}

void
DateWords(benchmark::State& state)
{
	Keystrokes(state, {"since:2019-01-01 until:2019-12-31 lunch"});
}

BENCHMARK(TypedText)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DateWords)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int
main(int argc, char** argv)
{
	BApplication app("application/x-vnd.be-bench-find");
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}

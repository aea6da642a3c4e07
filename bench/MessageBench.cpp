// Flatten plus unflatten of a typical event record, as the logger writes and the viewer reads,
// and the viewer's hand-over of a record from its loading thread to its window.
#include <benchmark/benchmark.h>

#include <DataIO.h>
#include <Entry.h>
#include <Message.h>

#include <vector>

namespace {

// 'IMme' with six fields and about 80 bytes of text.
BMessage
EventRecord()
{
	BMessage record('IMme');
	record.AddInt32("im_what", 4);
	entry_ref contact(3, 1234567, "Jane Doe");
	record.AddRef("contact", &contact);
	record.AddString("protocol", "jabber");
	record.AddString("id", "jane.doe@example.org");
	record.AddString("message", "Are we still meeting at the station at half past six?");
	record.AddInt32("time_t", 1700000000);
	return record;
}

void
BM_MessageRoundTrip(benchmark::State& state)
{
	BMessage record = EventRecord();
	std::vector<char> buffer(record.FlattenedSize());
	for (auto _ : state) {
		ssize_t size = record.FlattenedSize();
		record.Flatten(buffer.data(), size);
		BMessage copy;
		copy.Unflatten(buffer.data());
		benchmark::DoNotOptimize(copy);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageRoundTrip);

// The same through data streams, one message after another into one buffer.
void
BM_MessageRoundTripStream(benchmark::State& state)
{
	BMessage record = EventRecord();
	BMallocIO output;
	for (auto _ : state) {
		output.Seek(0, SEEK_SET);
		record.Flatten(&output);
		BMemoryIO input(output.Buffer(), output.BufferLength());
		BMessage copy;
		copy.Unflatten(&input);
		benchmark::DoNotOptimize(copy);
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MessageRoundTripStream);

// What the viewer does with each record of a log: read into the one message the loading
// thread reuses, copied into a recycled spare for the window, four fields read there by name.
void
BM_RecordHandOver(benchmark::State& state)
{
	BMessage record = EventRecord();
	std::vector<char> buffer(record.FlattenedSize());
	record.Flatten(buffer.data(), buffer.size());
	BMessage loaded;
	BMessage spare;
	for (auto _ : state) {
		loaded.Unflatten(buffer.data(), buffer.size());
		spare = loaded;
		benchmark::DoNotOptimize(spare.GetInt32("im_what", 0));
		benchmark::DoNotOptimize(spare.GetString("protocol", ""));
		benchmark::DoNotOptimize(spare.GetInt32("time_t", 0));
		benchmark::DoNotOptimize(spare.GetString("message", ""));
		spare = BMessage();
	}
	state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordHandOver);

} // namespace

BENCHMARK_MAIN();

// A day file read record by record: where damage is found, what is passed over, and that a
// record inside a damaged one's bytes is never taken for one of the file's own.
#include <gtest/gtest.h>

#include <DataIO.h>
#include <Message.h>

#include <string.h>

#include <string>
#include <vector>

#include "DayFileReader.h"
#include "IMEvents.h"
#include "LogFixture.h"
#include "MessageSupport.h"

using test::Flattened;

namespace {

std::string
Record(const char* text)
{
	return Flattened(test::Record(kIMMessageReceived, text, 1000));
}

// The record with its R5 size field changed by delta.
std::string
Resized(std::string record, int32 delta)
{
	uint32 size;
	memcpy(&size, &record[8], 4);
	size += delta;
	memcpy(&record[8], &size, 4);
	return record;
}

// A record that carries another whole record as a nested message.
std::string
Carrying(const char* text, const char* inner)
{
	BMessage record = test::Record(kIMMessageReceived, text, 1000);
	record.AddMessage("inner", new BMessage(test::Record(kIMMessageReceived, inner, 1000)));
	return Flattened(record);
}

struct Read
{
	std::vector<std::string> texts;
	std::vector<std::pair<off_t, off_t>> damaged;
};

Read
ReadAll(const std::string& bytes)
{
	BMemoryIO file(bytes.data(), bytes.size());
	DayFileReader reader(&file);
	Read read;
	BMessage record;
	status_t status;
	while ((status = reader.Next(&record)) != B_ENTRY_NOT_FOUND) {
		if (status == B_OK)
			read.texts.push_back(record.GetString(kIMMessageField, "?"));
		else {
			EXPECT_EQ(status, B_BAD_DATA);
			read.damaged.push_back({reader.DamageStart(), reader.Position()});
		}
		if (read.texts.size() + read.damaged.size() > 100)
			break;
	}
	return read;
}

typedef std::vector<std::pair<off_t, off_t>> Ranges;

} // namespace

TEST(DayFileReader, ReadsWholeRecordsAndPassesOverDamageOnly)
{
	const std::string one = Record("one"), two = Record("two"), three = Record("three");
	const off_t a = one.size(), b = a + two.size();
	std::string carrying = Carrying("two", "inner");
	std::string garbage(37, 'x');
	struct Case
	{
		const char* label;
		std::string bytes;
		std::vector<std::string> texts;
		Ranges damaged;
	} cases[] = {
		{"empty", "", {}, {}},
		{"whole records", one + two + three, {"one", "two", "three"}, {}},
		{"a length too long by a little",
		 one + Resized(two, 24) + three,
		 {"one", "three"},
		 {{a, b}}},
		{"a length beyond the file",
		 one + Resized(two, 1 << 28) + three,
		 {"one", "three"},
		 {{a, b}}},
		{"a length too short", one + Resized(two, -8) + three, {"one", "three"}, {{a, b}}},
		{"bytes between records",
		 one + garbage + two,
		 {"one", "two"},
		 {{a, a + (off_t)garbage.size()}}},
		{"a record cut short at the end",
		 one + two.substr(0, two.size() - 5),
		 {"one"},
		 {{a, b - 5}}},
		{"a damaged last record", one + Resized(two, 16), {"one"}, {{a, b}}},
		{"garbage only", garbage, {}, {{0, (off_t)garbage.size()}}},
		// The nested record reads whole, but what follows it is the rest of its carrier.
		{"a record inside a damaged one",
		 one + Resized(carrying, 16) + three,
		 {"one", "three"},
		 {{a, a + (off_t)carrying.size()}}},
		// Inside a whole record the nested one is never looked at.
		{"a record inside a whole one", one + carrying + three, {"one", "two", "three"}, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		Read read = ReadAll(c.bytes);
		EXPECT_EQ(read.texts, c.texts);
		EXPECT_EQ(read.damaged, c.damaged);
	}
}

// The search through damaged bytes asks whether to go on, and stops when told.
TEST(DayFileReader, TheSearchStopsWhenAsked)
{
	std::string bytes = Record("one") + std::string(1 << 20, '\0') + Record("two");
	BMemoryIO file(bytes.data(), bytes.size());
	int asked = 0;
	DayFileReader reader(&file, [&] { return ++asked < 3; });
	BMessage record;
	EXPECT_EQ(reader.Next(&record), B_OK);
	EXPECT_EQ(reader.Next(&record), B_BAD_DATA);
	EXPECT_EQ(asked, 3);
	EXPECT_EQ(reader.Next(&record), B_ENTRY_NOT_FOUND);
}

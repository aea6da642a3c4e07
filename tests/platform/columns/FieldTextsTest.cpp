// String fields' texts: every text reads back as given, short texts that many fields hold are
// kept once and shared, and fields deleted or changed in any order, by several threads at
// once, leave the others' texts whole (the sanitized build tells a leak or a use after free).
#include <gtest/gtest.h>

#include <ColumnTypes.h>

#include <string.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string>
Texts()
{
	return {"",
			"a",
			"You",
			"Ann Lindqvist",
			std::string(64, 's'),
			std::string(65, 'l'),
			std::string(256, 'x'),
			std::string(257, 'y'),
			std::string(5000, 'z'),
			"\xff\xfe not UTF-8 \xc3"};
}

} // namespace

TEST(FieldTextsTest, EveryTextReadsBackAsGivenAndAsSetAgain)
{
	std::vector<std::string> texts = Texts();
	for (const std::string& first : texts) {
		for (const std::string& second : texts) {
			BStringField field(first.c_str());
			EXPECT_EQ(first, field.String());
			field.SetString(second.c_str());
			EXPECT_EQ(second, field.String());
		}
	}
	BStringField none(NULL);
	EXPECT_STREQ("", none.String());
	none.SetString("set");
	none.SetString(NULL);
	EXPECT_STREQ("", none.String());
}

TEST(FieldTextsTest, ShortTextsThatComeAgainAreShared)
{
	std::vector<std::unique_ptr<BStringField>> fields;
	for (int i = 0; i < 1000; i++) {
		fields.emplace_back(new BStringField("Ann Lindqvist"));
		fields.emplace_back(new BStringField(i % 2 == 0 ? "MSG" : "STATUS"));
		fields.emplace_back(new BStringField(("message " + std::to_string(i)).c_str()));
	}
	std::set<const char*> names, kinds;
	for (size_t i = 0; i < fields.size(); i += 3) {
		names.insert(fields[i]->String());
		kinds.insert(fields[i + 1]->String());
	}
	// The first of each is kept apart, before the text is known to come again.
	EXPECT_LE(names.size(), 2u);
	EXPECT_LE(kinds.size(), 4u);

	// The fields go in another order than they came; those left keep their texts.
	for (size_t i = 0; i < fields.size(); i += 2)
		fields[i].reset();
	for (size_t i = 1; i < fields.size(); i += 2) {
		size_t row = i / 3;
		std::string expected = i % 3 == 0	? "Ann Lindqvist"
							   : i % 3 == 1 ? (row % 2 == 0 ? "MSG" : "STATUS")
											: "message " + std::to_string(row);
		EXPECT_EQ(expected, fields[i]->String()) << i;
	}
}

TEST(FieldTextsTest, ThreadsMakeAndDeleteFieldsOfTheSameTextsAtOnce)
{
	const char* const shared[] = {"You", "Ann Lindqvist", "MSG", "STATUS", "online"};
	std::vector<std::thread> threads;
	std::vector<int> wrong(4, 0);
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			std::vector<std::unique_ptr<BStringField>> kept;
			for (int i = 0; i < 20000; i++) {
				const char* text = shared[(i + t) % 5];
				kept.emplace_back(new BStringField(text));
				if (i % 3 == 0)
					kept[(i * 7) % kept.size()]->SetString(shared[i % 5]);
				if (kept.size() > 100)
					kept.erase(kept.begin() + (i % kept.size()));
			}
			for (const auto& field : kept) {
				bool known = false;
				for (const char* text : shared)
					known = known || strcmp(text, field->String()) == 0;
				wrong[t] += !known;
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// be-msg run as a program: the platform's files, streams of records, damaged input, usage.
#include <gtest/gtest.h>

#include <Entry.h>
#include <Message.h>

#include <string>
#include <vector>

#include "MessageSupport.h"
#include "TestSupport.h"

using test::Flattened;
using test::Lines;

namespace {

std::string
FixturePath(const char* name)
{
	return test::DataPath(std::string("flattened/") + name);
}

TEST(BeMsg, ReadsThePlatformsFilesWhole)
{
	struct FixtureCase
	{
		const char* file;
		std::vector<std::string> expected;
	};
	const FixtureCase cases[] = {
		{"native-tiny.msg",
		 {R"({"what": "TEST", "fields": [{"name": "count", "type": "LONG", "values": [5]}, )"
		  R"({"name": "name", "type": "CSTR", "values": ["hi"]}]})"}},
		{"r5-little-endian-beos.msg",
		 {R"({"what": 0, "fields": [{"name": "layer", "type": "MSGG", "values": [{"what": 0, )",
		  R"({"name": "name", "type": "CSTR", "values": ["button_login.png"]})",
		  R"({"name": "alpha", "type": "FLOT", "values": [1]})"}},
		{"r5-little-endian-nomini.msg",
		 {R"({"name": "name", "type": "CSTR", "values": ["Icons on"]})", R"("type": "BPNT")",
		  R"("type": "RECT")"}},
		{"native-little-endian.msg",
		 {R"({"name": "spec", "type": "MSGG", "values": [{"what": 0, )",
		  R"({"name": "command", "type": "CSTR", "values": ["/bin/setvolume -t"]})",
		  R"({"name": "key", "type": "LONG", "values": [786658]})"}},
	};
	for (const FixtureCase& fixture : cases) {
		SCOPED_TRACE(fixture.file);
		test::RunResult result = test::Run({"be-msg", "--json", FixturePath(fixture.file)});
		EXPECT_EQ(result.status, 0) << result.err;
		EXPECT_EQ(result.err, "");
		std::vector<std::string> lines = Lines(result.out);
		ASSERT_EQ(lines.size(), 1u);
		for (const std::string& part : fixture.expected)
			EXPECT_NE(lines[0].find(part), std::string::npos) << part << "\nin " << lines[0];
	}
}

TEST(BeMsg, PrintsEveryTypeAsTheJsonFormSays)
{
	BMessage message(0x01020304);
	message.AddInt64("big", -5);
	message.AddBool("flags", true);
	message.AddBool("flags", false);
	message.AddDouble("real", 0.5);
	message.AddString("text", "say \"hi\"\n");
	entry_ref ref(3, 42, "file");
	ref.set_directory_path("/tmp");
	message.AddRef("ref", &ref);
	message.AddData("raw", B_RAW_TYPE, "abcd", 4);
	BMessage nested('NEST');
	nested.AddUInt8("n", 255);
	message.AddMessage("inner", &nested);
	test::RunResult result = test::Run({"be-msg", "--json"}, Flattened(message));
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_EQ(
		result.out,
		R"({"what": 16909060, "fields": [)"
		R"({"name": "big", "type": "LLNG", "values": [-5]}, )"
		R"({"name": "flags", "type": "BOOL", "values": [true, false]}, )"
		R"({"name": "real", "type": "DBLE", "values": [0.5]}, )"
		R"({"name": "text", "type": "CSTR", "values": ["say \"hi\"\n"]}, )"
		R"({"name": "ref", "type": "RREF", "values": [{"device": 3, "directory": 42, "name": "file"}]}, )"
		R"({"name": "raw", "type": "RAWT", "values": ["YWJjZA=="]}, )"
		R"({"name": "inner", "type": "MSGG", "values": [{"what": "NEST", "fields": [)"
		R"({"name": "n", "type": "UBYT", "values": [255]}]}]}]})"
		"\n");
}

TEST(BeMsg, StopsAtTheFirstDamagedRecordAndSaysWhere)
{
	BMessage record('IMme');
	record.AddInt32("im_what", 4);
	std::string one = Flattened(record);
	std::string file = test::MakeTempFolder("be-msg") + "/day.binlog";
	test::WriteFile(file, one + one + one.substr(0, 20));

	test::RunResult result = test::Run({"be-msg", "--json", file});
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(Lines(result.out).size(), 2u);
	std::string offset = "byte offset " + std::to_string(2 * one.size());
	EXPECT_NE(result.err.find(offset), std::string::npos) << result.err;

	test::WriteFile(file, one + one);
	result = test::Run({"be-msg", file});
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_NE(result.out.find("im_what = int32(4)"), std::string::npos) << result.out;
	EXPECT_NE(result.out.find("record 2"), std::string::npos) << result.out;

	test::WriteFile(file, "");
	result = test::Run({"be-msg", file});
	EXPECT_EQ(result.status, 0);
	EXPECT_EQ(result.out, "");
}

TEST(BeMsg, ExplainsItsUsage)
{
	test::RunResult help = test::Run({"be-msg", "--help"});
	EXPECT_EQ(help.status, 0);
	EXPECT_NE(help.out.find("Usage: be-msg"), std::string::npos);

	test::RunResult unknown = test::Run({"be-msg", "--yaml"});
	EXPECT_EQ(unknown.status, 2);
	EXPECT_NE(unknown.err.find("be-msg: unknown option --yaml"), std::string::npos);

	test::RunResult missing = test::Run({"be-msg", "/nonexistent/file.msg"});
	EXPECT_EQ(missing.status, 1);
	EXPECT_NE(missing.err.find("cannot open \"/nonexistent/file.msg\""), std::string::npos);
}

} // namespace

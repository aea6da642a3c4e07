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

// Gives be-msg flattened messages, from files or as the input passed to Run, and compares its JSON
// and text forms, its exit status and its errors. Most messages are built here with BMessage and
// turned into bytes by Flattened; WithType then changes those bytes where a test needs an item
// that does not fit its type. Status 1 stands for input that cannot be opened or is damaged,
// status 2 for an unknown option.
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
		// Pieces that must occur in the one line of output. Literals with no comma between them
		// join, so native-tiny.msg is checked against its complete object, the others against
		// excerpts.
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
		// An assertion, since lines[0] is read next and would not exist for empty output.
		ASSERT_EQ(lines.size(), 1u);
		for (const std::string& part : fixture.expected)
			EXPECT_NE(lines[0].find(part), std::string::npos) << part << "\nin " << lines[0];
	}
}

TEST(BeMsg, PrintsEveryTypeAsTheJsonFormSays)
{
	// The bytes 1, 2, 3, 4 are not printable, so "what" comes out as the number 16909060, while
	// 'NEST' below is shown as text.
	BMessage message(0x01020304);
	message.AddInt64("big", -5);
	message.AddBool("flags", true);
	// A second value under the same name joins the first: one field, values [true, false].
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
	// The whole output is compared, so fields must keep the order in which they were added. Raw
	// data appears as base64: "abcd" gives "YWJjZA==".
	EXPECT_EQ(
		result.out,
		R"({"what": 16909060, "fields": [)"
		R"({"name": "big", "type": "LLNG", "values": [-5]}, )"
		R"({"name": "flags", "type": "BOOL", "values": [true, false]}, )"
		R"({"name": "real", "type": "DBLE", "values": [0.5]}, )"
		R"({"name": "text", "type": "CSTR", "values": ["say \"hi\"\n"]}, )"
		R"({"name": "ref", "type": "RREF", "values": [{"device": 3, "directory": 42, "name": "file", "directory_path": "/tmp"}]}, )"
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
	// Two whole records, then a third cut off after 20 bytes.
	test::WriteFile(file, one + one + one.substr(0, 20));

	test::RunResult result = test::Run({"be-msg", "--json", file});
	EXPECT_EQ(result.status, 1);
	EXPECT_EQ(Lines(result.out).size(), 2u);
	// The error must name the start of the damaged record, which is the length of the two whole
	// ones, and not the place where the bytes ran out.
	std::string offset = "byte offset " + std::to_string(2 * one.size());
	EXPECT_NE(result.err.find(offset), std::string::npos) << result.err;

	test::WriteFile(file, one + one);
	result = test::Run({"be-msg", file});
	EXPECT_EQ(result.status, 0) << result.err;
	EXPECT_NE(result.out.find("im_what = int32(4)"), std::string::npos) << result.out;
	EXPECT_NE(result.out.find("record 2"), std::string::npos) << result.out;

	// An empty file holds no records; that is no damage, so the status is 0 and nothing is
	// printed.
	test::WriteFile(file, "");
	result = test::Run({"be-msg", file});
	EXPECT_EQ(result.status, 0);
	EXPECT_EQ(result.out, "");
}

// The flattened message with every field of type `from` made one of type `to`: what a
// foreign or damaged writer gives, which the layer's own calls never make.
std::string
WithType(std::string flat, type_code from, type_code to)
{
	// The codes are searched for as they lie in this machine's memory, so the message must be
	// flattened in the same byte order.
	const std::string oldCode((const char*)&from, 4), newCode((const char*)&to, 4);
	// Any match is replaced, even in a name or a value, so the old code must not occur there. The
	// search resumes at the same offset, so the two codes must differ or the loop would not end.
	for (size_t at = flat.find(oldCode); at != std::string::npos; at = flat.find(oldCode, at))
		flat.replace(at, 4, newCode);
	return flat;
}

TEST(BeMsg, TextFormPrintsItemsThatDoNotFitTheirTypeByTheirSize)
{
	// A made-up type to add the items under; its bytes occur nowhere else in these messages' names
	// and items, so WithType changes just the field's type.
	const type_code kCarrier = 'Tst!';
	struct SizeCase
	{
		const char* label;
		type_code type;
		std::vector<std::string> items;
		std::vector<std::string> lines;
	};
	// An item of the wrong size is shown by type code and byte count instead of being read as a
	// number. The last case has the right size and shows that the changed type is then decoded
	// normally.
	const SizeCase cases[] = {
		{"int16 of 1-byte items",
		 B_INT16_TYPE,
		 {"\x01", "\x02"},
		 {"    v[0] = type 'SHRT', 1 bytes", "    v[1] = type 'SHRT', 1 bytes"}},
		{"int64 of one 1-byte item", B_INT64_TYPE, {"\x01"}, {"    v = type 'LLNG', 1 bytes"}},
		{"double of 4 bytes", B_DOUBLE_TYPE, {"abcd"}, {"    v = type 'DBLE', 4 bytes"}},
		{"bool of 2 bytes", B_BOOL_TYPE, {"\x01\x01"}, {"    v = type 'BOOL', 2 bytes"}},
		{"int32 of its own size",
		 B_INT32_TYPE,
		 {std::string("\x07\0\0\0", 4)},
		 {"    v = int32(7)"}},
	};
	for (const SizeCase& c : cases) {
		SCOPED_TRACE(c.label);
		BMessage message('SIZE');
		for (const std::string& item : c.items)
			message.AddData("v", kCarrier, item.data(), item.size(), false);
		std::string flat = WithType(Flattened(message), kCarrier, c.type);
		test::RunResult result = test::Run({"be-msg"}, flat);
		ASSERT_EQ(result.status, 0) << result.err;
		std::vector<std::string> lines = Lines(result.out);
		// The range includes its last byte: a record of 50 bytes would read "bytes 0-49".
		std::vector<std::string> expected = {
			"record 1, bytes 0-" + std::to_string(flat.size() - 1) + ":", "BMessage('SIZE') {"};
		expected.insert(expected.end(), c.lines.begin(), c.lines.end());
		expected.push_back("}");
		EXPECT_EQ(lines, expected) << result.out;
	}
}

TEST(BeMsg, TextFormEscapesWhatATerminalWouldActOn)
{
	// Text from a contact: it must not retitle or clear the terminal, nor fake a record.
	BMessage message('IMme');
	// 40 bytes of text and the terminator make the 41 the tool reports; it counts the stored
	// bytes, not the longer escaped form. Here 0x9b stands alone and is no UTF-8, so it is escaped
	// in octal as \233.
	message.AddString("text", "hi\x1b]0;owned\x07\x1b[2J\nrecord 9, bytes 0-1:\r\x9b\xff");
	message.AddInt32("name\nrecord 8", 1);
	entry_ref ref(3, 42, "a\x1b[1mb");
	ref.set_directory_path("/tmp/\n");
	message.AddRef("ref", &ref);
	test::RunResult result = test::Run({"be-msg"}, Flattened(message));
	ASSERT_EQ(result.status, 0) << result.err;
	std::vector<std::string> lines = Lines(result.out);
	// Header, opening line, three fields and closing brace. A newline let through from the text,
	// the field name or the path would add a line.
	ASSERT_EQ(lines.size(), 6u) << result.out;
	EXPECT_EQ(lines[2], "    text = string(\"hi\\033]0;owned\\a\\033[2J\\nrecord 9, bytes "
						"0-1:\\r\\233\\377\", 41 bytes)");
	EXPECT_EQ(lines[3], "    name\\nrecord 8 = int32(1)");
	EXPECT_EQ(lines[4], "    ref = entry_ref(device=3, directory=42, name=\"a\\033[1mb\", in "
						"\"/tmp/\\n\")");
	for (unsigned char c : result.out)
		EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << (int)c;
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

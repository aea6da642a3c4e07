// The strict JSON reader and the messages it describes for parlora-post --from.
#include <gtest/gtest.h>

#include <Entry.h>
#include <Message.h>

#include "Json.h"
#include "JsonMessage.h"
#include "TestSupport.h"

// Numbers are compared as text: the reader keeps "-2.5e3" as written, so no precision is lost
// before a field type picks how to convert it.
TEST(JsonTest, ReadsValidDocuments)
{
	JsonValue value;
	std::string error;
	// The blanks around the object are part of the test: white space before and after the value is
	// allowed, other text after it is not.
	ASSERT_TRUE(ParseJson(" {\"a\": [1, -2.5e3, true, false, null], \"b\": \"x\\u00e9\\ud83d"
						  "\\ude00\\n\\\"\", \"c\": {}} ",
						  &value, &error))
		<< error;
	ASSERT_EQ(value.type, JsonValue::kObject);
	const JsonValue* a = value.Member("a");
	// The ASSERT forms stop the test before the null pointer or the missing items below would be
	// used; the EXPECT forms would go on.
	ASSERT_NE(a, nullptr);
	ASSERT_EQ(a->items.size(), 5u);
	EXPECT_EQ(a->items[0].text, "1");
	EXPECT_EQ(a->items[1].text, "-2.5e3");
	EXPECT_TRUE(a->items[2].boolean);
	EXPECT_EQ(a->items[4].type, JsonValue::kNull);
	EXPECT_EQ(value.Member("b")->text, "x\xc3\xa9\xf0\x9f\x98\x80\n\"");
	EXPECT_EQ(value.Member("c")->type, JsonValue::kObject);
}

TEST(JsonTest, RefusesWhatIsNotStrictJson)
{
	struct Case
	{
		const char* text;
		// Part of the expected error, looked for anywhere in it, so a case may leave out the
		// column.
		const char* error;
	} cases[] = {
		{"", "column 1: unexpected end"},
		{"{\"a\": 1,}", "column 9: expected a member name"},
		{"[1, 2,]", "column 7: unexpected character"},
		{"{\"a\": 1, \"a\": 2}", "column 10: duplicate member name"},
		{"{'a': 1}", "column 2: expected a member name"},
		{"01", "column 2: a number may not start with 0"},
		{"1.", "column 3: expected digits after '.'"},
		{"\"tab\there\"", "column 5: control character"},
		{"\"\\x\"", "column 3: unknown escape"},
		{"\"\\ud800\"", "column 8: a high surrogate without a low one"},
		{"\"\\u0000\"", "\\u0000 cannot be kept"},
		{"\"\xc3\x28\"", "column 2: invalid UTF-8"},
		{"\"\xed\xa0\x80\"", "column 2: invalid UTF-8"},
		{"{} {}", "column 4: unexpected text after the value"},
		{"tru", "column 1: unknown word"},
		{"// note\n{}", "column 1: unexpected character"},
		{"\"open", "unterminated string"},
	};
	for (const Case& c : cases) {
		JsonValue value;
		std::string error;
		EXPECT_FALSE(ParseJson(c.text, &value, &error)) << c.text;
		EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
	}
	// The brackets are never closed, so the depth limit has to stop the reader before it reaches
	// the end of the text. With a limit above 100 levels the error would be an unexpected end
	// instead.
	std::string deep(100, '[');
	JsonValue value;
	std::string error;
	EXPECT_FALSE(ParseJson(deep, &value, &error));
	EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

// A duplicate is found however many members come before it (the check once compared each
// name with every earlier one: 300,000 members took minutes).
TEST(JsonTest, FindsADuplicateAmongManyMembers)
{
	const int kMembers = 300000;
	std::string text = "{";
	for (int i = 0; i < kMembers; i++)
		text += "\"m" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
	// The size before the last name is added is the offset, from 0, of that name's opening quote;
	// the column in the error is one more.
	size_t duplicate = text.size();
	text += "\"m0\": 0}";
	JsonValue value;
	std::string error;
	EXPECT_FALSE(ParseJson(text, &value, &error));
	EXPECT_NE(error.find("column " + std::to_string(duplicate + 1) + ": duplicate member name"),
			  std::string::npos)
		<< error.substr(0, 200);

	// The new name has the same four characters, quotes included, but is unique, so the same text
	// must now be read. This shows that the refusal came from the name alone and not from the
	// size.
	text.replace(duplicate, 4, "\"mx\"");
	ASSERT_TRUE(ParseJson(text, &value, &error)) << error.substr(0, 200);
	// The value was already used for the refused text, so this count also shows that no members of
	// the first attempt remain. Members keep the order of the text, which the index below relies
	// on.
	ASSERT_EQ(value.members.size(), (size_t)kMembers + 1);
	EXPECT_EQ(value.members[kMembers - 1].name, "m" + std::to_string(kMembers - 1));
	EXPECT_EQ(value.Member("mx")->text, "0");
}

// Everything a value holds, written out.
static std::string
Dump(const JsonValue& value)
{
	// Items and members are written for values of any type, even where the type has no use for
	// them, so that leftovers from an earlier text show up. A false value of type number T with
	// the text 7 and no children becomes Tf'7'[]{}.
	std::string text =
		std::to_string(value.type) + (value.boolean ? "t" : "f") + "'" + value.text + "'[";
	for (const JsonValue& item : value.items)
		text += Dump(item) + ",";
	text += "]{";
	for (const JsonMember& member : value.members)
		text += member.name + ":" + Dump(member.value) + ",";
	return text + "}";
}

// One value read again and again, as parlora-post reads its lines, holds each time what a
// fresh value would: nothing stays of the lines before, whatever their shape.
TEST(JsonTest, AValueReadAgainHoldsOnlyTheNewText)
{
	// The order matters: each text is read into what the one before left, so "a" turns from an
	// array with an object in it to a shorter array, then to an object. The text with "a" twice is
	// refused halfway, and {"a": 7} after it must show nothing of that half-read value.
	const char* texts[] = {
		"{\"a\": [1, 2, {\"x\": \"long text\"}], \"b\": {\"c\": true, \"d\": null}}",
		"{\"a\": [3], \"b\": \"now a string\"}",
		"{\"b\": [], \"a\": {}}",
		"[{\"a\": 1}, \"s\", 2.5, false]",
		"[[]]",
		"\"text\"",
		"{\"a\": {\"a\": {\"a\": 1}}, \"b\": 1, \"c\": 2}",
		"{\"a\": 1, \"b\": 1, \"a\": 2}",
		"{\"a\": 7}",
		"true",
	};
	// Declared outside the loop so that it carries over from text to text, while the value it is
	// compared with is made anew each time.
	JsonValue reused;
	for (const char* text : texts) {
		JsonValue fresh;
		std::string freshError;
		std::string reusedError;
		bool parsed = ParseJson(text, &fresh, &freshError);
		EXPECT_EQ(ParseJson(text, &reused, &reusedError), parsed) << text;
		EXPECT_EQ(reusedError, freshError) << text;
		// After a refusal only the result and the error are compared; what the value holds then is
		// left open.
		if (parsed) {
			EXPECT_EQ(Dump(reused), Dump(fresh)) << text;
		}
	}
}

// Takes both steps from text to message. Errors of the JSON reader and of the message reader come
// out through the same `error`, so a test need not know which step refused the text.
static status_t
Convert(const std::string& text, BMessage* message, BString* error)
{
	JsonValue value;
	std::string reason;
	if (!ParseJson(text, &value, &reason)) {
		error->SetTo(reason.c_str());
		return B_BAD_DATA;
	}
	return JsonMessageReader().Read(value, message, error);
}

TEST(JsonMessageTest, BuildsEveryKindOfField)
{
	// A path given for an RREF field is turned into an entry_ref, so a real file is made for it
	// first; its leaf name is what ref.name is checked against.
	std::string contact = test::MakeTempFolder("json") + "/Bob";
	test::WriteFile(contact, "");
	// A type or a "what" may be a four-character string or the number of the same code: field "u"
	// gives its type as a number and is found as a uint32, and the nested message's number reads
	// back as 'IMme'.
	std::string text =
		"{\"what\": \"IMer\", \"fields\": ["
		"{\"name\": \"n\", \"type\": \"LONG\", \"values\": [1, -2147483648]},"
		"{\"name\": \"big\", \"type\": \"LLNG\", \"values\": [9007199254740993]},"
		"{\"name\": \"u\", \"type\": 1431064135, \"values\": [4294967295]},"
		"{\"name\": \"f\", \"type\": \"BOOL\", \"values\": [false]},"
		"{\"name\": \"d\", \"type\": \"DBLE\", \"values\": [0.5]},"
		"{\"name\": \"s\", \"type\": \"CSTR\", \"values\": [\"\", \"two\"]},"
		"{\"name\": \"contact\", \"type\": \"RREF\", \"values\": [\"" +
		contact +
		"\"]},"
		"{\"name\": \"message\", \"type\": \"MSGG\", \"values\": [{\"what\": 1229811045,"
		" \"fields\": [{\"name\": \"im_what\", \"type\": \"LONG\", \"values\": [4]}]}]},"
		"{\"name\": \"raw\", \"type\": \"RAWT\", \"values\": [\"AP8Q\"]}]}";
	BMessage message;
	BString error;
	ASSERT_EQ(Convert(text, &message, &error), B_OK) << error.String();
	EXPECT_EQ(message.what, (uint32)'IMer');
	EXPECT_EQ(message.GetInt32("n", 0), 1);
	int32 second;
	ASSERT_EQ(message.FindInt32("n", 1, &second), B_OK);
	EXPECT_EQ(second, INT32_MIN);
	// This is 2^53 + 1, the first whole number a double cannot hold: a conversion by way of double
	// would give 9007199254740992.
	EXPECT_EQ(message.GetInt64("big", 0), 9007199254740993LL);
	EXPECT_EQ(message.GetUInt32("u", 0), 4294967295u);
	// The default is the opposite of the expected value, so a missing field cannot pass for one
	// that was read.
	EXPECT_FALSE(message.GetBool("f", true));
	EXPECT_EQ(message.GetDouble("d", 0), 0.5);
	EXPECT_STREQ(message.GetString("s", 1, NULL), "two");
	entry_ref ref;
	ASSERT_EQ(message.FindRef("contact", &ref), B_OK);
	EXPECT_STREQ(ref.name, "Bob");
	BMessage nested;
	ASSERT_EQ(message.FindMessage("message", &nested), B_OK);
	EXPECT_EQ(nested.what, (uint32)'IMme');
	EXPECT_EQ(nested.GetInt32("im_what", 0), 4);
	const void* data;
	ssize_t size;
	ASSERT_EQ(message.FindData("raw", B_RAW_TYPE, &data, &size), B_OK);
	// The length is given because the first byte is zero; without it the expected string would be
	// empty.
	EXPECT_EQ(std::string((const char*)data, size), std::string("\x00\xff\x10", 3));
}

// The message reader must refuse rather than round, cut or guess: 2147483648 is one more than an
// int32 holds, 1.5 is not whole, and "AP8" is one character short of a base64 group of four.
TEST(JsonMessageTest, RefusesMessagesItCannotBuildExactly)
{
	struct Case
	{
		const char* text;
		const char* error;
	} cases[] = {
		{"[]", "a message must be an object"},
		{"{\"fields\": []}", "needs a \"what\""},
		{"{\"what\": \"IMmeX\"}", "needs a \"what\""},
		{"{\"what\": -1}", "needs a \"what\""},
		{"{\"what\": 1, \"extra\": 2}", "no member \"extra\""},
		{"{\"what\": 1, \"fields\": {}}", "\"fields\" must be an array"},
		{"{\"what\": 1, \"fields\": [{\"type\": \"LONG\", \"values\": [1]}]}", "needs a \"name\""},
		{"{\"what\": 1, \"fields\": [{\"name\": \"n\", \"values\": [1]}]}", "needs a \"type\""},
		{"{\"what\": 1, \"fields\": [{\"name\": \"n\", \"type\": \"LONG\", \"values\": []}]}",
		 "needs \"values\""},
		{"{\"what\": 1, \"fields\": [{\"name\": \"n\", \"type\": \"LONG\", \"values\": "
		 "[2147483648]}]}",
		 "expected a whole number"},
		{"{\"what\": 1, \"fields\": [{\"name\": \"n\", \"type\": \"LONG\", \"values\": [1.5]}]}",
		 "expected a whole number"},
		{"{\"what\": 1, \"fields\": [{\"name\": \"b\", \"type\": \"BOOL\", \"values\": [1]}]}",
		 "expected true or false"},
		{"{\"what\": 1, \"fields\": [{\"name\": \"s\", \"type\": \"CSTR\", \"values\": [1]}]}",
		 "expected a string"},
		{"{\"what\": 1, \"fields\": [{\"name\": \"r\", \"type\": \"RREF\", \"values\": "
		 "[\"/no/such/file\"]}]}",
		 "/no/such/file"},
		{"{\"what\": 1, \"fields\": [{\"name\": \"m\", \"type\": \"MSGG\", \"values\": "
		 "[{\"fields\": []}]}]}",
		 "field \"m\": a message needs a \"what\""},
		{"{\"what\": 1, \"fields\": [{\"name\": \"x\", \"type\": \"RAWT\", \"values\": "
		 "[\"AP8\"]}]}",
		 "expected the bytes in base64"},
		{"{\"what\": 1, \"fields\": [{\"name\": \"r\", \"type\": \"RREF\", \"values\": "
		 "[{\"device\": 1, \"name\": \"x\"}]}]}",
		 "expected a path, or {"},
		{"{\"what\": \"1234\", \"fields\": [{\"name\": \"s\", \"type\": \"MIMS\", "
		 "\"values\": [\"text/plain\"]}]}",
		 "expected the bytes in base64"},
		{"{\"what\": 1, \"fields\": [{\"name\": \"n\", \"type\": \"LONG\", \"values\": [1]}, "
		 "{\"name\": \"n\", \"type\": \"LONG\", \"values\": [2]}]}",
		 "given twice"},
		// Names and paths from the file are shown escaped: an error line stays one line and
		// cannot act on the terminal.
		{"{\"what\": 1, \"fields\": [{\"name\": \"n\\u001b[2J\\n\", \"type\": \"LONG\", "
		 "\"values\": [1.5]}]}",
		 "field \"n\\033[2J\\n\": expected a whole number"},
		{"{\"what\": 1, \"fields\": [{\"name\": \"\\r\", \"values\": [1]}]}",
		 "field \"\\r\" needs a \"type\""},
		{"{\"what\": 1, \"x\\u001b]0;t\\u0007\": 2}", "a message has no member \"x\\033]0;t\\a\""},
		{"{\"what\": 1, \"fields\": [{\"name\": \"n\", \"type\": \"LONG\", \"values\": [1], "
		 "\"\\u009b\": 1}]}",
		 "a field has no member \"\\u009b\""},
		{"{\"what\": 1, \"fields\": [{\"name\": \"r\", \"type\": \"RREF\", \"values\": "
		 "[\"/no/such/\\u001b[2J\"]}]}",
		 "field \"r\": /no/such/\\033[2J: "},
	};
	for (const Case& c : cases) {
		BMessage message;
		BString error;
		EXPECT_NE(Convert(c.text, &message, &error), B_OK) << c.text;
		EXPECT_NE(error.FindFirst(c.error), -1) << c.text << " gave: " << error.String();
		for (const char* byte = error.String(); *byte != '\0'; byte++)
			EXPECT_GE((unsigned char)*byte, 0x20) << c.text << " gave: " << error.String();
	}
}

// What be-msg --json prints of the message, written to a file in `folder`.
static test::RunResult
PrintedByBeMsg(const BMessage& message, const std::string& folder)
{
	// The buffer must have exactly the flattened size, since all of it goes into the file. The
	// check is an EXPECT because ASSERT cannot be used in a function that returns a value. Each
	// call writes the same file name, so calls that share a folder must follow one another.
	std::string flat(message.FlattenedSize(), '\0');
	EXPECT_EQ(message.Flatten(flat.data(), flat.size()), B_OK);
	test::WriteFile(folder + "/one.msg", flat);
	return test::Run({"be-msg", "--json", folder + "/one.msg"});
}

// What be-msg --json prints of a message reads back as the same message.
TEST(JsonMessageTest, ReadsWhatBeMsgWrites)
{
	std::string folder = test::MakeTempFolder("be-msg");
	std::string contact = folder + "/Eve";
	test::WriteFile(contact, "");
	entry_ref ref;
	ASSERT_EQ(BEntry(contact.c_str()).GetRef(&ref), B_OK);

	BMessage nested('IMme');
	nested.AddInt32("im_what", 13);
	BMessage original('1234');
	// The numbers sit at the edges of their types or beyond what a double holds exactly, and 0.1f
	// has no exact decimal form of a few digits, so any rounding on the way out or back changes
	// the bytes compared at the end.
	original.AddInt8("i8", -8);
	original.AddUInt16("u16", 65535);
	original.AddInt32("n", -5);
	original.AddInt32("n", 7);
	original.AddInt64("big", -9007199254740993LL);
	original.AddUInt64("huge", 18446744073709551615ULL);
	original.AddFloat("f", 0.1f);
	original.AddDouble("d", -1e300);
	original.AddBool("b", true);
	original.AddString("s", "line\n\"quoted\" \xc3\xa9 \x01");
	original.AddString("empty", "");
	// The size 11 is the ten characters and the closing NUL. Data of this type travels as base64
	// and not as a JSON string, so the NUL has to survive too.
	original.AddData("mime", B_MIME_STRING_TYPE, "text/plain", 11, false);
	const char raw[] = {0, 1, 2, (char)0xff};
	original.AddData("raw", B_RAW_TYPE, raw, sizeof(raw), false);
	original.AddMessage("message", &nested);
	// The ref goes into a copy, as its last field. Once it is checked and removed from what was
	// read, the rest must equal `original`, with the same fields in the same order.
	BMessage withRef(original);
	withRef.AddRef("contact", &ref);

	test::RunResult printed = PrintedByBeMsg(withRef, folder);
	ASSERT_EQ(printed.status, 0) << printed.err;

	BMessage read;
	BString error;
	ASSERT_EQ(Convert(printed.out, &read, &error), B_OK) << error.String() << printed.out;
	entry_ref readRef;
	ASSERT_EQ(read.FindRef("contact", &readRef), B_OK);
	EXPECT_EQ(readRef.device, ref.device);
	EXPECT_EQ(readRef.directory, ref.directory);
	EXPECT_STREQ(readRef.name, "Eve");
	read.RemoveName("contact");

	// Comparing the flattened bytes checks names, types, values and order at once, and also finds
	// a field that should not be there, which looking up each field by name would miss.
	std::string expected(original.FlattenedSize(), '\0');
	ASSERT_EQ(original.Flatten(expected.data(), expected.size()), B_OK);
	std::string got(read.FlattenedSize(), '\0');
	ASSERT_EQ(read.Flatten(got.data(), got.size()), B_OK);
	EXPECT_EQ(got, expected) << printed.out;
}

// be-msg --json writes valid JSON whatever a string holds: each ill-formed UTF-8 byte becomes
// U+FFFD, well-formed text stays, and the reader of parlora-post --from takes it.
TEST(JsonMessageTest, BeMsgWritesIllFormedUtf8AsReplacementCharacters)
{
	const std::string kFffd = "\xef\xbf\xbd";
	struct Utf8Case
	{
		const char* label;
		// Must not hold a zero byte, since it is added through c_str() and would end there. The
		// overlong NUL is fine: it is the two bytes c0 80.
		std::string stored;
		std::string read;
	};
	// There is one replacement for each bad byte, not one for each broken sequence: e2 82, the
	// start of a three-byte character, gives two. The well-formed case holds a real U+FFFD, which
	// must stay a single one.
	const Utf8Case cases[] = {
		{"overlong NUL", "a\xc0\x80z", "a" + kFffd + kFffd + "z"},
		{"overlong slash", "\xe0\x80\xaf", kFffd + kFffd + kFffd},
		{"encoded surrogate", "\xed\xa0\x80", kFffd + kFffd + kFffd},
		{"lead byte F5", "\xf5\x80\x80\x80", kFffd + kFffd + kFffd + kFffd},
		{"past U+10FFFF", "\xf4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
		{"lone FF", "x\xff", "x" + kFffd},
		{"stray continuation", "\x80", kFffd},
		{"cut short at the end", "\xe2\x82", kFffd + kFffd},
		{"well formed", "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd",
		 "\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd"},
	};
	std::string folder = test::MakeTempFolder("be-msg");
	for (const Utf8Case& c : cases) {
		// Names the case in any failure below, including one inside PrintedByBeMsg, whose own
		// lines are the same for all cases.
		SCOPED_TRACE(c.label);
		BMessage original('IMme');
		original.AddString("text", c.stored.c_str());
		test::RunResult printed = PrintedByBeMsg(original, folder);
		ASSERT_EQ(printed.status, 0) << printed.err;

		BMessage read;
		BString error;
		ASSERT_EQ(Convert(printed.out, &read, &error), B_OK) << error.String() << printed.out;
		EXPECT_EQ(std::string(read.GetString("text", "")), c.read);
	}
}

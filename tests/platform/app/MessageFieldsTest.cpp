// Fields of a message: the platform's error table, out-parameters after a failed find,
// field order, GetInfo, removal and copies.
#include <gtest/gtest.h>

#include <Entry.h>
#include <Message.h>
#include <String.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "app/MessagePrivate.h"

#include "TestSupport.h"

namespace {

// Builds the message most tests here start from: "count" is a fixed-size field with one item,
// "name" a variable-size field with two. The expected codes rest on that shape: index 1 of "name"
// is its last item and index 2 the first past the end. Another item or field here would shift
// those limits and the counts checked further down.
BMessage
SampleMessage()
{
	BMessage message('TEST');
	message.AddInt32("count", 5);
	message.AddString("name", "hi");
	message.AddString("name", "there");
	return message;
}

// One row of the error tables: `call` makes a single request on the message it is given, and the
// status it returns is compared with `expected`. The label serves twice, as the source of the
// test's name and as the text of a failure.
struct ErrorCase
{
	const char* label;
	std::function<status_t(BMessage&)> call;
	status_t expected;
};

// Holds no state; it exists so that three tables (Find, Add, ReplaceAndRemove) can feed the same
// test body.
class MessageErrorTable : public testing::TestWithParam<ErrorCase>
{
};

// GoogleTest requires parameterized test names to be unique within an instantiation, so labels in
// one table must still differ after CaseName() has converted them.
std::string
ErrorCaseName(const testing::TestParamInfo<ErrorCase>& info)
{
	return test::CaseName(info.param.label);
}

TEST_P(MessageErrorTable, GivesThePlatformsStatus)
{
	// Each case gets a message of its own, so a row that succeeds in adding an item cannot change
	// what the next row finds.
	BMessage message = SampleMessage();
	EXPECT_EQ(GetParam().call(message), GetParam().expected) << GetParam().label;
}

// Targets for the finds in the table below, whose lambdas capture nothing. Only the status is
// compared; the values left here are not read back, and the pointers must not be, since the
// message they came from ends with its test.
int32 gInt;
const char* gString;
const void* gData;
ssize_t gSize;

// The rows also fix which error wins when two apply: asking for an int32 at index 9 of "name" is
// wrong in both type and index, and must give B_BAD_TYPE. B_BAD_INDEX is for a request whose name
// and type already match.
INSTANTIATE_TEST_SUITE_P(
	Find, MessageErrorTable,
	testing::Values(
		ErrorCase{"null name", [](BMessage& m) { return m.FindInt32(NULL, &gInt); }, B_BAD_VALUE},
		ErrorCase{"null out pointer",
				  [](BMessage& m) { return m.FindInt32("count", (int32*)NULL); }, B_BAD_VALUE},
		ErrorCase{"null data pointer",
				  [](BMessage& m) { return m.FindData("count", B_INT32_TYPE, NULL, &gSize); },
				  B_BAD_VALUE},
		ErrorCase{"no such field", [](BMessage& m) { return m.FindInt32("nope", &gInt); },
				  B_NAME_NOT_FOUND},
		ErrorCase{"other type", [](BMessage& m) { return m.FindInt32("name", &gInt); }, B_BAD_TYPE},
		ErrorCase{"other type before the index",
				  [](BMessage& m) { return m.FindInt32("name", 9, &gInt); }, B_BAD_TYPE},
		ErrorCase{"index past the end",
				  [](BMessage& m) { return m.FindString("name", 2, &gString); }, B_BAD_INDEX},
		ErrorCase{"negative index", [](BMessage& m) { return m.FindInt32("count", -1, &gInt); },
				  B_BAD_INDEX},
		ErrorCase{"any type finds every field",
				  [](BMessage& m) { return m.FindData("name", B_ANY_TYPE, 1, &gData, &gSize); },
				  B_OK},
		ErrorCase{"last item", [](BMessage& m) { return m.FindString("name", 1, &gString); },
				  B_OK}),
	ErrorCaseName);

// The first item settles a field's type and, for a fixed-size field, its item size: "count" holds
// 4-byte items, so 8 bytes are refused even with the right type. "name" is variable and takes the
// 12 bytes of "longer text", 11 characters and the NUL.
INSTANTIATE_TEST_SUITE_P(
	Add, MessageErrorTable,
	testing::Values(
		ErrorCase{"same name, other type", [](BMessage& m) { return m.AddInt64("count", 1); },
				  B_BAD_TYPE},
		ErrorCase{"null data", [](BMessage& m) { return m.AddData("raw", B_RAW_TYPE, NULL, 4); },
				  B_BAD_VALUE},
		ErrorCase{"zero size", [](BMessage& m) { return m.AddData("raw", B_RAW_TYPE, "x", 0); },
				  B_BAD_VALUE},
		ErrorCase{"negative size",
				  [](BMessage& m) { return m.AddData("raw", B_RAW_TYPE, "x", -3); }, B_BAD_VALUE},
		ErrorCase{"null string", [](BMessage& m) { return m.AddString("text", NULL); },
				  B_BAD_VALUE},
		ErrorCase{"null name", [](BMessage& m) { return m.AddInt32(NULL, 1); }, B_BAD_VALUE},
		ErrorCase{"fixed field, item of another size",
				  [](BMessage& m) { return m.AddData("count", B_INT32_TYPE, "12345678", 8); },
				  B_BAD_VALUE},
		ErrorCase{"variable field takes any size",
				  [](BMessage& m) { return m.AddData("name", B_STRING_TYPE, "longer text", 12); },
				  B_OK}),
	ErrorCaseName);

// Changing and removing report errors as finding does: an unknown name, then another type, then an
// index past the end. "name" has items 0 and 1, so index 2 is the nearest one that must fail.
INSTANTIATE_TEST_SUITE_P(
	ReplaceAndRemove, MessageErrorTable,
	testing::Values(ErrorCase{"replace missing",
							  [](BMessage& m) { return m.ReplaceInt32("nope", 1); },
							  B_NAME_NOT_FOUND},
					ErrorCase{"replace other type",
							  [](BMessage& m) { return m.ReplaceBool("count", true); }, B_BAD_TYPE},
					ErrorCase{"replace past the end",
							  [](BMessage& m) { return m.ReplaceString("name", 2, "x"); },
							  B_BAD_INDEX},
					ErrorCase{"remove missing", [](BMessage& m) { return m.RemoveName("nope"); },
							  B_NAME_NOT_FOUND},
					ErrorCase{"remove past the end",
							  [](BMessage& m) { return m.RemoveData("name", 2); }, B_BAD_INDEX},
					ErrorCase{"GetInfo missing",
							  [](BMessage& m) {
								  type_code type;
								  return m.GetInfo("nope", &type);
							  },
							  B_NAME_NOT_FOUND}),
	ErrorCaseName);

TEST(MessageFields, FailedAddLeavesTheMessageUnchanged)
{
	BMessage message = SampleMessage();
	// The flattened size covers the whole content, so it would also reveal bytes left behind by a
	// refused add that the item count does not show.
	ssize_t before = message.FlattenedSize();
	EXPECT_EQ(message.AddString("count", "x"), B_BAD_TYPE);
	// The type matches this time, so the add gets past the type check and is refused for its size:
	// 8 bytes where the field holds items of 4.
	EXPECT_EQ(message.AddData("count", B_INT32_TYPE, "12345678", 8), B_BAD_VALUE);
	EXPECT_EQ(message.FlattenedSize(), before);
	int32 count = 0;
	type_code type;
	ASSERT_EQ(message.GetInfo("count", &type, &count), B_OK);
	EXPECT_EQ(count, 1);
}

// Each variable starts with a value that differs from its reset value, otherwise a find that
// leaves it untouched would pass as well. The failures vary between missing name, wrong type and
// bad index, because the reset must not depend on the reason.
TEST(MessageFields, FailedFindResetsTheOutParameter)
{
	BMessage message = SampleMessage();
	int32 number = 7;
	EXPECT_EQ(message.FindInt32("nope", &number), B_NAME_NOT_FOUND);
	EXPECT_EQ(number, 0);
	bool flag = true;
	EXPECT_EQ(message.FindBool("count", &flag), B_BAD_TYPE);
	EXPECT_FALSE(flag);
	double real = 1.5;
	EXPECT_EQ(message.FindDouble("nope", &real), B_NAME_NOT_FOUND);
	EXPECT_EQ(real, 0.0);
	const char* text = "sentinel";
	EXPECT_EQ(message.FindString("name", 5, &text), B_BAD_INDEX);
	EXPECT_EQ(text, nullptr);
	BString string("sentinel");
	EXPECT_EQ(message.FindString("count", &string), B_BAD_TYPE);
	EXPECT_TRUE(string.IsEmpty());
	void* pointer = &number;
	EXPECT_EQ(message.FindPointer("nope", &pointer), B_NAME_NOT_FOUND);
	EXPECT_EQ(pointer, nullptr);
	// A reset reference is not all zeros: device and directory become -1 and the name NULL.
	entry_ref ref(3, 4, "file");
	EXPECT_EQ(message.FindRef("nope", &ref), B_NAME_NOT_FOUND);
	EXPECT_EQ(ref.device, -1);
	EXPECT_EQ(ref.directory, -1);
	EXPECT_EQ(ref.name, nullptr);
	// A nested message must lose both its code and its fields, so it is given one of each
	// beforehand.
	BMessage nested('FULL');
	nested.AddInt32("x", 1);
	EXPECT_EQ(message.FindMessage("nope", &nested), B_NAME_NOT_FOUND);
	EXPECT_EQ(nested.what, 0u);
	EXPECT_TRUE(nested.IsEmpty());
}

TEST(MessageFields, KeepInsertionOrderAndReportInfo)
{
	BMessage message;
	message.AddString("b", "1");
	message.AddInt32("a", 1);
	message.AddInt32("c", 2);
	// A second item for "a" joins the existing field, which keeps its place before "c". Four adds
	// therefore give three names, in the order b, a, c.
	message.AddInt32("a", 3);
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 3);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_FLOAT_TYPE), 0);

	const char* expected[] = {"b", "a", "c"};
	for (int32 i = 0; i < 3; i++) {
		char* name;
		type_code type;
		int32 count;
		ASSERT_EQ(message.GetInfo(B_ANY_TYPE, i, &name, &type, &count), B_OK);
		EXPECT_STREQ(name, expected[i]);
	}
	char* name;
	type_code type;
	int32 count;
	// With a type given, the index counts only fields of that type: "a" is 0 and "c" is 1,
	// although "c" is third in the whole message.
	ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "c");
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 2, &name, &type, &count), B_BAD_INDEX);
	// When no field has the type at all, the answer is B_BAD_TYPE even for index 0; B_BAD_INDEX
	// above means that the type exists but has too few fields.
	EXPECT_EQ(message.GetInfo(B_FLOAT_TYPE, 0, &name, &type, &count), B_BAD_TYPE);

	bool fixed = false;
	ASSERT_EQ(message.GetInfo("a", &type, &count, &fixed), B_OK);
	EXPECT_EQ(type, (type_code)B_INT32_TYPE);
	EXPECT_EQ(count, 2);
	EXPECT_TRUE(fixed);
	// `fixed` is still true from the check before, so the false expected next has to be written by
	// this call.
	ASSERT_EQ(message.GetInfo("b", &type, &fixed), B_OK);
	EXPECT_FALSE(fixed);
}

TEST(MessageFields, RemovingTheLastItemRemovesTheField)
{
	BMessage message = SampleMessage();
	ASSERT_EQ(message.RemoveData("name", 0), B_OK);
	const char* text;
	ASSERT_EQ(message.FindString("name", &text), B_OK);
	EXPECT_STREQ(text, "there");
	// Index 0 again: removing "hi" moved "there" down to it. This takes the last item, and the
	// field must go with it instead of staying behind empty.
	ASSERT_EQ(message.RemoveData("name", 0), B_OK);
	EXPECT_FALSE(message.HasString("name"));
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 1);
	EXPECT_EQ(message.GetInt32("count", 0), 5);
	ASSERT_EQ(message.RemoveName("count"), B_OK);
	EXPECT_TRUE(message.IsEmpty());
}

// Walking a field hands over the items FindData finds by index, in order, and stops at the
// first error of the visit.
TEST(MessageFields, EachItemOfAFieldInOneWalk)
{
	BMessage message;
	// Items of very different lengths, the empty string among them, so that stepping from one to
	// the next must respect each item's own size. The int64 field below does the same for items of
	// a fixed size.
	const char* texts[] = {"", "a", "a text beyond the padding", "b"};
	for (const char* text : texts)
		message.AddString("text", text);
	for (int32 i = 0; i < 3; i++)
		message.AddInt64("number", 10 + i);
	BMessage::Private walk(message);
	for (const char* name : {"text", "number"}) {
		int32 index = 0;
		ASSERT_EQ(walk.ForEachData(name, B_ANY_TYPE,
								   [&](const void* data, ssize_t size) {
									   const void* found;
									   ssize_t foundSize;
									   EXPECT_EQ(message.FindData(name, B_ANY_TYPE, index++, &found,
																  &foundSize),
												 B_OK);
									   // Compares addresses, not contents: the walk must hand out
									   // the stored bytes themselves, as FindData does, and not a
									   // copy.
									   EXPECT_EQ(data, found);
									   EXPECT_EQ(size, foundSize);
									   return B_OK;
								   }),
				  B_OK);
		int32 count = 0;
		message.GetInfo(name, NULL, &count);
		// The comparisons inside the visit cannot notice a walk that ends early; matching the
		// number of visits with the item count does.
		EXPECT_EQ(index, count);
	}
	int32 visits = 0;
	// The visitor fails on the second of four items. Its error must come back as the result, and
	// the count must stay at 2.
	EXPECT_EQ(
		walk.ForEachData("text", B_STRING_TYPE,
						 [&](const void*, ssize_t) { return ++visits == 2 ? B_ERROR : B_OK; }),
		B_ERROR);
	EXPECT_EQ(visits, 2);
	auto none = [](const void*, ssize_t) { return B_OK; };
	EXPECT_EQ(walk.ForEachData("missing", B_ANY_TYPE, none), B_NAME_NOT_FOUND);
	EXPECT_EQ(walk.ForEachData("text", B_INT32_TYPE, none), B_BAD_TYPE);
	EXPECT_EQ(walk.ForEachData(NULL, B_ANY_TYPE, none), B_BAD_VALUE);
}

TEST(MessageFields, ReplaceKeepsTheOtherItemsAndFields)
{
	BMessage message = SampleMessage();
	// Stands behind "name", so it would be damaged if the longer replacement, 31 bytes with its
	// NUL in place of 3, did not move what follows correctly.
	message.AddInt32("after", 9);
	ASSERT_EQ(message.ReplaceString("name", 0, "a much longer replacement text"), B_OK);
	ASSERT_EQ(message.ReplaceInt32("count", 6), B_OK);
	EXPECT_STREQ(message.GetString("name", 0, ""), "a much longer replacement text");
	EXPECT_STREQ(message.GetString("name", 1, ""), "there");
	EXPECT_EQ(message.GetInt32("count", 0), 6);
	EXPECT_EQ(message.GetInt32("after", 0), 9);
}

TEST(MessageFields, CopiesAreIndependent)
{
	BMessage original = SampleMessage();
	BMessage copy(original);
	copy.AddInt32("count", 6);
	copy.what = 'COPY';
	BMessage assigned;
	assigned = original;
	// Changing the original after both copies were made tests the other direction: "hi" must
	// survive in the constructed copy and in the assigned one. Without an index, item 0 is
	// replaced.
	original.ReplaceString("name", "changed");

	int32 count;
	type_code type;
	ASSERT_EQ(original.GetInfo("count", &type, &count), B_OK);
	EXPECT_EQ(count, 1);
	EXPECT_EQ(original.what, (uint32)'TEST');
	EXPECT_STREQ(copy.GetString("name", ""), "hi");
	EXPECT_STREQ(assigned.GetString("name", ""), "hi");
	EXPECT_EQ(assigned.what, (uint32)'TEST');
}

TEST(MessageFields, MakeEmptyAndRename)
{
	BMessage message = SampleMessage();
	ASSERT_EQ(message.Rename("count", "total"), B_OK);
	EXPECT_EQ(message.GetInt32("total", 0), 5);
	// Renaming onto a name that another field holds is refused; the two fields are not merged.
	EXPECT_EQ(message.Rename("total", "name"), B_NAME_IN_USE);
	message.MakeEmpty();
	EXPECT_TRUE(message.IsEmpty());
	// Emptying drops the fields but keeps the message code. The size checked next is that of a
	// message without fields, so names or data still counted after MakeEmpty() would show there.
	EXPECT_EQ(message.what, (uint32)'TEST');
	EXPECT_EQ(message.FlattenedSize(), 18);
}

// Every field's name after renames (longer and shorter), removals and names taken from the
// message itself: found by exactly its name, listed in insertion order, flattened as before.
TEST(MessageFields, NamesStayRightThroughRenameAndRemove)
{
	BMessage message;
	message.AddInt32("alpha", 1);
	message.AddInt32("beta", 2);
	message.AddInt32("gamma", 3);
	message.AddInt32("delta", 4);
	// 255 characters is the longest name accepted; the rename to 256 further down must fail and
	// leave "g" as it was.
	std::string longName(255, 'n');
	ASSERT_EQ(message.Rename("alpha", longName.c_str()), B_OK);
	ASSERT_EQ(message.Rename("gamma", "g"), B_OK);
	ASSERT_EQ(message.RemoveName("beta"), B_OK);
	EXPECT_EQ(message.Rename("g", std::string(256, 'x').c_str()), B_BAD_VALUE);

	// "lta" is also the tail of "delta", so a lookup that matched the end of a stored name would
	// mix up the two fields.
	ASSERT_EQ(message.AddInt32("lta", 5), B_OK);

	const char* expected[] = {longName.c_str(), "g", "delta", "lta"};
	// The values follow the fields through their renames: 1 was "alpha", 3 was "gamma". The 2 of
	// "beta" is gone with its field.
	int32 values[] = {1, 3, 4, 5};
	ASSERT_EQ(message.CountNames(B_ANY_TYPE), 4);
	for (int32 i = 0; i < 4; i++) {
		char* name;
		ASSERT_EQ(message.GetInfo(B_ANY_TYPE, i, &name, NULL), B_OK);
		EXPECT_STREQ(name, expected[i]);
		EXPECT_EQ(message.GetInt32(expected[i], 0), values[i]) << expected[i];
	}
	// Near misses: names given up earlier, the empty name, and beginnings, tails, middle pieces
	// and extensions of names still in use. A comparison that ignored the length or the start of a
	// name would find one of them.
	for (const char* other : {"alpha", "beta", "gamma", "elta", "", "gg", "delt", "deltas", "lt"})
		EXPECT_FALSE(message.HasInt32(other)) << other;

	// The same fields added directly under their final names. Equal bytes prove that renaming and
	// removing leave no trace in the flattened form.
	BMessage built;
	built.AddInt32(longName.c_str(), 1);
	built.AddInt32("g", 3);
	built.AddInt32("delta", 4);
	built.AddInt32("lta", 5);
	std::vector<char> flat(message.FlattenedSize());
	std::vector<char> builtFlat(built.FlattenedSize());
	ASSERT_EQ(message.Flatten(flat.data(), flat.size()), B_OK);
	ASSERT_EQ(built.Flatten(builtFlat.data(), builtFlat.size()), B_OK);
	EXPECT_EQ(flat, builtFlat);
}

// A name GetInfo handed out names new fields and renames in the message it came from, while
// the names' storage grows under it.
TEST(MessageFields, NamesTakenFromTheMessageItself)
{
	std::string longName(255, 'n');
	BMessage message;
	message.AddInt32(longName.c_str(), 0);
	for (int32 i = 1; i < 40; i++) {
		char* name;
		// Fetched anew in each round, because the add that follows may move the storage this
		// pointer refers to.
		ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 0, &name, NULL), B_OK);
		// The new name is a tail of the first field's stored name, so the message must cope with
		// an argument lying in the storage it is about to grow. Field i is named with 255 - i
		// letters, from 254 for field 1 down to 216 for field 39.
		ASSERT_EQ(message.AddInt32(name + i, i), B_OK);
	}
	char* name;
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 1, &name, NULL), B_OK);
	// The new name is 254 letters n and an x, one character longer than the field's old name and
	// different from all the others.
	ASSERT_EQ(message.Rename(name, (longName + "x").substr(1).c_str()), B_OK);
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 2, &name, NULL), B_OK);
	// Field 2 has 253 letters, so its name without the first one has 252, which is the name of
	// field 3.
	EXPECT_EQ(message.Rename(name, name + 1), B_NAME_IN_USE);
	ASSERT_EQ(message.GetInfo(B_ANY_TYPE, 39, &name, NULL), B_OK);
	// Shortens the 216 letters of field 39 to 177, below the range the other fields use. The
	// lookup at the end builds the same name as 255 - 78 letters.
	ASSERT_EQ(message.Rename(name, name + 39), B_OK);

	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 40);
	EXPECT_EQ(message.GetInt32((longName + "x").substr(1).c_str(), -1), 1);
	for (int32 i = 2; i < 39; i++)
		EXPECT_EQ(message.GetInt32(longName.substr(i).c_str(), -1), i) << i;
	EXPECT_EQ(message.GetInt32(longName.substr(78).c_str(), -1), 39);
}

// Names removed or renamed do not pile up in a message used over and over.
TEST(MessageFields, ReusedMessageHoldsNoOldNames)
{
	BMessage message;
	message.AddInt32("kept", 1);
	message.AddInt32("cycled", 0);
	// Measured once both fields exist, so the rounds below start from and return to the same
	// content, and the figure has to come out exactly equal.
	size_t held = BMessage::Private(message).HeldBytes();
	for (int32 i = 0; i < 1000; i++) {
		ASSERT_EQ(message.RemoveName("cycled"), B_OK);
		ASSERT_EQ(message.AddInt32("cycled", i), B_OK);
		// The temporary name is longer than "kept", so each round makes the name storage take a
		// longer name and then give the space back.
		ASSERT_EQ(message.Rename("kept", "kept for now"), B_OK);
		ASSERT_EQ(message.Rename("kept for now", "kept"), B_OK);
	}
	EXPECT_EQ(BMessage::Private(message).HeldBytes(), held);
	EXPECT_EQ(message.GetInt32("kept", 0), 1);
	EXPECT_EQ(message.GetInt32("cycled", 0), 999);
}

TEST(MessageFields, StringsWithoutTheirNulAreNotHandedOut)
{
	// A string is handed out only if a NUL lies within its stored size. "ab\0c" is found as "ab",
	// since the first NUL ends it, and a lone NUL is a valid empty string, while "abc" stored with
	// 3 bytes gives B_BAD_DATA.
	struct
	{
		const char* bytes;
		ssize_t size;
		const char* found; // NULL: B_BAD_DATA
	} cases[] = {
		{"abc", 3, NULL}, {"a", 1, NULL}, {"abc", 4, "abc"}, {"ab\0c", 4, "ab"}, {"\0", 1, ""},
	};
	for (const auto& item : cases) {
		BMessage message;
		// AddData stores exactly the given number of bytes, which is how a string field comes to
		// lack its NUL here. The last argument marks the field as variable in size.
		ASSERT_EQ(message.AddData("name", B_STRING_TYPE, item.bytes, item.size, false), B_OK);
		const char* text = "sentinel";
		if (item.found == NULL) {
			EXPECT_EQ(message.FindString("name", &text), B_BAD_DATA) << item.bytes;
			EXPECT_EQ(text, nullptr);
		} else {
			EXPECT_EQ(message.FindString("name", &text), B_OK) << item.bytes;
			EXPECT_STREQ(text, item.found);
		}
	}
}

TEST(MessageFields, PrintToStreamShowsEveryField)
{
	BMessage message = SampleMessage();
	BMessage nested('NEST');
	nested.AddBool("flag", true);
	message.AddMessage("inner", &nested);
	testing::internal::CaptureStdout();
	message.PrintToStream();
	std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(out.find("'TEST'"), std::string::npos) << out;
	EXPECT_NE(out.find("count = int32(5)"), std::string::npos) << out;
	// An item of a field with several carries its index. The text searched for stops at the
	// closing quote, so whatever is printed after it is left open.
	EXPECT_NE(out.find("name[1] = string(\"there\""), std::string::npos) << out;
	// This field exists only in the nested message, so finding it shows that printing goes down
	// into message fields.
	EXPECT_NE(out.find("flag = bool(true)"), std::string::npos) << out;
}

} // namespace

// Flattened messages: the bytes the layer writes, round trips of every type through both
// targets and both sources, the forms of other writers, and damaged input.
#include <gtest/gtest.h>

#include <DataIO.h>
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <Point.h>
#include <Rect.h>
#include <String.h>

#include "app/MessagePrivate.h"

#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Raw flattened bytes, unsigned so that values above 127, such as 200 or 0xff, compare as written
// in the tests.
typedef std::vector<uint8> Bytes;

// Turns pairs of hex digits into bytes, skipping spaces and newlines between pairs, so listings
// can be laid out one field per line. The digits must come in unbroken pairs, because each step
// takes two characters, the last pair ending right at the terminator.
Bytes
Hex(const char* text)
{
	Bytes bytes;
	for (const char* p = text; *p != '\0';) {
		if (*p == ' ' || *p == '\n') {
			p++;
			continue;
		}
		bytes.push_back(strtoul(std::string(p, 2).c_str(), NULL, 16));
		p += 2;
	}
	return bytes;
}

Bytes
Flattened(const BMessage& message)
{
	// The vector has exactly FlattenedSize() bytes, so the call also checks that Flatten() accepts
	// a buffer of the size the message itself announces. EXPECT is used because a fatal ASSERT
	// needs a function that returns void.
	Bytes bytes(message.FlattenedSize());
	EXPECT_EQ(message.Flatten((char*)bytes.data(), bytes.size()), B_OK);
	return bytes;
}

Bytes
Fixture(const char* name)
{
	std::string content = test::ReadDataFile(std::string("flattened/") + name);
	// The string carries its own length, so zero bytes inside the file survive the copy.
	return Bytes(content.begin(), content.end());
}

// Little-endian layout with offsets: magic at 0, total size at 8 (0x35 is 53), what at 12 and
// flags at 16. The field "count" starts at 17 with flags, type at 18, data size at 22, name length
// at 23, name at 24 and the value at 29. The field "name" starts at 33, its string length is at 44
// and its text at 48, followed by one pad byte. The last byte, at 52, is the end marker. Several
// damage cases index into these bytes, so a change here moves their offsets.
const char* kWorkedExample = R"(
31 42 4f 46 55 45 53 89 35 00 00 00 54 53 45 54 01
0f 47 4e 4f 4c 04 05 63 6f 75 6e 74 05 00 00 00
0b 52 54 53 43 08 04 6e 61 6d 65 03 00 00 00 68 69 00 00
00)";

TEST(MessageFlatten, WritesTheWorkedExampleByteForByte)
{
	BMessage message('TEST');
	message.AddInt32("count", 5);
	message.AddString("name", "hi");
	EXPECT_EQ(message.FlattenedSize(), 53);
	EXPECT_EQ(Flattened(message), Hex(kWorkedExample));

	// The same message again through the stream overload, which has to produce the same 53 bytes
	// and report that count through size.
	BMallocIO stream;
	ssize_t size = 0;
	ASSERT_EQ(message.Flatten(&stream, &size), B_OK);
	EXPECT_EQ(size, 53);
	EXPECT_EQ(Bytes((const uint8*)stream.Buffer(), (const uint8*)stream.Buffer() + 53),
			  Hex(kWorkedExample));
}

TEST(MessageFlatten, FlagsFollowCountAndSize)
{
	// Over 255 bytes or items the one-byte sizes give way to int32 ones; several items
	// carry a count.
	BMessage message('BIG ');
	// 300 characters and a terminator make 301 bytes. With the four-byte length that is 305,
	// padded to a multiple of eight: 312, too much for a one-byte size.
	message.AddString("long", std::string(300, 'x').c_str());
	message.AddInt8("bytes", 1);
	message.AddInt8("bytes", 2);
	Bytes bytes = Flattened(message);
	ASSERT_GT(bytes.size(), 18u);
	EXPECT_EQ(bytes[17], 0x09); // valid, single, not mini
	// Skips the header (17), then the flags (1), type (4), int32 data size (4), name length (1),
	// name "long" (4) and padded data (312) of the first field. There is no count to skip because
	// the field is single. The second field therefore starts at 343.
	size_t second = 17 + 1 + 4 + 4 + 1 + 4 + 312;
	ASSERT_LT(second, bytes.size());
	EXPECT_EQ(bytes[second], 0x07);	 // valid, mini, fixed
	// After the flags byte come four bytes of type, so the one-byte count is at 5 and the one-byte
	// data size at 6. Two int8 items take two bytes.
	EXPECT_EQ(bytes[second + 5], 2); // count
	EXPECT_EQ(bytes[second + 6], 2); // data size
}

// #pragma mark - round trips

struct TypeCase
{
	// Becomes part of the gtest parameter name, so each label has to stay distinct.
	const char* label;
	// Fills in the items under test. The names "before" and "after" belong to the round-trip test,
	// which puts its own fields around these.
	std::function<void(BMessage&)> add;
	// Reads the items back from the unflattened copy. An ASSERT that fails in here leaves only
	// this function; the calling test carries on.
	std::function<void(const BMessage&)> check;
};

std::vector<TypeCase>
TypeCases()
{
	// The unsigned values lie above the signed maximum of their width, such as 200 over 127 or
	// 54321 over 32767, so a mix-up of signed and unsigned would show. The 64-bit values do not
	// fit into 32 bits, which would show a truncation.
	return {
		{"int8",
		 [](BMessage& m) {
			 m.AddInt8("v", -8);
			 m.AddInt8("v", 7);
		 },
		 [](const BMessage& m) {
			 int8 v;
			 ASSERT_EQ(m.FindInt8("v", 1, &v), B_OK);
			 EXPECT_EQ(v, 7);
			 EXPECT_EQ(m.GetInt8("v", 0), -8);
		 }},
		{"uint8", [](BMessage& m) { m.AddUInt8("v", 200); },
		 [](const BMessage& m) { EXPECT_EQ(m.GetUInt8("v", 0), 200); }},
		{"int16", [](BMessage& m) { m.AddInt16("v", -12345); },
		 [](const BMessage& m) { EXPECT_EQ(m.GetInt16("v", 0), -12345); }},
		{"uint16", [](BMessage& m) { m.AddUInt16("v", 54321); },
		 [](const BMessage& m) { EXPECT_EQ(m.GetUInt16("v", 0), 54321); }},
		{"int32", [](BMessage& m) { m.AddInt32("v", -2000000000); },
		 [](const BMessage& m) { EXPECT_EQ(m.GetInt32("v", 0), -2000000000); }},
		{"uint32", [](BMessage& m) { m.AddUInt32("v", 4000000000u); },
		 [](const BMessage& m) { EXPECT_EQ(m.GetUInt32("v", 0), 4000000000u); }},
		{"int64", [](BMessage& m) { m.AddInt64("v", -(1LL << 60)); },
		 [](const BMessage& m) { EXPECT_EQ(m.GetInt64("v", 0), -(1LL << 60)); }},
		{"uint64", [](BMessage& m) { m.AddUInt64("v", 1ULL << 63); },
		 [](const BMessage& m) { EXPECT_EQ(m.GetUInt64("v", 0), 1ULL << 63); }},
		{"bool",
		 [](BMessage& m) {
			 m.AddBool("v", true);
			 m.AddBool("v", false);
		 },
		 [](const BMessage& m) {
			 // Starts as the opposite of the first item, and the second item flips it back, so
			 // both lookups have to store a value for the test to pass.
			 bool v = false;
			 ASSERT_EQ(m.FindBool("v", 0, &v), B_OK);
			 EXPECT_TRUE(v);
			 ASSERT_EQ(m.FindBool("v", 1, &v), B_OK);
			 EXPECT_FALSE(v);
		 }},
		{"float", [](BMessage& m) { m.AddFloat("v", 1.25f); },
		 [](const BMessage& m) { EXPECT_EQ(m.GetFloat("v", 0), 1.25f); }},
		{"double", [](BMessage& m) { m.AddDouble("v", -3.0e100); },
		 [](const BMessage& m) { EXPECT_EQ(m.GetDouble("v", 0), -3.0e100); }},
		{"pointer", [](BMessage& m) { m.AddPointer("v", &m); },
		 [](const BMessage& m) {
			 void* v;
			 ASSERT_EQ(m.FindPointer("v", &v), B_OK);
			 // The address stored is that of the original message, which this function does not
			 // know, so it only checks that something other than null came back.
			 EXPECT_NE(v, nullptr);
		 }},
		{"strings",
		 [](BMessage& m) {
			 // The three lengths cover the padding: with the length word and terminator the items
			 // take 5, 12 and 1005 bytes, padded to 8, 16 and 1008. The total of 1032 also pushes
			 // the field past the one-byte data size.
			 m.AddString("v", "");
			 m.AddString("v", BString("seven b"));
			 m.AddString("v", std::string(1000, 'z').c_str());
		 },
		 [](const BMessage& m) {
			 // The default "x" tells a stored empty string from a missing item.
			 EXPECT_STREQ(m.GetString("v", 0, "x"), "");
			 BString s;
			 ASSERT_EQ(m.FindString("v", 1, &s), B_OK);
			 EXPECT_EQ(s, "seven b");
			 EXPECT_EQ(strlen(m.GetString("v", 2, "")), 1000u);
		 }},
		{"ref",
		 [](BMessage& m) {
			 // The directory number needs more than 32 bits, so a narrowed field would change it.
			 entry_ref ref(3, 1234567890123LL, "file name");
			 ref.set_directory_path("/tmp/some folder");
			 m.AddRef("v", &ref);
			 // A ref without a name or directory path. It follows a complete one, so the reader
			 // has to find where the first item ends.
			 entry_ref bare(1, 2, NULL);
			 m.AddRef("v", &bare);
		 },
		 [](const BMessage& m) {
			 entry_ref ref;
			 ASSERT_EQ(m.FindRef("v", &ref), B_OK);
			 EXPECT_EQ(ref.device, 3);
			 EXPECT_EQ(ref.directory, 1234567890123LL);
			 EXPECT_STREQ(ref.name, "file name");
			 EXPECT_STREQ(ref.directory_path, "/tmp/some folder");
			 // ref still holds the first item here, so the null name below also shows that
			 // FindRef() replaced the old name.
			 ASSERT_EQ(m.FindRef("v", 1, &ref), B_OK);
			 EXPECT_EQ(ref.device, 1);
			 EXPECT_EQ(ref.name, nullptr);
		 }},
		{"message",
		 [](BMessage& m) {
			 // Two levels of nesting, so an inner message has to be flattened and read as a field
			 // of another inner message.
			 BMessage inner('INNR');
			 inner.AddString("s", "deep");
			 BMessage innermost('MOST');
			 innermost.AddInt32("i", 42);
			 inner.AddMessage("m", &innermost);
			 m.AddMessage("v", &inner);
		 },
		 [](const BMessage& m) {
			 BMessage inner;
			 ASSERT_EQ(m.FindMessage("v", &inner), B_OK);
			 EXPECT_EQ(inner.what, (uint32)'INNR');
			 EXPECT_STREQ(inner.GetString("s", ""), "deep");
			 BMessage innermost;
			 ASSERT_EQ(inner.FindMessage("m", &innermost), B_OK);
			 EXPECT_EQ(innermost.GetInt32("i", 0), 42);
		 }},
		{"messenger",
		 [](BMessage& m) {
			 BMessenger messenger;
			 messenger.SetTo(77, 88, 99);
			 m.AddMessenger("v", messenger);
		 },
		 [](const BMessage& m) {
			 BMessenger messenger;
			 ASSERT_EQ(m.FindMessenger("v", &messenger), B_OK);
			 EXPECT_EQ(messenger.Team(), 77);
			 EXPECT_EQ(messenger.Port(), 88);
			 EXPECT_EQ(messenger.Token(), 99);
			 const void* data;
			 ssize_t size;
			 ASSERT_EQ(m.FindData("v", B_MESSENGER_TYPE, &data, &size), B_OK);
			 // The size is asserted before the copy below, which reads six int32 values, 24 bytes.
			 ASSERT_EQ(size, 24);
			 int32 numbers[6];
			 memcpy(numbers, data, sizeof(numbers));
			 EXPECT_EQ(numbers[0], 88); // port, token, team, then zeros
			 EXPECT_EQ(numbers[2], 77);
			 EXPECT_EQ(numbers[5], 0);
		 }},
		{"point and rect",
		 [](BMessage& m) {
			 m.AddPoint("p", BPoint(1.5f, -2));
			 m.AddRect("r", BRect(1, 2, 30, 40));
		 },
		 [](const BMessage& m) {
			 BPoint p;
			 ASSERT_EQ(m.FindPoint("p", &p), B_OK);
			 EXPECT_EQ(p, BPoint(1.5f, -2));
			 BRect r;
			 ASSERT_EQ(m.FindRect("r", &r), B_OK);
			 EXPECT_EQ(r.left, 1);
			 EXPECT_EQ(r.bottom, 40);
		 }},
		{"raw data",
		 [](BMessage& m) {
			 // Two items of four bytes each under a type code of the test's own, to show that data
			 // of a type the message has no accessor for is kept by size alone.
			 m.AddData("fixed", 'RGBC', "\x01\x02\x03\x04", 4, true, 2);
			 m.AddData("fixed", 'RGBC', "\x05\x06\x07\x08", 4, true);
			 // The zero in the middle means the length has to come from the size argument, and the
			 // check has to use memcmp rather than a string comparison. The second item has
			 // another length, which only a field that is not fixed can hold.
			 m.AddData("var", B_RAW_TYPE, "a\0b", 3, false);
			 m.AddData("var", B_RAW_TYPE, "longer item", 11, false);
		 },
		 [](const BMessage& m) {
			 const void* data;
			 ssize_t size;
			 ASSERT_EQ(m.FindData("fixed", 'RGBC', 1, &data, &size), B_OK);
			 EXPECT_EQ(size, 4);
			 EXPECT_EQ(memcmp(data, "\x05\x06\x07\x08", 4), 0);
			 ASSERT_EQ(m.FindData("var", B_RAW_TYPE, 0, &data, &size), B_OK);
			 EXPECT_EQ(size, 3);
			 EXPECT_EQ(memcmp(data, "a\0b", 3), 0);
			 bool fixed;
			 type_code type;
			 ASSERT_EQ(m.GetInfo("fixed", &type, &fixed), B_OK);
			 EXPECT_TRUE(fixed);
		 }},
		{"many items",
		 [](BMessage& m) {
			 // 300 items exceed the 255 that a one-byte count can hold, so the field takes the
			 // int32 sizes. Item 299 is the last and holds 299 * 3 = 897.
			 for (int32 i = 0; i < 300; i++)
				 m.AddInt32("v", i * 3);
		 },
		 [](const BMessage& m) {
			 int32 count;
			 type_code type;
			 ASSERT_EQ(m.GetInfo("v", &type, &count), B_OK);
			 EXPECT_EQ(count, 300);
			 int32 v;
			 ASSERT_EQ(m.FindInt32("v", 299, &v), B_OK);
			 EXPECT_EQ(v, 897);
		 }},
	};
}

enum class Via { kBuffer, kStream };

struct RoundTrip
{
	TypeCase type;
	// The two directions vary independently, so bytes written through a buffer are also read from
	// a stream and the other way round.
	Via flattenTo;
	Via unflattenFrom;
};

std::string
RoundTripName(const testing::TestParamInfo<RoundTrip>& info)
{
	// gtest needs distinct names made of letters, digits and underscores. The two suffixes tell
	// apart the four trips of one type, for example int8_toBuffer_fromStream.
	std::string name = test::CaseName(info.param.type.label);
	name += info.param.flattenTo == Via::kBuffer ? "_toBuffer" : "_toStream";
	name += info.param.unflattenFrom == Via::kBuffer ? "_fromBuffer" : "_fromStream";
	return name;
}

std::vector<RoundTrip>
RoundTrips()
{
	// Each type is paired with both targets and both sources, four trips per type. A new entry in
	// TypeCases() gets all four without a change here.
	std::vector<RoundTrip> trips;
	for (const TypeCase& type : TypeCases()) {
		for (Via to : {Via::kBuffer, Via::kStream}) {
			for (Via from : {Via::kBuffer, Via::kStream})
				trips.push_back({type, to, from});
		}
	}
	return trips;
}

class MessageRoundTrip : public testing::TestWithParam<RoundTrip>
{
};

TEST_P(MessageRoundTrip, KeepsWhatAndEveryItem)
{
	BMessage original('RTRP');
	// Fields on both sides of the tested one: a wrong length in the middle would make the reader
	// lose its place and miss "after".
	original.AddString("before", "b");
	GetParam().type.add(original);
	original.AddInt32("after", 1);

	Bytes bytes;
	if (GetParam().flattenTo == Via::kBuffer) {
		bytes = Flattened(original);
	} else {
		BMallocIO stream;
		ssize_t size = 0;
		ASSERT_EQ(original.Flatten(&stream, &size), B_OK);
		// Asserted before the bytes are copied, because size sets how much is read out of the
		// stream's buffer.
		ASSERT_EQ(size, original.FlattenedSize());
		bytes.assign((const uint8*)stream.Buffer(), (const uint8*)stream.Buffer() + size);
	}

	BMessage copy;
	if (GetParam().unflattenFrom == Via::kBuffer) {
		// This overload gets no length, so the reader has to rely on the size in the header.
		ASSERT_EQ(copy.Unflatten((const char*)bytes.data()), B_OK);
	} else {
		BMemoryIO stream(bytes.data(), bytes.size());
		ASSERT_EQ(copy.Unflatten(&stream), B_OK);
		// The reader has to stop exactly at the end of the message; reading ahead would swallow
		// the start of whatever follows in the stream.
		EXPECT_EQ(stream.Position(), (off_t)bytes.size());
	}
	EXPECT_EQ(copy.what, (uint32)'RTRP');
	EXPECT_EQ(copy.CountNames(B_ANY_TYPE), original.CountNames(B_ANY_TYPE));
	char* name;
	type_code type;
	// Index 0 has to be "before", which shows that fields come back in the order they were added.
	ASSERT_EQ(copy.GetInfo(B_ANY_TYPE, 0, &name, &type), B_OK);
	EXPECT_STREQ(name, "before");
	EXPECT_EQ(copy.GetInt32("after", 0), 1);
	GetParam().type.check(copy);
	// What it writes again is what it read.
	EXPECT_EQ(Flattened(copy), bytes);
}

INSTANTIATE_TEST_SUITE_P(EveryType, MessageRoundTrip, testing::ValuesIn(RoundTrips()),
						 RoundTripName);

TEST(MessageFlatten, KeepsDeliveryInformationInTheHeader)
{
	BMessage message('DLVR');
	message.AddInt32("x", 1);
	// The target, return address and waiting state are not fields, so they are set through
	// BMessage::Private and have to travel in the header.
	BMessage::Private(message).SetTarget(17);
	BMessage::Private(message).SetReplyTo(100, 200, 300);
	BMessage::Private(message).SetSourceWaiting(true);
	Bytes bytes = Flattened(message);
	// 17 header bytes, 4 for the target and 16 of reply information make 37, which keeps the
	// indexes below inside the vector.
	ASSERT_GE(bytes.size(), 37u);
	EXPECT_EQ(bytes[16], 0x07); // valid, target, reply
	// The target is an int32 at 17 to 20, which puts the reply port at 21. Both values are below
	// 256, so the first little-endian byte holds the whole number.
	EXPECT_EQ(bytes[17], 17);
	EXPECT_EQ(bytes[21], 200); // reply port first
	EXPECT_EQ(bytes[34], 1);   // reply required

	BMessage copy;
	ASSERT_EQ(copy.Unflatten((const char*)bytes.data(), bytes.size()), B_OK);
	BMessenger returnAddress = copy.ReturnAddress();
	EXPECT_EQ(returnAddress.Team(), 100);
	EXPECT_EQ(returnAddress.Port(), 200);
	EXPECT_EQ(returnAddress.Token(), 300);
	BMessage::Private delivery(copy);
	EXPECT_EQ(delivery.Target(), 17);
	EXPECT_FALSE(delivery.UsePreferredTarget());
	EXPECT_TRUE(delivery.HasReplyTo());
	EXPECT_TRUE(copy.IsSourceWaiting());
	EXPECT_FALSE(copy.IsReply());
	// A message that awaits a reply carries reply information too, but it is not a reply itself;
	// the check must not take one for the other.
	EXPECT_FALSE(BPrivate::IsFlattenedReply((const char*)bytes.data(), bytes.size()));
	EXPECT_EQ(copy.GetInt32("x", 0), 1);

	BMessage reply('RPLY');
	BMessage::Private(reply).SetTarget(B_PREFERRED_TOKEN, true);
	BMessage::Private(reply).SetIsReply(true);
	Bytes replyBytes = Flattened(reply);
	EXPECT_TRUE(BPrivate::IsFlattenedReply((const char*)replyBytes.data(), replyBytes.size()));
	// Without a target the reply information comes right after the header.
	BMessage::Private(reply).SetTarget(B_NULL_TOKEN);
	Bytes untargeted = Flattened(reply);
	EXPECT_TRUE(BPrivate::IsFlattenedReply((const char*)untargeted.data(), untargeted.size()));
	// Twenty bytes cover the 17 of the header but only three of the reply information, so the
	// answer has to be no instead of a read past the given size.
	EXPECT_FALSE(BPrivate::IsFlattenedReply((const char*)untargeted.data(), 20));
	// copy still holds the first message, with its source waiting. The checks that follow show
	// that unflattening replaces the delivery state as well as the fields.
	ASSERT_EQ(copy.Unflatten((const char*)replyBytes.data()), B_OK);
	EXPECT_TRUE(BMessage::Private(copy).UsePreferredTarget());
	EXPECT_TRUE(copy.IsReply());
	EXPECT_FALSE(copy.IsSourceWaiting());
	// Without a return address there is no one to reply to.
	EXPECT_EQ(copy.SendReply('NOPE'), B_BAD_REPLY);
}

// #pragma mark - other writers

TEST(MessageUnflatten, ReadsBigEndianR5)
{
	// 'TEST' with "count" int32 5, "name" "hi" and "d" two int16, as a big-endian writer
	// forms it, pad byte left as garbage.
	Bytes bytes = Hex(R"(
46 4f 42 31 00 00 00 00 00 00 00 42 54 45 53 54 01
0f 4c 4f 4e 47 04 05 63 6f 75 6e 74 00 00 00 05
0b 43 53 54 52 08 04 6e 61 6d 65 00 00 00 03 68 69 00 ee
07 53 48 52 54 02 04 01 64 01 02 ff fe
00)");
	// Guards the listing itself: 17 for the header, then fields of 16, 19 and 13 bytes and the end
	// marker make 66, the size in the header. A typing mistake shows up here rather than as a
	// puzzling read error.
	ASSERT_EQ(bytes.size(), 0x42u);
	BMessage message;
	ASSERT_EQ(message.Unflatten((const char*)bytes.data(), bytes.size()), B_OK);
	EXPECT_EQ(message.what, (uint32)'TEST');
	EXPECT_EQ(message.GetInt32("count", 0), 5);
	EXPECT_STREQ(message.GetString("name", ""), "hi");
	int16 value;
	ASSERT_EQ(message.FindInt16("d", 0, &value), B_OK);
	// The bytes 01 02 would give 0x0201 without swapping, and ff fe would give -257 instead of -2.
	// Each item has to be swapped by itself, not the field as one block.
	EXPECT_EQ(value, 0x0102);
	ASSERT_EQ(message.FindInt16("d", 1, &value), B_OK);
	EXPECT_EQ(value, -2);
	// Written again it is little-endian with zeroed padding.
	BMessage expected('TEST');
	expected.AddInt32("count", 5);
	expected.AddString("name", "hi");
	expected.AddInt16("d", 0x0102);
	expected.AddInt16("d", -2);
	// Comparing against a freshly built message also covers the 0xee pad byte, which must not find
	// its way into the output.
	EXPECT_EQ(Flattened(message), Flattened(expected));
}

TEST(MessageUnflatten, JoinsARepeatedNameAndPadsAShortLastItem)
{
	// "name" twice, the first item's pad byte garbage, the second's padding left out.
	Bytes bytes = Hex(R"(
31 42 4f 46 00 00 00 00 37 00 00 00 54 53 45 54 01
0b 52 54 53 43 08 04 6e 61 6d 65 03 00 00 00 68 69 00 ee
0b 52 54 53 43 07 04 6e 61 6d 65 03 00 00 00 79 6f 00
00)");
	// 17 for the header, 19 and 18 for the two fields and one end marker. The second field is a
	// byte shorter because its data size is 7, the length word and "yo" with its terminator,
	// without padding.
	ASSERT_EQ(bytes.size(), 0x37u);
	BMessage message;
	ASSERT_EQ(message.Unflatten((const char*)bytes.data(), bytes.size()), B_OK);
	BMessage expected('TEST');
	expected.AddString("name", "hi");
	expected.AddString("name", "yo");
	// Equal bytes mean the two entries became one field with two items, with the missing pad byte
	// added and the garbage one cleared.
	EXPECT_EQ(Flattened(message), Flattened(expected));

	// The repeated name with another type is damage.
	bytes[37] = 'X';
	// message still holds the good result from above, so the check for emptiness shows that a
	// failed read also drops earlier content.
	EXPECT_EQ(message.Unflatten((const char*)bytes.data(), bytes.size()), B_BAD_DATA);
	EXPECT_TRUE(message.IsEmpty());
}

TEST(MessageUnflatten, ReadsTheNativeForm)
{
	Bytes bytes = Fixture("native-tiny.msg");
	BMessage message;
	ASSERT_EQ(message.Unflatten((const char*)bytes.data()), B_OK);
	EXPECT_EQ(message.what, (uint32)'TEST');
	EXPECT_EQ(message.GetInt32("count", 0), 5);
	EXPECT_STREQ(message.GetString("name", ""), "hi");
	// The same message, in the layer's form, is the worked example.
	EXPECT_EQ(Flattened(message), Hex(kWorkedExample));
}

TEST(MessageUnflatten, ReadsThePlatformsFilesWhole)
{
	struct FixtureCase
	{
		// A data file, a field of nested messages expected in it, and how many items that field
		// has.
		const char* file;
		const char* field;
		int32 count;
	};
	for (FixtureCase fixture : {FixtureCase{"r5-little-endian-beos.msg", "layer", 2},
								FixtureCase{"native-little-endian.msg", "spec", 3}}) {
		SCOPED_TRACE(fixture.file);
		Bytes bytes = Fixture(fixture.file);
		BMemoryIO stream(bytes.data(), bytes.size());
		BMessage message;
		ASSERT_EQ(message.Unflatten(&stream), B_OK);
		// The whole file has to be consumed, so nothing at its end was overlooked.
		EXPECT_EQ(stream.Position(), (off_t)bytes.size());
		type_code type;
		int32 count;
		ASSERT_EQ(message.GetInfo(fixture.field, &type, &count), B_OK);
		EXPECT_EQ(type, (type_code)B_MESSAGE_TYPE);
		EXPECT_EQ(count, fixture.count);
		for (int32 i = 0; i < count; i++) {
			BMessage nested;
			EXPECT_EQ(message.FindMessage(fixture.field, i, &nested), B_OK);
			EXPECT_FALSE(nested.IsEmpty());
		}
	}
	// BeOS chose the same flags and sizes the layer chooses.
	Bytes beos = Fixture("r5-little-endian-beos.msg");
	BMessage message;
	ASSERT_EQ(message.Unflatten((const char*)beos.data(), beos.size()), B_OK);
	// Equal sizes are a stronger check than equal fields: a different choice between one-byte and
	// int32 sizes or in the padding would change the total.
	EXPECT_EQ(message.FlattenedSize(), (ssize_t)beos.size());
}

// #pragma mark - damaged input

void
ExpectEveryPrefixFails(const Bytes& whole)
{
	for (size_t length = 0; length < whole.size(); length++) {
		SCOPED_TRACE(length);
		Bytes prefix(whole.begin(), whole.begin() + length);
		BMessage fromBuffer('OLD ');
		fromBuffer.AddInt32("old", 1);
		EXPECT_NE(fromBuffer.Unflatten((const char*)prefix.data(), prefix.size()), B_OK);
		EXPECT_TRUE(fromBuffer.IsEmpty());
		EXPECT_EQ(fromBuffer.what, 0u);

		BMemoryIO stream(prefix.data(), prefix.size());
		BMessage fromStream('OLD ');
		fromStream.AddInt32("old", 1);
		EXPECT_NE(fromStream.Unflatten(&stream), B_OK);
		EXPECT_TRUE(fromStream.IsEmpty());
		EXPECT_EQ(fromStream.what, 0u);
	}
}

TEST(MessageUnflatten, EveryPrefixOfAMessageFails)
{
	// Mixes the layouts, so the cuts fall into different kinds of size: "count" and "fixed" are
	// single with one-byte sizes, while "name" has two items and over 255 bytes, giving it a count
	// and int32 sizes.
	BMessage message('CUTS');
	message.AddInt32("count", 5);
	message.AddString("name", "hi");
	message.AddString("name", std::string(300, 'n').c_str());
	message.AddData("fixed", B_RAW_TYPE, "abcd", 4);
	ExpectEveryPrefixFails(Flattened(message));
	ExpectEveryPrefixFails(Fixture("native-tiny.msg"));
}

TEST(MessageUnflatten, RejectsLengthsThatDoNotFit)
{
	struct DamageCase
	{
		const char* label;
		size_t offset;
		uint8 value;
		status_t expected;
	};
	// Offsets into the worked example.
	const DamageCase cases[] = {
		{"unknown magic", 0, 'X', B_NOT_A_MESSAGE},
		{"size past the data", 8, 0x36, B_BAD_DATA},
		{"size below a header", 8, 0x05, B_BAD_DATA},
		{"field data past the end", 22, 0x40, B_BAD_DATA},
		{"end marker before the end", 22, 0x03, B_BAD_DATA},
		{"name past the end", 23, 0xf0, B_BAD_DATA},
		{"string length past its block", 44, 0x09, B_BAD_DATA},
		{"no count for several items", 17, 0x07, B_BAD_DATA},
	};
	for (const DamageCase& damage : cases) {
		SCOPED_TRACE(damage.label);
		Bytes bytes = Hex(kWorkedExample);
		bytes[damage.offset] = damage.value;
		BMessage message;
		EXPECT_EQ(message.Unflatten((const char*)bytes.data(), bytes.size()), damage.expected);
		EXPECT_TRUE(message.IsEmpty());
	}
}

TEST(MessageUnflatten, RejectsNativeOffsetsOutsideTheData)
{
	struct DamageCase
	{
		const char* label;
		size_t offset;
		uint32 value;
	};
	// Offsets into native-tiny.msg: a header of 68 bytes, then one 24-byte record per field, so 68
	// + 24 is the record of the second field. Three items cannot share the 4 data bytes of "count"
	// evenly. 131 is the string's length word: 68 + 2 * 24, then "count" with its terminator (6),
	// the int32 (4) and "name" with its terminator (5).
	const DamageCase cases[] = {
		{"pass by area", 8, 0x81},
		{"name offset past the data", 68 + 24 + 16, 30},
		{"items past the data", 68 + 12, 100},
		{"field count past the data", 40, 0x10000000},
		{"fixed items that do not divide", 68 + 8, 3},
		{"variable length past the field", 131, 100},
	};
	for (const DamageCase& damage : cases) {
		SCOPED_TRACE(damage.label);
		Bytes bytes = Fixture("native-tiny.msg");
		// The offsets need not be multiples of four, 131 for one, so the value is copied in rather
		// than stored through a uint32 pointer.
		memcpy(&bytes[damage.offset], &damage.value, 4);
		BMessage message;
		EXPECT_NE(message.Unflatten((const char*)bytes.data(), bytes.size()), B_OK);
		EXPECT_TRUE(message.IsEmpty());
	}
}

// A stream that claims a huge message but holds only a few bytes ends in an error; a
// positioned stream, which knows its size, is not read past the header for it.
TEST(MessageUnflatten, LyingSizeOnAStreamIsAnError)
{
	Bytes bytes = Hex(kWorkedExample);
	uint32 size = 200 * 1024 * 1024;
	// Overwrites the total size at offset 8 with 200 MB, while the stream still holds 53 bytes.
	memcpy(&bytes[8], &size, 4);
	BMemoryIO stream(bytes.data(), bytes.size());
	BMessage message;
	EXPECT_EQ(message.Unflatten(&stream), B_BAD_DATA);
	EXPECT_TRUE(message.IsEmpty());
	// Magic, the next four bytes and the size make 12. Stopping there shows that the claimed size
	// was compared with the stream before anything more was read.
	EXPECT_EQ(stream.Position(), 12);
}

// #pragma mark - streams

class CountingIO : public BDataIO
{
public:
	CountingIO(size_t limit = SIZE_MAX) : fLimit(limit) {}
	ssize_t Write(const void* buffer, size_t size) override
	{
		fWrites++;
		size = std::min(size, fLimit);
		fData.append((const char*)buffer, size);
		// A short write is reported by the count alone, without an error code, so the caller has
		// to compare it with what it asked for.
		return size;
	}
	int fWrites = 0;
	size_t fLimit;
	std::string fData;
};

TEST(MessageStream, FlattenWritesOnceAndReportsShortWrites)
{
	BMessage message('ONCE');
	// 500 strings of 48 characters make at least 24000 bytes, enough that a writer working in
	// page-sized pieces would need several calls.
	for (int i = 0; i < 500; i++)
		message.AddString("line", "some text to make the message larger than a page");
	CountingIO stream;
	ssize_t size = 0;
	ASSERT_EQ(message.Flatten(&stream, &size), B_OK);
	EXPECT_EQ(stream.fWrites, 1);
	EXPECT_EQ(size, message.FlattenedSize());

	CountingIO full(100);
	EXPECT_NE(message.Flatten(&full, &size), B_OK);
	// Even on failure, size has to tell how many bytes reached the stream, here the 100 that the
	// limit let through.
	EXPECT_EQ(size, 100);
}

// Reads several messages from one stream without seeking in between, so each read has to end
// exactly where the next message starts. The last one is in the native form, which shows that the
// form is recognized anew for each message.
TEST(MessageStream, ReadsMessagesBackToBack)
{
	BMallocIO stream;
	for (int32 i = 0; i < 3; i++) {
		BMessage record('IMme');
		record.AddInt32("index", i);
		// Lengths of 0, 200 and 400 give the records different sizes; the last one also needs
		// int32 sizes.
		record.AddString("text", std::string(i * 200, 'x').c_str());
		ASSERT_EQ(record.Flatten(&stream), B_OK);
	}
	Bytes native = Fixture("native-tiny.msg");
	stream.Write(native.data(), native.size());
	stream.Seek(0, SEEK_SET);

	// One object for all reads, so fields left over from an earlier record would show up in a
	// later one.
	BMessage message;
	for (int32 i = 0; i < 3; i++) {
		ASSERT_EQ(message.Unflatten(&stream), B_OK);
		EXPECT_EQ(message.GetInt32("index", -1), i);
		EXPECT_EQ(strlen(message.GetString("text", "?")), (size_t)i * 200);
	}
	ASSERT_EQ(message.Unflatten(&stream), B_OK);
	EXPECT_EQ(message.GetInt32("count", 0), 5);
	// The stream is now at its end. That has to count as an error and empty the message, so a loop
	// that reads until failure does not see the last record twice.
	EXPECT_NE(message.Unflatten(&stream), B_OK);
	EXPECT_TRUE(message.IsEmpty());
}

} // namespace

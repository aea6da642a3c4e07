// Typed attributes on nodes: the xattr layout, round trips and the refusals.
#include <gtest/gtest.h>

#include <Entry.h>
#include <Node.h>
#include <TypeConstants.h>

#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

// Gives each test a new file and a node set to it by path. The path is kept beside the node so
// that a test can look at the stored xattrs directly, make further nodes for the same file, or
// rename and link it.
class AttributeTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fFolder = test::MakeTempFolder("attr");
		fPath = fFolder + "/file";
		// The file must exist before SetTo, because a node set to a missing path reports
		// B_ENTRY_NOT_FOUND.
		test::WriteFile(fPath, "data");
		// A fatal failure in SetUp makes gtest skip the test body, so no test runs on a node that
		// was not set up.
		ASSERT_EQ(fNode.SetTo(fPath.c_str()), B_OK);
	}

	std::string fFolder;
	std::string fPath;
	BNode fNode;
};

// Collects the names the node lists, in the order it gives them. That order is not part of what is
// tested, so callers expecting several names compare them as sets.
std::vector<std::string>
AttrNames(BNode& node)
{
	std::vector<std::string> names;
	char name[B_ATTR_NAME_LENGTH];
	// Starts the walk afresh, so names read earlier from the same node cannot be missed. The node
	// is left at the end of its list.
	node.RewindAttrs();
	while (node.GetNextAttrName(name) == B_OK)
		names.push_back(name);
	return names;
}

} // namespace

TEST_F(AttributeTest, RoundTripsAnyTypeAndSize)
{
	struct Case
	{
		const char* name;
		type_code type;
		std::string value;
	};
	// Values with embedded NULs are built with an explicit length, as a plain literal would stop
	// at the first NUL. The empty value checks that an attribute can exist with a type and a size
	// of 0.
	const Case cases[] = {
		{"META:name", B_STRING_TYPE, std::string("Ada\0", 4)},
		{"zero", 'WXYZ', ""},
		{"bytes", B_RAW_TYPE, std::string("\0\1\2\377", 4)},
		{"big", B_INT32_TYPE, std::string(3000, 'x')},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// The count returned covers the value only, not the stored type code; for the empty value,
		// success is therefore 0.
		ASSERT_EQ(fNode.WriteAttr(c.name, c.type, 0, c.value.data(), c.value.size()),
				  (ssize_t)c.value.size());
		attr_info info;
		ASSERT_EQ(fNode.GetAttrInfo(c.name, &info), B_OK);
		EXPECT_EQ(info.type, c.type);
		EXPECT_EQ(info.size, (off_t)c.value.size());
		// The buffer is 8 bytes longer than the value, so a read that handed back more than the
		// value would show in the count.
		std::string read(c.value.size() + 8, '?');
		// The type asked for is not checked.
		ssize_t count = fNode.ReadAttr(c.name, B_ANY_TYPE, 0, read.data(), read.size());
		ASSERT_EQ(count, (ssize_t)c.value.size());
		EXPECT_EQ(read.substr(0, count), c.value);
	}

	std::vector<std::string> names = AttrNames(fNode);
	EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
			  (std::set<std::string>{"META:name", "zero", "bytes", "big"}));
}

TEST_F(AttributeTest, StoredAsTypedUserXattr)
{
	// The length 11 counts the terminating NUL: 10 characters and one more byte.
	ASSERT_EQ(fNode.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "text/plain", 11), 11);
	char raw[64];
	ssize_t size = getxattr(fPath.c_str(), "user.be.BEOS:TYPE", raw, sizeof(raw));
	// Four bytes of type code come before the 11 bytes of value: 4 + 11 = 15.
	ASSERT_EQ(size, 15);
	EXPECT_EQ(std::string(raw, 4), "MIMS");
	EXPECT_EQ(std::string(raw + 4, 11), std::string("text/plain\0", 11));
}

// The freedesktop attribute follows the type attribute, for the Linux desktop's tools.
TEST_F(AttributeTest, TypeIsMirroredAsFreedesktopMimeType)
{
	// Reads the mirror by path with getxattr, past the node, and takes the length from the call,
	// so a NUL copied into the mirror would make the comparison fail. A failed call counts as no
	// attribute.
	auto mimeType = [this]() {
		char raw[64];
		ssize_t size = getxattr(fPath.c_str(), "user.mime_type", raw, sizeof(raw));
		return size < 0 ? std::string("(none)") : std::string(raw, size);
	};
	struct Case
	{
		const char* step;
		std::string value; // written at offset 0; "(remove)" removes the attribute
		std::string expected;
	};
	// The rows run in order on one attribute. The empty value must drop the mirror left by the
	// image/png row, and the value written after it brings the mirror back so that the last row
	// has one to remove.
	const Case cases[] = {
		{"with NUL", std::string("application/x-person\0", 21), "application/x-person"},
		{"without NUL", "text/plain", "text/plain"},
		{"bytes after the NUL", std::string("image/png\0junk", 14), "image/png"},
		{"empty", "", "(none)"},
		{"written again", std::string("text/html\0", 10), "text/html"},
		{"removed", "(remove)", "(none)"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.step);
		if (c.value == "(remove)")
			ASSERT_EQ(fNode.RemoveAttr("BEOS:TYPE"), B_OK);
		else
			ASSERT_EQ(
				fNode.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, c.value.data(), c.value.size()),
				(ssize_t)c.value.size());
		EXPECT_EQ(mimeType(), c.expected);
	}

	// A patch past the start mirrors the whole new value; other attributes leave it alone.
	ASSERT_EQ(fNode.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, "text/plain", 11), 11);
	// Offset 5 is just after "text/", so "html" and its NUL overwrite "plain" from its first
	// letter. The mirror must then be made from the merged value, not from the 5 bytes passed in.
	ASSERT_EQ(fNode.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 5, "html", 5), 5);
	EXPECT_EQ(mimeType(), "text/html");
	// Same ending, different attribute: neither writing nor removing it may touch the mirror.
	ASSERT_EQ(fNode.WriteAttr("META:TYPE", B_STRING_TYPE, 0, "x/y", 4), 4);
	ASSERT_EQ(fNode.RemoveAttr("META:TYPE"), B_OK);
	EXPECT_EQ(mimeType(), "text/html");
	// Not one of the platform's attributes.
	EXPECT_EQ(AttrNames(fNode), std::vector<std::string>{"BEOS:TYPE"});
}

TEST_F(AttributeTest, ReadsValueWrittenBySetfattr)
{
	// The value is given in hex because it starts with a binary type code: 9 bytes, of which 4 are
	// the type and 5 the value, with no NUL at the end.
	test::RunResult run = test::Run(
		{"/usr/bin/setfattr", "-n", "user.be.IM:connections", "-v", "0x4353545267746b3a31", fPath});
	ASSERT_EQ(run.status, 0) << run.err;
	// Not ours, and too short for a type code: seen as raw bytes, never lost.
	run = test::Run({"/usr/bin/setfattr", "-n", "user.be.short", "-v", "ab", fPath});
	ASSERT_EQ(run.status, 0) << run.err;
	run = test::Run({"/usr/bin/setfattr", "-n", "user.other", "-v", "x", fPath});
	ASSERT_EQ(run.status, 0) << run.err;

	attr_info info;
	ASSERT_EQ(fNode.GetAttrInfo("IM:connections", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_STRING_TYPE);
	EXPECT_EQ(info.size, 5);
	// Filled with zeros because the stored value has no NUL, and the string comparison below needs
	// one.
	char value[8] = {};
	EXPECT_EQ(fNode.ReadAttr("IM:connections", B_STRING_TYPE, 0, value, sizeof(value)), 5);
	EXPECT_STREQ(value, "gtk:1");

	// Two bytes cannot hold a four-byte type code, so the whole value is kept as data and its size
	// stays 2.
	ASSERT_EQ(fNode.GetAttrInfo("short", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_RAW_TYPE);
	EXPECT_EQ(info.size, 2);

	// "user.other" lacks the "user.be." prefix, so it must not appear, and the prefix is stripped
	// from the names that do.
	std::vector<std::string> names = AttrNames(fNode);
	EXPECT_EQ(std::set<std::string>(names.begin(), names.end()),
			  (std::set<std::string>{"IM:connections", "short"}));
}

TEST_F(AttributeTest, MissingAttributeAndBadArguments)
{
	attr_info info;
	char buffer[8];
	EXPECT_EQ(fNode.GetAttrInfo("missing", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(fNode.ReadAttr("missing", B_STRING_TYPE, 0, buffer, sizeof(buffer)),
			  B_ENTRY_NOT_FOUND);
	EXPECT_EQ(fNode.RemoveAttr("missing"), B_ENTRY_NOT_FOUND);
	// An unusable name is a bad argument, which callers can tell apart from a valid name that is
	// not there.
	EXPECT_EQ(fNode.GetAttrInfo(NULL, &info), B_BAD_VALUE);
	EXPECT_EQ(fNode.GetAttrInfo("", &info), B_BAD_VALUE);
	EXPECT_EQ(fNode.WriteAttr("x", B_RAW_TYPE, -1, "a", 1), B_BAD_VALUE);
	EXPECT_EQ(fNode.WriteAttr(std::string(300, 'n').c_str(), B_RAW_TYPE, 0, "a", 1),
			  B_NAME_TOO_LONG);

	char name[B_ATTR_NAME_LENGTH];
	// The file started without attributes, so an immediate end of the list also shows that the
	// refused writes above stored nothing.
	EXPECT_EQ(fNode.GetNextAttrName(name), B_ENTRY_NOT_FOUND);
}

TEST_F(AttributeTest, OffsetZeroReplacesLaterOffsetsPatch)
{
	ASSERT_EQ(fNode.WriteAttr("a", B_STRING_TYPE, 0, "hello world", 11), 11);
	// A write at offset 0 replaces type and value together: the size falls from 11 to 3 instead of
	// leaving the tail of the old text.
	ASSERT_EQ(fNode.WriteAttr("a", B_INT32_TYPE, 0, "abc", 3), 3);
	attr_info info;
	ASSERT_EQ(fNode.GetAttrInfo("a", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_INT32_TYPE);
	EXPECT_EQ(info.size, 3);

	// Past the start: the bytes land in the value, which keeps its type; a gap is zeros.
	ASSERT_EQ(fNode.WriteAttr("a", B_STRING_TYPE, 5, "XY", 2), 2);
	ASSERT_EQ(fNode.GetAttrInfo("a", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_INT32_TYPE);
	char value[8];
	ASSERT_EQ(fNode.ReadAttr("a", 0, 0, value, sizeof(value)), 7);
	// Three old bytes, zeros at offsets 3 and 4, then the two new bytes at 5 and 6 make 7.
	EXPECT_EQ(std::string(value, 7), std::string("abc\0\0XY", 7));
	EXPECT_EQ(fNode.ReadAttr("a", 0, 5, value, sizeof(value)), 2);
	// Reading from beyond the end gives 0 bytes, not an error.
	EXPECT_EQ(fNode.ReadAttr("a", 0, 9, value, sizeof(value)), 0);

	ASSERT_EQ(fNode.RemoveAttr("a"), B_OK);
	EXPECT_EQ(fNode.GetAttrInfo("a", &info), B_ENTRY_NOT_FOUND);
}

TEST_F(AttributeTest, WritesPastWhatAnAttributeHoldsAreRefused)
{
	// Nothing is allocated for them and no exception leaves the call: the platform's status.
	const off_t kMax = 65536 - 4;
	struct PlaceCase
	{
		const char* label;
		off_t offset;
		size_t length;
		ssize_t expected;
	};
	// The limit is 65536 bytes less the 4 of the type code, so 65532 for the value. Offset 65531
	// plus 2 bytes makes 65533, one too many. In the wrapping row, 8 + (SIZE_MAX - 4) overflows to
	// 3 in 64 bits, so a check on the plain sum would let it through; offset and length have to be
	// compared without adding them first.
	const PlaceCase cases[] = {
		{"offset 2^40", (off_t)1 << 40, 1, B_DEVICE_FULL},
		{"largest offset", INT64_MAX, 1, B_DEVICE_FULL},
		{"offset plus length just past the limit", kMax - 1, 2, B_DEVICE_FULL},
		{"length past the limit", 0, (size_t)kMax + 1, B_DEVICE_FULL},
		{"length that wraps the offset", 8, SIZE_MAX - 4, B_DEVICE_FULL},
		{"inside the limit", 100, 2, 2},
	};
	// Only 2 bytes exist behind the pointer, so the rows with huge lengths must be refused before
	// the data is read.
	char bytes[2] = {'o', 'k'};
	for (const PlaceCase& c : cases) {
		SCOPED_TRACE(c.label);
		EXPECT_EQ(fNode.WriteAttr("placed", B_RAW_TYPE, c.offset, bytes, c.length), c.expected);
	}
	attr_info info;
	ASSERT_EQ(fNode.GetAttrInfo("placed", &info), B_OK);
	// Offset 100 plus 2 bytes: only the last row was stored.
	EXPECT_EQ(info.size, 102);
}

TEST_F(AttributeTest, CopyIsASecondDescriptor)
{
	ASSERT_EQ(fNode.WriteAttr("k", B_STRING_TYPE, 0, "v", 2), 2);
	{
		// The inner scope destroys the copy before the checks that follow, which need the
		// original's descriptor to be still open.
		BNode copy(fNode);
		ASSERT_EQ(copy.InitCheck(), B_OK);
		EXPECT_TRUE(copy == fNode);
		attr_info info;
		EXPECT_EQ(copy.GetAttrInfo("k", &info), B_OK);
		ASSERT_EQ(copy.WriteAttr("from-copy", B_STRING_TYPE, 0, "c", 2), 2);
	}
	// The copy closed its own descriptor only.
	attr_info info;
	EXPECT_EQ(fNode.GetAttrInfo("from-copy", &info), B_OK);

	// Copying a node that was never set up gives another such node, not an error of its own.
	BNode unset;
	BNode copyOfUnset(unset);
	EXPECT_EQ(copyOfUnset.InitCheck(), B_NO_INIT);
}

TEST_F(AttributeTest, NodeNotSetUpGivesFileError)
{
	BNode missing((fFolder + "/nothing").c_str());
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);
	BNode never;
	EXPECT_EQ(never.InitCheck(), B_NO_INIT);
	// InitCheck tells the two nodes apart, but their attribute calls give the same B_FILE_ERROR,
	// whatever the reason the node is not set up.
	for (BNode* node : {&missing, &never}) {
		attr_info info;
		char buffer[4];
		EXPECT_EQ(node->GetAttrInfo("a", &info), B_FILE_ERROR);
		EXPECT_EQ(node->ReadAttr("a", 0, 0, buffer, 4), B_FILE_ERROR);
		EXPECT_EQ(node->WriteAttr("a", B_RAW_TYPE, 0, "x", 1), B_FILE_ERROR);
		EXPECT_EQ(node->RemoveAttr("a"), B_FILE_ERROR);
		EXPECT_EQ(node->GetNextAttrName(buffer), B_FILE_ERROR);
		EXPECT_EQ(node->RewindAttrs(), B_FILE_ERROR);
	}
	// The cast picks the constructor that takes a path; a bare NULL could match other pointer
	// constructors.
	EXPECT_EQ(BNode((const char*)NULL).InitCheck(), B_BAD_VALUE);
	// The refused write did not create the missing file either.
	EXPECT_NE(access((fFolder + "/nothing").c_str(), F_OK), 0);
}

TEST_F(AttributeTest, LinkIsNotFollowedAndCarriesNoAttributes)
{
	ASSERT_EQ(fNode.WriteAttr("k", B_STRING_TYPE, 0, "v", 2), 2);
	std::string link = fFolder + "/link";
	ASSERT_EQ(symlink(fPath.c_str(), link.c_str()), 0);

	// A node made from a path is the link itself, as the S_ISLNK check below confirms.
	BNode node(link.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	struct stat info;
	ASSERT_EQ(node.GetStat(&info), B_OK);
	EXPECT_TRUE(S_ISLNK(info.st_mode));
	attr_info attr;
	EXPECT_EQ(node.GetAttrInfo("k", &attr), B_ENTRY_NOT_FOUND);
	// Linux allows user attributes on regular files and directories only, so a link can neither
	// hold one nor pass the write on to its target.
	EXPECT_EQ(node.WriteAttr("k", B_STRING_TYPE, 0, "w", 2), B_NOT_SUPPORTED);
	char name[B_ATTR_NAME_LENGTH];
	EXPECT_EQ(node.GetNextAttrName(name), B_ENTRY_NOT_FOUND);

	// The target was not touched through the link.
	char value[4] = {};
	EXPECT_EQ(fNode.ReadAttr("k", 0, 0, value, sizeof(value)), 2);
	EXPECT_STREQ(value, "v");
}

// A node made by a path reads its attributes by that path until it needs to open; it still
// answers as the file it was made for.
TEST_F(AttributeTest, NodeIsTheFileItWasMadeFor)
{
	std::string large(1000, 'x');
	ASSERT_EQ(fNode.WriteAttr("k", B_STRING_TYPE, 0, "v", 2), 2);
	ASSERT_EQ(fNode.WriteAttr("large", B_RAW_TYPE, 0, large.data(), large.size()),
			  (ssize_t)large.size());
	char value[1000] = {};

	// The attribute calls come before InitCheck here, so they are the node's first use. They must
	// still report B_FILE_ERROR, and InitCheck must still give the real cause afterwards.
	BNode missing((fFolder + "/nothing").c_str());
	attr_info info;
	EXPECT_EQ(missing.GetAttrInfo("k", &info), B_FILE_ERROR);
	EXPECT_EQ(missing.ReadAttr("k", 0, 0, value, 4), B_FILE_ERROR);
	EXPECT_EQ(missing.InitCheck(), B_ENTRY_NOT_FOUND);

	BNode whole(fPath.c_str());
	ASSERT_EQ(whole.GetAttrInfo("large", &info), B_OK);
	EXPECT_EQ(info.size, (off_t)large.size());
	// The buffer is exactly as long as the value, so a full buffer must still count as a complete
	// read.
	EXPECT_EQ(whole.ReadAttr("large", B_RAW_TYPE, 0, value, sizeof(value)), (ssize_t)large.size());
	EXPECT_EQ(std::string(value, sizeof(value)), large);

	// Renamed through the kit before it was used.
	BNode renamed(fPath.c_str());
	// The node above was made with the old name but has not been used yet. After the rename that
	// path leads nowhere, and the node must still read from its file. From here on the file is
	// "moved", and fPath no longer names it.
	BEntry entry(fPath.c_str());
	ASSERT_EQ(entry.Rename("moved"), B_OK);
	EXPECT_EQ(renamed.ReadAttr("k", 0, 0, value, 4), 2);
	EXPECT_STREQ(value, "v");
	EXPECT_EQ(renamed.InitCheck(), B_OK);

	// A value written between the size and the read is the one read.
	std::string moved = fFolder + "/moved";
	BNode reader(moved.c_str());
	ASSERT_EQ(reader.GetAttrInfo("k", &info), B_OK);
	EXPECT_EQ(info.size, 2);
	// Another node changes the value but not its length, so the size the reader already got gives
	// no hint that the value is new.
	ASSERT_EQ(BNode(moved.c_str()).WriteAttr("k", B_STRING_TYPE, 0, "w", 2), 2);
	EXPECT_EQ(reader.ReadAttr("k", 0, 0, value, 4), 2);
	EXPECT_STREQ(value, "w");

	std::string link = fFolder + "/link";
	ASSERT_EQ(symlink(moved.c_str(), link.c_str()), 0);
	// A new node for each call makes both the query and the read a first use, where following the
	// link by path would wrongly find the target's "k".
	EXPECT_EQ(BNode(link.c_str()).GetAttrInfo("k", &info), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BNode(link.c_str()).ReadAttr("k", 0, 0, value, 4), B_ENTRY_NOT_FOUND);
}

// Does without the fixture, since the file comes from procfs. The node itself sets up normally;
// only the attribute write is refused.
TEST(AttributeSupport, FileSystemWithoutUserAttributes)
{
	// procfs refuses user extended attributes.
	BNode node("/proc/self/comm");
	ASSERT_EQ(node.InitCheck(), B_OK);
	EXPECT_EQ(node.WriteAttr("a", B_STRING_TYPE, 0, "x", 2), B_NOT_SUPPORTED);
}

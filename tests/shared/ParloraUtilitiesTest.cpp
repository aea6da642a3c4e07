// ReadAttribute and WriteAttribute: whole values, exact sizes, and the caller's node untouched.
#include <gtest/gtest.h>

#include <Node.h>
#include <TypeConstants.h>

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>

#include "ParloraUtilities.h"
#include "TestSupport.h"

namespace {

// Exercises ReadAttribute and WriteAttribute on a file the fixture creates before each test. Most
// tests write through one temporary BNode and read through another, so a value has to survive on
// the file itself. The last test keeps a single node open and compares descriptor counts from this
// helper; listing the folder opens a descriptor too, but it is in both counts and cancels out.
size_t
OpenDescriptors()
{
	auto entries = std::filesystem::directory_iterator("/proc/self/fd");
	return std::distance(begin(entries), end(entries));
}

class ParloraUtilitiesTest : public testing::Test
{
protected:
	void SetUp() override
	{
		fPath = test::MakeTempFolder("attributes") + "/person";
		test::WriteFile(fPath, "");
	}

	std::string fPath;
};

TEST_F(ParloraUtilitiesTest, MissingAttributeGivesNullAndLeavesTheLength)
{
	// An arbitrary non-zero start value, so that a length reset to 0 would show up as well as a
	// wrong one.
	int32 length = 77;
	EXPECT_EQ(ReadAttribute(BNode(fPath.c_str()), "IM:binarylog", &length), nullptr);
	EXPECT_EQ(length, 77);
}

TEST_F(ParloraUtilitiesTest, NodeThatCouldNotBeOpened)
{
	BNode missing((fPath + ".gone").c_str());
	ASSERT_NE(missing.InitCheck(), B_OK);

	// The failed write returns the node's own error status instead of a byte count.
	EXPECT_EQ(WriteAttribute(missing, "IM:binarylog", "x", 1, B_STRING_TYPE), missing.InitCheck());
	int32 length = 5;
	EXPECT_EQ(ReadAttribute(missing, "IM:binarylog", &length), nullptr);
	EXPECT_EQ(length, 5);
}

// Values of any type come back as exactly the bytes written: no terminator added or
// removed, NUL bytes inside kept.
TEST_F(ParloraUtilitiesTest, RoundTripOfExactlyTheBytesWritten)
{
	struct Case
	{
		const char* name;
		// The values with NULs pass an explicit length, since building the string from the literal
		// alone would stop at the first NUL.
		std::string value;
		uint32 type;
	} cases[] = {
		{"text without NUL", "1702000000_12345", B_STRING_TYPE},
		{"text with NUL", std::string("abc\0", 4), B_STRING_TYPE},
		{"binary with NULs", std::string("\0\1\0\xff\0", 5), B_RAW_TYPE},
		{"int32", std::string("\x2a\0\0\0", 4), B_INT32_TYPE},
		{"any type, large", std::string(3000, 'q'), B_ANY_TYPE},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::string attribute = std::string("test:") + c.name;
		EXPECT_EQ(WriteAttribute(BNode(fPath.c_str()), attribute.c_str(), c.value.data(),
								 c.value.size(), c.type),
				  (int32)c.value.size());

		int32 length = 0;
		char* value = ReadAttribute(BNode(fPath.c_str()), attribute.c_str(), &length);
		ASSERT_NE(value, nullptr);
		EXPECT_EQ(std::string(value, length), c.value);
		// The buffer belongs to the caller and is released with free, not delete.
		free(value);

		attr_info info;
		ASSERT_EQ(BNode(fPath.c_str()).GetAttrInfo(attribute.c_str(), &info), B_OK);
		EXPECT_EQ(info.type, c.type);
	}
}

TEST_F(ParloraUtilitiesTest, WriteReplacesTheWholeValueAndType)
{
	WriteAttribute(BNode(fPath.c_str()), "IM:binarylog", "a longer value", 14, B_STRING_TYPE);
	// Three bytes over fourteen: without dropping the old value first, the attribute would read
	// "abconger value".
	WriteAttribute(BNode(fPath.c_str()), "IM:binarylog", "abc", 3, B_RAW_TYPE);

	int32 length = 0;
	char* value = ReadAttribute(BNode(fPath.c_str()), "IM:binarylog", &length);
	ASSERT_NE(value, nullptr);
	EXPECT_EQ(std::string(value, length), "abc");
	free(value);
	attr_info info;
	ASSERT_EQ(BNode(fPath.c_str()).GetAttrInfo("IM:binarylog", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_RAW_TYPE);
}

TEST_F(ParloraUtilitiesTest, ZeroByteAttribute)
{
	ASSERT_EQ(WriteAttribute(BNode(fPath.c_str()), "empty", "", 0, B_STRING_TYPE), 0);

	int32 length = 9;
	// The result is whatever a zero-byte allocation gives; only the length is certain.
	free(ReadAttribute(BNode(fPath.c_str()), "empty", &length));
	EXPECT_EQ(length, 0);
}

TEST_F(ParloraUtilitiesTest, NullLengthPointer)
{
	// Length 4 stores the terminator along with "Ann"; reading adds none, so the string comparison
	// below depends on it.
	WriteAttribute(BNode(fPath.c_str()), "name", "Ann", 4, B_STRING_TYPE);
	char* value = ReadAttribute(BNode(fPath.c_str()), "name", NULL);
	ASSERT_NE(value, nullptr);
	EXPECT_STREQ(value, "Ann");
	free(value);
}

// Each call works on its own copy of the node and closes it: the caller's stays open and
// usable, and no descriptor is left behind.
TEST_F(ParloraUtilitiesTest, CallersNodeStaysOpenAndNoCopyIsLeft)
{
	BNode node(fPath.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	// Counted while the node is open, so its descriptor belongs to the baseline.
	size_t descriptors = OpenDescriptors();

	// Repeating makes a leak plain: one descriptor lost per round would raise the count by 50. The
	// read of a missing attribute covers the failure path, and free accepts the null it returns.
	for (int i = 0; i < 50; i++) {
		EXPECT_EQ(WriteAttribute(node, "name", "Ann", 3, B_STRING_TYPE), 3);
		int32 length = 0;
		free(ReadAttribute(node, "name", &length));
		free(ReadAttribute(node, "missing", &length));
	}

	EXPECT_EQ(OpenDescriptors(), descriptors);
	EXPECT_EQ(node.InitCheck(), B_OK);
	char buffer[3];
	EXPECT_EQ(node.ReadAttr("name", B_STRING_TYPE, 0, buffer, sizeof(buffer)), 3);
	EXPECT_EQ(node.WriteAttr("other", B_RAW_TYPE, 0, "x", 1), 1);
}

} // namespace

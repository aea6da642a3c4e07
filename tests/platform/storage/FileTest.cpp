// BFile: the open modes and the position.
#include <gtest/gtest.h>

#include <File.h>
#include <TypeConstants.h>

#include <string>

#include "TestSupport.h"

namespace {

std::string
ReadAll(BFile& file)
{
	off_t size = 0;
	file.GetSize(&size);
	std::string data(size, '\0');
	file.ReadAt(0, data.data(), data.size());
	return data;
}

} // namespace

TEST(File, OpenModes)
{
	std::string folder = test::MakeTempFolder("file");
	std::string path = folder + "/f";

	EXPECT_EQ(BFile(path.c_str(), B_READ_ONLY).InitCheck(), B_ENTRY_NOT_FOUND);
	{
		BFile file(path.c_str(), B_READ_WRITE | B_FAIL_IF_EXISTS);
		ASSERT_EQ(file.InitCheck(), B_OK);
		EXPECT_EQ(file.Write("hello", 5), 5);
		EXPECT_EQ(file.WriteAttr("kept", B_STRING_TYPE, 0, "yes", 4), 4);
	}
	EXPECT_EQ(BFile(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS).InitCheck(),
			  B_FILE_EXISTS);

	// B_OPEN_AT_END: every write goes to the end, whatever the position.
	{
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE | B_OPEN_AT_END);
		ASSERT_EQ(file.InitCheck(), B_OK);
		file.Seek(0, SEEK_SET);
		EXPECT_EQ(file.Write(" world", 6), 6);
		EXPECT_EQ(ReadAll(file), "hello world");
	}

	// B_ERASE_FILE clears the data and keeps the attributes.
	{
		BFile file(path.c_str(), B_WRITE_ONLY | B_ERASE_FILE);
		ASSERT_EQ(file.InitCheck(), B_OK);
		off_t size = -1;
		ASSERT_EQ(file.GetSize(&size), B_OK);
		EXPECT_EQ(size, 0);
		attr_info info;
		EXPECT_EQ(file.GetAttrInfo("kept", &info), B_OK);
		EXPECT_FALSE(file.IsReadable());
		EXPECT_TRUE(file.IsWritable());
	}

	{
		BFile file(path.c_str(), B_READ_ONLY);
		ASSERT_EQ(file.InitCheck(), B_OK);
		EXPECT_LT(file.Write("x", 1), 0);
		EXPECT_FALSE(file.IsWritable());
	}

	EXPECT_EQ(BFile(folder.c_str(), B_READ_ONLY).InitCheck(), B_IS_A_DIRECTORY);
	EXPECT_EQ(BFile((folder + "/none/f").c_str(), B_READ_WRITE | B_CREATE_FILE).InitCheck(),
			  B_ENTRY_NOT_FOUND);
}

TEST(File, PositionIOAndSharedPositionOfCopies)
{
	std::string path = test::MakeTempFolder("pos") + "/f";
	BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
	ASSERT_EQ(file.InitCheck(), B_OK);
	EXPECT_EQ(file.Write("0123456789", 10), 10);
	EXPECT_EQ(file.Position(), 10);
	EXPECT_EQ(file.WriteAt(2, "ab", 2), 2);
	EXPECT_EQ(file.Position(), 10);
	EXPECT_EQ(file.Seek(-3, SEEK_END), 7);
	char buffer[4] = {};
	EXPECT_EQ(file.Read(buffer, 3), 3);
	EXPECT_STREQ(buffer, "789");
	EXPECT_EQ(file.ReadAt(1, buffer, 3), 3);
	EXPECT_STREQ(buffer, "1ab");
	ASSERT_EQ(file.SetSize(4), B_OK);
	EXPECT_EQ(ReadAll(file), "01ab");

	BFile copy(file);
	ASSERT_EQ(copy.InitCheck(), B_OK);
	copy.Seek(1, SEEK_SET);
	EXPECT_EQ(file.Position(), 1);

	file.Unset();
	EXPECT_EQ(file.InitCheck(), B_NO_INIT);
	EXPECT_EQ(file.Read(buffer, 1), B_NO_INIT);
	// The copy's descriptor stays open.
	EXPECT_EQ(copy.ReadAt(0, buffer, 2), 2);
}

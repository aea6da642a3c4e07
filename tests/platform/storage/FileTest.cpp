// BFile: the open modes and the position.
#include <gtest/gtest.h>

#include <File.h>
#include <TypeConstants.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <tuple>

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

// The layer's B_OPEN_PLAIN_FILE takes only the plain file itself, and refuses at once what
// would be followed, waited on or read as something else.
TEST(File, PlainFileOnly)
{
	std::string folder = test::MakeTempFolder("plain");
	std::string plain = folder + "/plain";
	test::WriteFile(plain, "data");
	ASSERT_EQ(symlink(plain.c_str(), (folder + "/link").c_str()), 0);
	ASSERT_EQ(symlink((folder + "/nowhere").c_str(), (folder + "/dangling").c_str()), 0);
	ASSERT_EQ(mkfifo((folder + "/fifo").c_str(), 0600), 0);
	ASSERT_EQ(mkdir((folder + "/folder").c_str(), 0700), 0);
	struct Case
	{
		const char* name;
		uint32 mode;
		status_t status;
	} cases[] = {
		{"plain", B_READ_WRITE, B_OK},
		{"new", B_READ_WRITE | B_CREATE_FILE, B_OK},
		{"link", B_READ_WRITE, B_LINK_LIMIT},
		{"dangling", B_READ_WRITE | B_CREATE_FILE, B_LINK_LIMIT},
		{"fifo", B_WRITE_ONLY, B_NOT_ALLOWED},
		{"fifo", B_READ_ONLY, B_NOT_ALLOWED},
		{"folder", B_READ_ONLY, B_IS_A_DIRECTORY},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		BFile file((folder + "/" + c.name).c_str(), c.mode | B_OPEN_PLAIN_FILE);
		EXPECT_EQ(file.InitCheck(), c.status);
	}
	EXPECT_FALSE(std::filesystem::exists(folder + "/nowhere"));
	// The file it takes is used as any other: writes block as usual.
	BFile file(plain.c_str(), B_READ_WRITE | B_OPEN_AT_END | B_OPEN_PLAIN_FILE);
	EXPECT_EQ(file.Write("+", 1), 1);
	EXPECT_EQ(test::ReadFile(plain), "data+");
}

// What the open learned of the file serves the calls that follow it while nothing changed;
// after a change each tells the file as it is now.
TEST(File, StatIsTheFileAsItIsNow)
{
	std::string folder = test::MakeTempFolder("stat");
	std::string path = folder + "/file";
	test::WriteFile(path, "data");
	struct stat info;
	off_t size;
	BFile file(path.c_str(), B_READ_WRITE | B_OPEN_AT_END | B_OPEN_PLAIN_FILE);
	ASSERT_EQ(file.GetSize(&size), B_OK);
	EXPECT_EQ(size, 4);
	ASSERT_EQ(file.GetStat(&info), B_OK);
	EXPECT_EQ(info.st_size, 4);
	EXPECT_TRUE(S_ISREG(info.st_mode));
	node_ref node;
	ASSERT_EQ(file.GetNodeRef(&node), B_OK);
	EXPECT_EQ(node, node_ref(info.st_dev, info.st_ino));

	BFile other(path.c_str(), B_READ_WRITE | B_OPEN_AT_END);
	ASSERT_EQ(other.Write("+", 1), 1);
	ASSERT_EQ(other.GetStat(&info), B_OK);
	EXPECT_EQ(info.st_size, 5);
	ASSERT_EQ(file.GetStat(&info), B_OK);
	EXPECT_EQ(info.st_size, 5);

	BFile again(path.c_str(), B_READ_WRITE);
	ASSERT_EQ(file.SetSize(2), B_OK);
	ASSERT_EQ(again.GetSize(&size), B_OK);
	EXPECT_EQ(size, 2);
	ASSERT_EQ(again.GetStat(&info), B_OK);
	EXPECT_EQ(info.st_size, 2);

	// A file replaced under its name: the open descriptor stays on the node it opened.
	ASSERT_EQ(unlink(path.c_str()), 0);
	test::WriteFile(path, "new");
	ASSERT_EQ(again.GetNodeRef(&node), B_OK);
	EXPECT_EQ(node, node_ref(info.st_dev, info.st_ino));
	BFile replaced(path.c_str(), B_READ_ONLY);
	node_ref replacedNode;
	ASSERT_EQ(replaced.GetNodeRef(&replacedNode), B_OK);
	EXPECT_NE(replacedNode, node);
}

// B_CREATE_PRIVATE makes a file 0600 whatever the umask, and leaves the umask alone.
TEST(File, PrivateFilesIgnoreTheUmask)
{
	std::string folder = test::MakeTempFolder("private");
	mode_t saved = umask(0);
	for (auto [name, mode, expected] :
		 {std::tuple{"private", B_CREATE_PRIVATE, 0600}, std::tuple{"shared", 0, 0666}}) {
		SCOPED_TRACE(name);
		std::string path = folder + "/" + name;
		ASSERT_EQ(BFile(path.c_str(), B_READ_WRITE | B_CREATE_FILE | mode).InitCheck(), B_OK);
		struct stat info;
		ASSERT_EQ(stat(path.c_str(), &info), 0);
		EXPECT_EQ(info.st_mode & 0777, (mode_t)expected);
	}
	EXPECT_EQ(umask(saved), 0u);
}

// make-log-store never changes a People file that exists, unless asked to add a log to it,
// and never writes over another contact's log.
#include <gtest/gtest.h>

#include <Node.h>
#include <TypeConstants.h>

#include <string.h>

#include <filesystem>
#include <string>

#include "LogStoreLayout.h"
#include "TestSupport.h"

namespace {

std::string
Attribute(const std::string& path, const char* name)
{
	BNode node(path.c_str());
	char value[256] = {};
	ssize_t read = node.ReadAttr(name, B_STRING_TYPE, 0, value, sizeof(value) - 1);
	return read <= 0 ? "" : std::string(value, strnlen(value, read));
}

size_t
DayFiles(const std::string& folderName)
{
	std::string folder = test::BootFolder() + "/home/Logs/IM/binlog/" + folderName;
	size_t count = 0;
	for (const auto& entry : std::filesystem::directory_iterator(folder)) {
		if (entry.path().extension() == ".binlog")
			count++;
	}
	return count;
}

TEST(MakeLogStoreTest, ExistingPeopleFilesAreRefusedUnlessAdded)
{
	std::string folder = test::MakeTempFolder("people");
	std::string person = folder + "/Carol";
	test::WriteFile(person, "");
	BNode(person.c_str()).WriteAttr("META:name", B_STRING_TYPE, 0, "Carol", 6);

	test::RunResult refused = test::Run({BE_MAKE_LOG_STORE, person, "20", "4"});
	EXPECT_EQ(refused.status, 1);
	EXPECT_EQ(refused.err, "make-log-store: " + person +
							   " exists and is left as it is (--add gives it a log)\n");
	EXPECT_EQ(Attribute(person, kLogFolderAttribute), "");
	EXPECT_FALSE(std::filesystem::exists(test::BootFolder() + "/home/Logs/IM/binlog"));

	test::RunResult added = test::Run({BE_MAKE_LOG_STORE, "--add", person, "20", "4"});
	ASSERT_EQ(added.status, 0) << added.err;
	std::string log = Attribute(person, kLogFolderAttribute);
	ASSERT_FALSE(log.empty());
	EXPECT_EQ(DayFiles(log), 4u);
	// Only the log came: the contact's own attributes are as they were.
	EXPECT_EQ(Attribute(person, "META:name"), "Carol");
	EXPECT_EQ(Attribute(person, "META:nickname"), "");

	// A second --add would put a second log beside the first.
	test::RunResult again = test::Run({BE_MAKE_LOG_STORE, "--add", person, "20", "4"});
	EXPECT_EQ(again.status, 1);
	EXPECT_EQ(again.err,
			  "make-log-store: " + person + " has a log folder already and is left as it is\n");
	EXPECT_EQ(Attribute(person, kLogFolderAttribute), log);

	// A new contact gets a folder of its own, and Carol's day files stay hers.
	std::string ann = folder + "/Ann";
	test::RunResult made = test::Run({BE_MAKE_LOG_STORE, ann, "30", "3"});
	ASSERT_EQ(made.status, 0) << made.err;
	EXPECT_EQ(Attribute(ann, "META:name"), "Ann Lindqvist");
	EXPECT_NE(Attribute(ann, kLogFolderAttribute), log);
	EXPECT_EQ(DayFiles(Attribute(ann, kLogFolderAttribute)), 3u);
	EXPECT_EQ(DayFiles(log), 4u);

	test::RunResult missing = test::Run({BE_MAKE_LOG_STORE, "--add", folder + "/nobody"});
	EXPECT_EQ(missing.status, 1);
	EXPECT_NE(missing.err.find("nobody: "), std::string::npos) << missing.err;
}

} // namespace

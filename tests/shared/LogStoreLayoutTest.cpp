// What readers of the log store rely on: the folder name as the People file records it, and
// which recorded names stay below the store root.
#include <gtest/gtest.h>

#include <Entry.h>
#include <Node.h>
#include <TypeConstants.h>

#include <string.h>

#include <string>

#include "LogStoreLayout.h"
#include "ParloraUtilities.h"
#include "TestSupport.h"

namespace {

// Checks the log store's naming rules against real files and plain strings. A People file's
// attribute goes in through WriteAttribute and comes back through LogFolderName, while
// IsLogFolderName and LogDayName are fed values directly and need no file.
TEST(LogStoreLayoutTest, FolderNameIsTheStoredBytesCutAtANul)
{
	std::string path = test::MakeTempFolder("layout") + "/person";
	test::WriteFile(path, "");
	entry_ref contact;
	ASSERT_EQ(get_ref_for_path(path.c_str(), &contact), B_OK);
	// The file exists but carries no attribute yet, so this must run before the loop writes one.
	EXPECT_EQ(LogFolderName(contact), "");

	struct Case
	{
		std::string stored;
		const char* name;
	} cases[] = {
		{"1702000000_12345", "1702000000_12345"},
		{std::string("1702000000_12345\0", 17), "1702000000_12345"},
		{std::string("ab\0cd", 5), "ab"},
		{"", ""},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		// The size leaves out std::string's own terminator, so the first case stores 16 bytes with
		// no NUL and the second 17 with one; both must read alike.
		WriteAttribute(BNode(&contact), kLogFolderAttribute, c.stored.data(), c.stored.size(),
					   B_STRING_TYPE);
		EXPECT_EQ(LogFolderName(contact), c.name);
	}
}

TEST(LogStoreLayoutTest, OnlyNamesOfOneFolderBelowTheRootAreLogFolders)
{
	struct Case
	{
		const char* name;
		bool isLogFolder;
	} cases[] = {
		{"1702000000_12345", true},
		{"renamed by hand", true},
		{"..x", true},
		{"..", false},
		{".", false},
		{"../elsewhere", false},
		{"a/b", false},
		{"/etc", false},
	};
	for (const Case& c : cases)
		EXPECT_EQ(IsLogFolderName(c.name), c.isLogFolder) << c.name;
}

TEST(LogStoreLayoutTest, DayNamesAreFifteenCharactersThatSortByDay)
{
	char first[kLogDayNameSize], next[kLogDayNameSize];
	time_t noon = 1710000000;
	ASSERT_TRUE(LogDayName(noon, first));
	ASSERT_TRUE(LogDayName(noon + 24 * 3600, next));
	// Eight characters for the day plus the seven of ".binlog".
	EXPECT_EQ(strlen(first), 15u);
	EXPECT_STREQ(first + 8, ".binlog");
	EXPECT_LT(strcmp(first, next), 0);
}

} // namespace

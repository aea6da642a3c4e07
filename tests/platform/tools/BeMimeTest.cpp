// be-mime, run as a user runs it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "TestSupport.h"
#include "ToolCheck.h"

namespace {

class BeMime : public testing::Test
{
protected:
	void SetUp() override
	{
		fFile = test::MakeTempFolder("be-mime") + "/file";
		test::WriteFile(fFile, "contents");
	}

	std::string fFile;
};

} // namespace

TEST_F(BeMime, ShowListInstall)
{
	test::CheckTools({
		{{"be-mime", "show", "application/x-person"},
		 0,
		 "    META:nickname  \"Nickname\"  string  width 120",
		 ""},
		{{"be-mime", "show", "Application/X-Person"}, 0, "short description: Person\n", ""},
		{{"be-mime", "list"}, 0, "application/x-person\n", ""},
		{{"be-mime", "install", "application/x-Tool-Test"}, 0, "", ""},
		{{"be-mime", "install", "application/x-tool-test"}, 0, "already installed", ""},
		{{"be-mime", "list"}, 0, "application/x-Tool-Test\n", ""},
		{{"be-mime", "show", "application/x-Tool-Test"}, 0, "  attributes: none\n", ""},
		{{"be-mime", "show", "application/x-none"}, 1, "", "application/x-none is not installed"},
		{{"be-mime", "show", "bad/"}, 1, "", "\"bad/\" is not a valid MIME type"},
		{{"be-mime", "install", "a b"}, 1, "", "not a valid MIME type"},
		{{"be-mime"}, 2, "", "missing command"},
		{{"be-mime", "remove", "x/y"}, 2, "", "unknown command \"remove\""},
		{{"be-mime", "show"}, 2, "", "missing argument"},
		{{"be-mime", "list", "x"}, 2, "", "too many arguments"},
		{{"be-mime", "--help"}, 0, "usage: be-mime show TYPE", ""},
		{{"be-mime", "register-app", fFile}, 1, "", "be-mime: " + fFile + ": "},
	});

	// Everything went into this test's boot folder.
	struct stat info;
	EXPECT_EQ(stat((test::BootFolder() + "/home/config/settings/beos_mime/application/x-tool-test")
					   .c_str(),
				   &info),
			  0);
}

TEST_F(BeMime, RegisterApp)
{
	std::string app = BE_REGISTERED_APP;
	test::CheckTools({
		{{"be-mime", "register-app", app}, 0, "", ""},
		{{"be-mime", "show", "application/x-vnd.test-registered"},
		 0,
		 "  application path: " + app +
			 "\n  supported types: text/x-registered-test\n"
			 "  icons: 16x16 32x32\n",
		 ""},
		{{"be-mime", "show", "text/x-registered-test"},
		 0,
		 "  preferred application: application/x-vnd.test-registered\n",
		 ""},
		{{"be-mime", "register-app", "/no/such/app"}, 1, "", "No such file or directory"},
	});
}

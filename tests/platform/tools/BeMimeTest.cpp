// be-mime, run as a user runs it.
#include <gtest/gtest.h>

#include <Message.h>
#include <MimeType.h>
#include <Node.h>

#include <sys/stat.h>

#include <string>

#include "TestSupport.h"
#include "ToolCheck.h"

namespace {

// Runs be-mime as a program and checks its exit status and what it writes to standard output and
// standard error. The tests share state through the MIME database in the test's boot folder: one
// command or a direct write changes it, and a later show or list reads it back, so the order
// within a test matters. Status 1 means a well-formed request failed, status 2 that the command
// line itself was wrong.
class BeMime : public testing::Test
{
protected:
	void SetUp() override
	{
		fFile = test::MakeTempFolder("be-mime") + "/file";
		test::WriteFile(fFile, "contents");
	}

	// A plain text file, which register-app must refuse with status 1 and a message that names it.
	std::string fFile;
};

} // namespace

TEST_F(BeMime, ShowListInstall)
{
	// The rows build on each other. The type is installed as x-Tool-Test, so installing
	// x-tool-test then finds it present, and list keeps the first spelling.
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
	// The database names its file in lower case, though the type was installed with capitals.
	EXPECT_EQ(stat((test::BootFolder() + "/home/config/settings/beos_mime/application/x-tool-test")
					   .c_str(),
				   &info),
			  0);
}

TEST_F(BeMime, RegisterApp)
{
	std::string app = BE_REGISTERED_APP;
	// Registering fills two types: the application's own, with path and icons, and the type it
	// supports, which gets the application as its preferred one.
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

TEST_F(BeMime, TextFromTheDatabaseReachesTheTerminalEscaped)
{
	// Any program may write the database: nothing read from it may retitle or clear the
	// terminal, or start a line of its own.
	const std::string hostile = "a\x1b]0;owned\x07\nb\r\x7f\xc2\x9b\xff\\ \xc3\xa9";
	const std::string escaped = "a\\033]0;owned\\a\\nb\\r\\177\\u009b\\377\\\\ \xc3\xa9";
	const std::string app = test::MakeTempFolder("be-mime") + "/app" + hostile;
	test::WriteFile(app, "");

	const char* kType = "application/x-hostile";
	BMimeType type(kType);
	// Install comes first, as the node opened below needs the type's file in the database.
	ASSERT_EQ(type.Install(), B_OK);
	ASSERT_EQ(type.SetShortDescription(hostile.c_str()), B_OK);
	ASSERT_EQ(type.SetLongDescription(hostile.c_str()), B_OK);
	BMessage supported;
	supported.AddString("types", ("text/x-" + hostile).c_str());
	ASSERT_EQ(type.SetSupportedTypes(&supported), B_OK);
	BMessage info;
	info.AddString("attr:name", ("IM:" + hostile).c_str());
	info.AddString("attr:public_name", hostile.c_str());
	ASSERT_EQ(type.SetAttrInfo(&info), B_OK);
	// What the setters would refuse, as another program may still write it.
	BNode node((test::BootFolder() + "/home/config/settings/beos_mime/" + kType).c_str());
	const struct
	{
		const char* attribute;
		type_code type;
		std::string value;
	} written[] = {
		{"META:PREF_APP", 'MSIG', "application/x-" + hostile},
		{"META:PPATH", 'MPTH', app},
		{"META:TYPE", B_STRING_TYPE, "application/x-Hostile" + hostile},
	};
	for (const auto& w : written) {
		// The size counts the terminating NUL, and so does the number of bytes WriteAttr returns.
		ASSERT_EQ(node.WriteAttr(w.attribute, w.type, 0, w.value.c_str(), w.value.size() + 1),
				  (ssize_t)w.value.size() + 1)
			<< w.attribute;
	}

	test::RunResult show = test::Run({"be-mime", "show", kType});
	ASSERT_EQ(show.status, 0) << show.err;
	// The hostile name holds no slash, so the last one ends the temporary folder.
	std::string folder = app.substr(0, app.rfind('/'));
	for (const std::string& line : {
			 "  short description: " + escaped + "\n",
			 "  long description: " + escaped + "\n",
			 "  preferred application: application/x-" + escaped + "\n",
			 "  application path: " + folder + "/app" + escaped + "\n",
			 "  supported types: text/x-" + escaped + "\n",
			 "    IM:" + escaped + "  \"" + escaped + "\"\n",
		 }) {
		EXPECT_NE(show.out.find(line), std::string::npos) << line << "\nin:\n" << show.out;
	}
	test::RunResult list = test::Run({"be-mime", "list"});
	ASSERT_EQ(list.status, 0) << list.err;
	// The newlines on both sides show that the entry has a line to itself, spelled as META:TYPE
	// gives it and not as the lower-case file name.
	EXPECT_NE(list.out.find("\napplication/x-Hostile" + escaped + "\n"), std::string::npos)
		<< list.out;
	// The bytes are read as unsigned, or those of the accented letter would be negative and fail
	// the test against 0x20.
	for (unsigned char c : show.out + list.out)
		EXPECT_TRUE(c == '\n' || (c >= 0x20 && c != 0x7f)) << (int)c;
}

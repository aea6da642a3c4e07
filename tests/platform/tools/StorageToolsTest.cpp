// The attribute, People and MIME tools, run as a user runs them.
#include <gtest/gtest.h>

#include <Node.h>
#include <TypeConstants.h>

#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "ToolCheck.h"

namespace {

// Runs the attribute tools and be-person on files in a temporary folder and checks their exit
// status and output. The files' attributes carry the state: one command stores a value, and a
// later command, or a BNode opened in the test itself, reads it back, so the rows of a table
// depend on their order. Status 2 means a wrong command line, status 1 a value or file that could
// not be handled.
class StorageTools : public testing::Test
{
protected:
	void SetUp() override
	{
		fFolder = test::MakeTempFolder("tools");
		fFile = fFolder + "/file";
		test::WriteFile(fFile, "contents");
	}

	// Also passed where a file is expected, and the base of paths such as "/none" that do not
	// exist.
	std::string fFolder;
	std::string fFile;
};

} // namespace

TEST_F(StorageTools, AttributeRoundTrips)
{
	std::string valueFile = fFolder + "/value";
	// The length is given because the value has a NUL in the middle, where a plain C string would
	// end.
	test::WriteFile(valueFile, std::string("from\0file", 9));
	std::string missing = fFolder + "/missing";
	// The count attribute is added, read, listed and removed before the rows that expect it to be
	// gone. The blob row shows all nine bytes, the 00 among them, so -f does not stop at a NUL.
	test::CheckTools({
		{{"addattr", "greeting", "hello", fFile}, 0, "", ""},
		{{"addattr", "-t", "mime", "BEOS:TYPE", "text/plain", fFile}, 0, "", ""},
		{{"addattr", "-t", "int32", "count", "-42", fFile}, 0, "", ""},
		{{"addattr", "-t", "int64", "big", "9000000000", fFile}, 0, "", ""},
		{{"addattr", "-t", "bool", "flag", "true", fFile}, 0, "", ""},
		{{"addattr", "-t", "float", "ratio", "0.5", fFile}, 0, "", ""},
		{{"addattr", "-t", "double", "precise", "2.25", fFile}, 0, "", ""},
		{{"addattr", "-t", "raw", "-f", valueFile, "blob", fFile}, 0, "", ""},
		{{"catattr", "greeting", fFile}, 0, fFile + " : string : hello\n", ""},
		{{"catattr", "BEOS:TYPE", fFile}, 0, " : mime : text/plain\n", ""},
		{{"catattr", "count", fFile}, 0, " : int32 : -42\n", ""},
		{{"catattr", "big", fFile}, 0, " : int64 : 9000000000\n", ""},
		{{"catattr", "flag", fFile}, 0, " : bool : true\n", ""},
		{{"catattr", "ratio", fFile}, 0, " : float : 0.5\n", ""},
		{{"catattr", "precise", fFile}, 0, " : double : 2.25\n", ""},
		{{"catattr", "blob", fFile}, 0, " : raw : 66 72 6f 6d 00 66 69 6c 65\n", ""},
		{{"listattr", "-l", fFile}, 0, "int32           4  count  -42\n", ""},
		{{"rmattr", "count", fFile}, 0, "", ""},
		{{"catattr", "count", fFile}, 1, "", "no attribute \"count\""},
		{{"rmattr", "count", fFile}, 1, "", "no attribute \"count\""},
		{{"catattr", "greeting", missing}, 1, "", "No such file or directory"},
		{{"addattr", "x", "1", missing}, 1, "", "No such file or directory"},
		{{"listattr", missing}, 1, "", "No such file or directory"},
		{{"rmattr", "x", missing}, 1, "", "No such file or directory"},
	});

	// The value as Linux's own tools see it: the type code, then the data.
	test::RunResult run =
		test::Run({"/usr/bin/getfattr", "--only-values", "-n", "user.be.greeting", fFile});
	// Four bytes of type code, five letters and the terminating NUL make 10. The attribute's name
	// on disk has "user.be." in front.
	EXPECT_EQ(run.out, std::string("CSTRhello\0", 10));

	BNode node(fFile.c_str());
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("blob", &info), B_OK);
	// Raw data from a file is stored as it is, with no terminator added.
	EXPECT_EQ(info.size, 9);
	ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_MIME_STRING_TYPE);
	// "text/plain" has 10 characters, and the NUL is stored too.
	EXPECT_EQ(info.size, 11);
}

TEST_F(StorageTools, AttributeToolErrors)
{
	// An integer must use up its whole text, so "12abc" fails, and must fit: 99999999999 is beyond
	// 2147483647. With -f the value comes from the file, so NAME and FILE are the operands left.
	test::CheckTools({
		{{"addattr", "--help"}, 0, "usage: addattr [-t TYPE] NAME VALUE FILE...", ""},
		{{"catattr", "--help"}, 0, "usage: catattr", ""},
		{{"listattr", "--help"}, 0, "usage: listattr [-l] FILE...", ""},
		{{"rmattr", "--help"}, 0, "usage: rmattr NAME FILE...", ""},
		{{"addattr"}, 2, "", "usage: addattr"},
		{{"addattr", "name", fFile}, 2, "", "missing arguments"},
		{{"addattr", "-t", "text", "name", "v", fFile}, 2, "", "unknown type \"text\""},
		{{"addattr", "-t"}, 2, "", "-t needs a value"},
		{{"addattr", "-t", "int32", "n", "12abc", fFile}, 1, "", "not a 32-bit integer"},
		{{"addattr", "-t", "int32", "n", "99999999999", fFile}, 1, "", "not a 32-bit integer"},
		{{"addattr", "-t", "bool", "n", "maybe", fFile}, 1, "", "not a bool"},
		{{"addattr", "-f", fFolder + "/none", "n", fFile}, 1, "", "cannot read"},
		{{"catattr", "name"}, 2, "", "missing arguments"},
		{{"listattr"}, 2, "", "missing arguments"},
		{{"listattr", "-x", fFile}, 2, "", "unknown option -x"},
		{{"rmattr", "name"}, 2, "", "missing arguments"},
		// procfs keeps no user attributes.
		{{"addattr", "a", "b", "/proc/self/comm"}, 1, "", "Operation not supported"},
	});
	// A failed parse writes nothing.
	BNode node(fFile.c_str());
	attr_info info;
	// The rows with bad values all aimed at "n" on this file, so its absence shows that none of
	// them stored anything.
	EXPECT_EQ(node.GetAttrInfo("n", &info), B_ENTRY_NOT_FOUND);
}

// The largest float is about 3.4028e38, so 1e39 and -4e38 are refused rather than stored as
// infinity, while 3.4e38 still fits. A double ends near 1.8e308, so 1e309 is refused as well. The
// reason quotes the value with its control bytes escaped.
TEST_F(StorageTools, ValuesThatCannotBeStoredAsGivenAreErrors)
{
	// Each is refused with a reason and stores nothing, instead of storing something else.
	test::CheckTools({
		{{"addattr", "-f", fFolder, "n", fFile}, 1, "", "it is a folder"},
		{{"addattr", "-t", "raw", "-f", fFolder, "n", fFile}, 1, "", "it is a folder"},
		{{"addattr", "-t", "float", "n", "1e39", fFile}, 1, "", "out of the range of a float"},
		{{"addattr", "-t", "float", "n", "-4e38", fFile}, 1, "", "out of the range of a float"},
		{{"addattr", "-t", "double", "n", "1e309", fFile}, 1, "", "not a number"},
		{{"addattr", "-t", "int32", "n", "1\x1b[2J", fFile}, 1, "", "\"1\\033[2J\""},
	});
	BNode node(fFile.c_str());
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("n", &info), B_ENTRY_NOT_FOUND);

	// What does fit is stored: the float's limits, a double beyond them, a value from a pipe.
	test::CheckTools({
		{{"addattr", "-t", "float", "f", "3.4e38", fFile}, 0, "", ""},
		{{"catattr", "f", fFile}, 0, " : float : 3.4e+38\n", ""},
		{{"addattr", "-t", "double", "d", "1e39", fFile}, 0, "", ""},
		{{"catattr", "d", fFile}, 0, " : double : 1e+39\n", ""},
	});
	// A pipe has no size to ask for beforehand, so the tool has to read until the input ends.
	test::RunResult piped =
		test::Run({"/bin/sh", "-c",
				   "echo piped | " + test::BinPath("addattr") + " -f /dev/stdin p " + fFile});
	EXPECT_EQ(piped.status, 0) << piped.err;
	// The newline that echo wrote belongs to the value and is shown as \n; the real one after it
	// ends catattr's line.
	test::CheckTools({{{"catattr", "p", fFile}, 0, " : string : piped\\n\n", ""}});
}

TEST_F(StorageTools, TextFromTheFileReachesTheTerminalEscaped)
{
	// A value or a name may come from anyone: nothing in it may retitle or clear the
	// terminal, or start a line of its own.
	const std::string hostile =
		"hi\x1b]0;owned\x07\nfile : string : fake\r\x7f\xc2\x9b\xff\\ \xc3\xa9";
	// The value contains a line shaped like catattr's own output, which a raw newline would turn
	// into a second, false result.
	const std::string escaped =
		"hi\\033]0;owned\\a\\nfile : string : fake\\r\\177\\u009b\\377\\\\ \xc3\xa9";
	const std::string name = "line\nbreak";
	BNode node(fFile.c_str());
	ASSERT_EQ(node.WriteAttr(name.c_str(), B_STRING_TYPE, 0, hostile.c_str(), hostile.size() + 1),
			  (ssize_t)hostile.size() + 1);

	test::RunResult cat = test::Run({"catattr", name, fFile});
	EXPECT_EQ(cat.status, 0) << cat.err;
	// Compared whole: the stored terminator must not be printed.
	EXPECT_EQ(cat.out, fFile + " : string : " + escaped + "\n");

	test::RunResult list = test::Run({"listattr", "-l", fFile});
	EXPECT_EQ(list.status, 0) << list.err;
	// The file has this one attribute, and both its name and its value contain a newline, so a
	// second line would mean that one got through.
	EXPECT_EQ(test::Lines(list.out).size(), 1u) << list.out;
	EXPECT_NE(list.out.find("  line\\nbreak  " + escaped + "\n"), std::string::npos) << list.out;
}

TEST_F(StorageTools, OneFailingFileDoesNotStopTheOthers)
{
	std::string second = fFolder + "/second";
	test::WriteFile(second, "");
	// The missing file stands between two good ones. The status reports the failure, yet the file
	// after it must still get its attribute.
	test::CheckTools({{{"addattr", "a", "v", fFile, fFolder + "/none", second}, 1, "", "none"}});
	BNode node(second.c_str());
	attr_info info;
	EXPECT_EQ(node.GetAttrInfo("a", &info), B_OK);
}

TEST_F(StorageTools, PersonFile)
{
	std::string person = fFolder + "/Ada Lovelace";
	// The person file does not exist yet, so the first row also shows that be-person creates it.
	test::CheckTools({
		{{"be-person", "--name", "Ada Lovelace", "--nickname", "ada", "--email", "ada@example.org",
		  "--connections", "jabber:ada@example.org", person},
		 0,
		 "",
		 ""},
		{{"catattr", "META:nickname", person}, 0, " : string : ada\n", ""},
		{{"be-person", "--help"}, 0, "usage: be-person", ""},
		{{"be-person", "--name"}, 2, "", "--name needs a value"},
		{{"be-person", "--age", "3", person}, 2, "", "unknown option --age"},
		{{"be-person", "--name", "x"}, 2, "", "missing FILE"},
		{{"be-person", "--name", "x", fFolder + "/none/p"}, 1, "", "No such file or directory"},
	});

	BNode node(person.c_str());
	char value[64] = {};
	attr_info info;
	ASSERT_EQ(node.GetAttrInfo("BEOS:TYPE", &info), B_OK);
	EXPECT_EQ(info.type, (uint32)B_MIME_STRING_TYPE);
	// "application/x-person" has 20 characters and its NUL makes 21; comparing 21 bytes below
	// checks that the terminator was stored.
	ASSERT_EQ(node.ReadAttr("BEOS:TYPE", 0, 0, value, sizeof(value)), 21);
	EXPECT_EQ(std::string(value, 21), std::string("application/x-person\0", 21));
	for (const char* name : {"META:name", "META:email", "IM:connections"}) {
		ASSERT_EQ(node.GetAttrInfo(name, &info), B_OK) << name;
		EXPECT_EQ(info.type, (uint32)B_STRING_TYPE);
	}
	// 22 characters and the NUL. The buffer still holds the type read before, so the string
	// comparison relies on this terminator.
	ASSERT_EQ(node.ReadAttr("IM:connections", 0, 0, value, sizeof(value)), 23);
	EXPECT_STREQ(value, "jabber:ada@example.org");

	// Updating keeps what is not given again.
	test::CheckTools({{{"be-person", "--email", "new@example.org", person}, 0, "", ""},
					  {{"catattr", "META:name", person}, 0, " : string : Ada Lovelace\n", ""},
					  {{"catattr", "META:email", person}, 0, " : string : new@example.org\n", ""}});
}

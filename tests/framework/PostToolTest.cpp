// parlora-post's errors: a clear message, status 2 for a mistake in the command line and 1
// for anything else, and nothing posted.
#include "ServerFixture.h"

// Uses plain TEST instead of the fixture, so nothing here starts a server. The command line itself
// is well formed, which is why the status is 1 and not 2.
TEST(PostToolTest, ServerNotRunning)
{
	test::RunResult result = test::Run({"parlora-post", "raw", "--what", "IMme"});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("the IM server is not running"), std::string::npos) << result.err;
}

class PostArgumentsTest : public ServerFixture
{
protected:
	// A fatal failure in StartServer() during SetUp() makes googletest skip the test body, so the
	// tests run only against a server that has answered.
	void SetUp() override { StartServer(); }
};

TEST_F(PostArgumentsTest, BadArgumentsPostNothing)
{
	StartListener("a");
	std::string contact = MakeContact("Carol");
	std::string missing = fFolder + "/nobody";
	std::string bad = fFolder + "/bad.jsonl";
	test::WriteFile(bad, "{\"what\": \"IMme\"}\n\n{\"what\": \"IMme\",}\n");
	std::string typed = fFolder + "/typed.jsonl";
	test::WriteFile(typed, "{\"what\": \"IMme\", \"fields\": [{\"name\": \"n\", \"type\": "
						   "\"LONG\", \"values\": [\"1\"]}]}\n");
	// Refs in be-msg's form whose file is not there: gone, or with no folder path to find it.
	std::string ghost = fFolder + "/ghost.jsonl";
	auto refLine = [](const std::string& members) {
		return "{\"what\": \"IMme\", \"fields\": [{\"name\": \"contact\", \"type\": "
			   "\"RREF\", \"values\": [{\"device\": 1, \"directory\": 2, " +
			   members + "}]}]}\n";
	};
	test::WriteFile(ghost,
					refLine("\"name\": \"Carol\", \"directory_path\": \"" + fFolder + "\"") +
						refLine("\"name\": \"nobody\", \"directory_path\": \"" + fFolder + "\""));
	std::string pathless = fFolder + "/pathless.jsonl";
	test::WriteFile(pathless, refLine("\"name\": \"Carol\""));

	struct Case
	{
		std::vector<std::string> arguments;
		int status;
		// Matched as a substring of standard error, so a case can give just the part that
		// identifies it; a path in front of it does not matter.
		const char* error;
	} cases[] = {
		{{}, 2, "usage:"},
		{{"shout"}, 2, "unknown form \"shout\""},
		{{"message", "--contact", contact, "--protocol", "aim", "--id", "c"},
		 2,
		 "--text is missing"},
		{{"message", "--contact", missing, "--protocol", "aim", "--id", "c", "--text", "t"},
		 1,
		 "nobody: "},
		{{"message", "--contact", contact, "--protocol", "aim", "--id", "c", "--text", "t",
		  "--text", "u"},
		 2,
		 "--text given twice"},
		{{"sent", "--contact", contact, "--protocol", "aim", "--id", "c", "--status", "away",
		  "--text", "t"},
		 2,
		 "unknown option --status"},
		{{"status", "--contact", contact, "--protocol", "aim", "--id", "c", "--status", "away"},
		 2,
		 "--old-status is missing"},
		{{"status", "--contact"}, 2, "--contact needs a value"},
		{{"error"}, 2, "--error is missing"},
		{{"error", "--error", "x", "--kind", "four"}, 2, "--kind needs a whole number"},
		{{"raw", "--int32", "n=1"}, 2, "--what is missing"},
		{{"raw", "--what", "TOOLONG"}, 2, "--what needs a four-character code"},
		{{"raw", "--what", "IMme", "--int32", "n=x"}, 2, "--int32 n needs a whole number"},
		{{"raw", "--what", "IMme", "--int32", "n"}, 2, "--int32 needs NAME=VALUE"},
		{{"raw", "--what", "IMme", "--bool", "b=yes"}, 2, "--bool b needs true or false"},
		{{"raw", "--what", "IMme", "--ref", "r=" + missing}, 1, "nobody: "},
		{{"raw", "--what", "IMme", "--int32", "n=1", "--string", "n=x"},
		 2,
		 "the field n was already given with another type"},
		{{"raw", "--what", "IMme", "--float", "f=1"}, 2, "unknown option --float"},
		{{"--from", missing}, 1, "nobody: "},
		{{"--from"}, 2, "--from needs a value"},
		{{"--from", bad}, 1, "bad.jsonl: line 3, column 17: expected a member name"},
		{{"--from", typed}, 1, "typed.jsonl: line 1: field \"n\": expected a whole number"},
		{{"--from", ghost}, 1, "ghost.jsonl: line 2: field \"contact\": names no existing file"},
		{{"--from", pathless},
		 1,
		 "pathless.jsonl: line 1: field \"contact\": names no existing file (no "
		 "\"directory_path\" tells its folder)"},
	};
	// All cases share one server and one listener, so an event posted by any of them would stand
	// before the final "IMme n=1".
	for (const Case& c : cases) {
		test::RunResult result = Post(c.arguments);
		EXPECT_EQ(result.status, c.status) << c.error;
		EXPECT_NE(result.err.find(c.error), std::string::npos)
			<< "expected \"" << c.error << "\" in: " << result.err;
	}

	// Nothing of the above reached the listener: the next event comes right after it started.
	ASSERT_EQ(Post({"raw", "--what", "IMme", "--int32", "n=1"}).status, 0);
	ASSERT_TRUE(WaitForLines("a", 2));
	EXPECT_EQ(Lines("a"), (std::vector<std::string>{"listening", "IMme n=1"}));
}

TEST_F(PostArgumentsTest, ReadsStandardInput)
{
	StartListener("a");
	// Called directly because Post() passes arguments and no standard input.
	test::RunResult result = test::Run(
		{"parlora-post", "--from", "-"},
		"{\"what\": \"IMme\", \"fields\": [{\"name\": \"id\", \"type\": \"CSTR\", \"values\": "
		"[\"x\"]}]}\n{\"what\": 1229811045}\n");
	ASSERT_EQ(result.status, 0) << result.err;
	ASSERT_TRUE(WaitForLines("a", 3));
	// The second event gives its code as a number: 1229811045 is 0x494D6D65, the bytes of 'IMme'.
	// Without fields it prints as the bare code.
	EXPECT_EQ(Lines("a"), (std::vector<std::string>{"listening", "IMme id=x", "IMme"}));
}

// parlora-post's errors: a clear message and status 1, and nothing posted.
#include "ServerFixture.h"

TEST(PostToolTest, ServerNotRunning)
{
	test::RunResult result = test::Run({"parlora-post", "raw", "--what", "IMme"});
	EXPECT_EQ(result.status, 1);
	EXPECT_NE(result.err.find("the IM server is not running"), std::string::npos) << result.err;
}

class PostArgumentsTest : public ServerFixture
{
protected:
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
		const char* error;
	} cases[] = {
		{{}, "usage:"},
		{{"shout"}, "unknown form \"shout\""},
		{{"message", "--contact", contact, "--protocol", "aim", "--id", "c"}, "--text is missing"},
		{{"message", "--contact", missing, "--protocol", "aim", "--id", "c", "--text", "t"},
		 "nobody: "},
		{{"message", "--contact", contact, "--protocol", "aim", "--id", "c", "--text", "t",
		  "--text", "u"},
		 "--text given twice"},
		{{"sent", "--contact", contact, "--protocol", "aim", "--id", "c", "--status", "away",
		  "--text", "t"},
		 "unknown option --status"},
		{{"status", "--contact", contact, "--protocol", "aim", "--id", "c", "--status", "away"},
		 "--old-status is missing"},
		{{"status", "--contact"}, "--contact needs a value"},
		{{"error"}, "--error is missing"},
		{{"error", "--error", "x", "--kind", "four"}, "--kind needs a whole number"},
		{{"raw", "--int32", "n=1"}, "--what is missing"},
		{{"raw", "--what", "TOOLONG"}, "--what needs a four-character code"},
		{{"raw", "--what", "IMme", "--int32", "n=x"}, "--int32 n needs a whole number"},
		{{"raw", "--what", "IMme", "--int32", "n"}, "--int32 needs NAME=VALUE"},
		{{"raw", "--what", "IMme", "--bool", "b=yes"}, "--bool b needs true or false"},
		{{"raw", "--what", "IMme", "--ref", "r=" + missing}, "nobody: "},
		{{"raw", "--what", "IMme", "--int32", "n=1", "--string", "n=x"},
		 "the field n was already given with another type"},
		{{"raw", "--what", "IMme", "--float", "f=1"}, "unknown option --float"},
		{{"--from", missing}, "nobody: "},
		{{"--from"}, "--from needs a value"},
		{{"--from", bad}, "bad.jsonl: line 3, column 17: expected a member name"},
		{{"--from", typed}, "typed.jsonl: line 1: field \"n\": expected a whole number"},
		{{"--from", ghost}, "ghost.jsonl: line 2: field \"contact\": names no existing file"},
		{{"--from", pathless},
		 "pathless.jsonl: line 1: field \"contact\": names no existing file (no "
		 "\"directory_path\" tells its folder)"},
	};
	for (const Case& c : cases) {
		test::RunResult result = Post(c.arguments);
		EXPECT_EQ(result.status, 1) << c.error;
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
	test::RunResult result = test::Run(
		{"parlora-post", "--from", "-"},
		"{\"what\": \"IMme\", \"fields\": [{\"name\": \"id\", \"type\": \"CSTR\", \"values\": "
		"[\"x\"]}]}\n{\"what\": 1229811045}\n");
	ASSERT_EQ(result.status, 0) << result.err;
	ASSERT_TRUE(WaitForLines("a", 3));
	EXPECT_EQ(Lines("a"), (std::vector<std::string>{"listening", "IMme id=x", "IMme"}));
}

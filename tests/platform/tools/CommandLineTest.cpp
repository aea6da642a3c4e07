// The command line that every tool of the layer and the framework reads: the parser's rules
// in a table, then the same rules seen from each tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "ToolCheck.h"
#include "tools/CommandLine.h"

namespace {

struct Outcome
{
	bool ok;
	std::string error;
	std::string type;
	std::string output;
	bool raw;
	std::vector<std::string> fields;
	std::vector<std::string> operands;
};

// A tool with a value (-t|--type), another (-o), a flag (-r|--raw) and a repeated option.
Outcome
Read(std::vector<const char*> arguments)
{
	BPrivate::CommandLine line("tool", "usage: tool\n");
	const char* type;
	const char* output;
	Outcome outcome;
	line.AddValue("-t|--type", &type);
	line.AddValue("-o", &output);
	line.AddFlag("-r|--raw", &outcome.raw);
	line.AddOption("--field", true, [&](const char* option, const char* value, std::string&) {
		outcome.fields.push_back(value);
		return true;
	});
	outcome.ok = line.Read((int)arguments.size(), arguments.data(), outcome.error);
	outcome.type = type != NULL ? type : "";
	outcome.output = output != NULL ? output : "";
	outcome.operands.assign(line.Operands().begin(), line.Operands().end());
	return outcome;
}

TEST(CommandLineTest, OptionsThenOperands)
{
	using Strings = std::vector<std::string>;
	struct Case
	{
		std::vector<const char*> arguments;
		std::string error; // empty: read
		std::string type;
		bool raw;
		Strings operands;
		Strings fields;
	} cases[] = {
		{{}, "", "", false, {}, {}},
		{{"-t", "int32", "a", "b"}, "", "int32", false, {"a", "b"}, {}},
		{{"--type", "int32", "a"}, "", "int32", false, {"a"}, {}},
		{{"--type=int32", "a"}, "", "int32", false, {"a"}, {}},
		{{"--type=", "a"}, "", "", false, {"a"}, {}},
		{{"--type=a=b"}, "", "a=b", false, {}, {}},
		{{"-r", "-t", "x"}, "", "x", true, {}, {}},
		{{"--raw", "a"}, "", "", true, {"a"}, {}},
		// The first operand ends the options, and so does "--".
		{{"a", "-r", "--type=x"}, "", "", false, {"a", "-r", "--type=x"}, {}},
		{{"--", "-r", "a"}, "", "", false, {"-r", "a"}, {}},
		{{"-r", "--", "--"}, "", "", true, {"--"}, {}},
		{{"-", "-5"}, "", "", false, {"-", "-5"}, {}},
		{{"-t", "-5", "a"}, "", "-5", false, {"a"}, {}},
		{{"--field", "a", "--field=b", "c"}, "", "", false, {"c"}, {"a", "b"}},
		// Mistakes.
		{{"-x"}, "unknown option -x", "", false, {}, {}},
		{{"--types=x"}, "unknown option --types", "", false, {}, {}},
		{{"-t"}, "-t needs a value", "", false, {}, {}},
		{{"--type"}, "--type needs a value", "", false, {}, {}},
		{{"-t", "a", "--type", "b"}, "--type given twice", "", false, {}, {}},
		{{"--raw=yes"}, "--raw takes no value", "", false, {}, {}},
		{{"-h"}, "unknown option -h", "", false, {}, {}},
		{{"--version"}, "unknown option --version", "", false, {}, {}},
	};
	for (const Case& c : cases) {
		std::string given;
		for (const char* argument : c.arguments)
			given += std::string(argument) + " ";
		SCOPED_TRACE(given);
		Outcome outcome = Read(c.arguments);
		EXPECT_EQ(outcome.ok, c.error.empty());
		EXPECT_EQ(outcome.error, c.error);
		if (!c.error.empty())
			continue;
		EXPECT_EQ(outcome.type, c.type);
		EXPECT_EQ(outcome.raw, c.raw);
		EXPECT_EQ(outcome.operands, c.operands);
		EXPECT_EQ(outcome.fields, c.fields);
	}
}

// Every tool answers -h and --help with its usage on standard output and status 0, --version
// with its name and the project's version, and an unknown option with its name and the usage
// on standard error.
TEST(CommandLineTest, EveryToolReadsItsCommandLineAlike)
{
	struct Tool
	{
		const char* name;
		const char* usage;
		int usageStatus;
	} tools[] = {
		{"addattr", "usage: addattr", 2},
		{"catattr", "usage: catattr", 2},
		{"listattr", "usage: listattr", 2},
		{"rmattr", "usage: rmattr", 2},
		{"be-person", "usage: be-person", 2},
		{"be-mime", "usage: be-mime", 2},
		{"be-open", "usage: be-open", 2},
		{"be-msg", "Usage: be-msg", 2},
		{"be-inspect", "usage: be-inspect", 2},
		{"be-rescomp", "usage: be-rescomp", 2},
		{"be-addon", "usage: be-addon", 2},
		{"parlora-post", "usage: parlora-post", 2},
		{"parlora-settings", "usage: parlora-settings", 2},
		{"parlora-server", "usage: parlora-server", 2},
	};
	std::vector<test::ToolCase> cases;
	for (const Tool& tool : tools) {
		cases.push_back({{tool.name, "-h"}, 0, tool.usage, ""});
		cases.push_back({{tool.name, "--help"}, 0, tool.usage, ""});
		cases.push_back(
			{{tool.name, "--version"},
			 0,
			 std::string(tool.name) + " (Parlora desktop tools) " BE_PROJECT_VERSION "\n",
			 ""});
		cases.push_back({{tool.name, "--bogus=1", "x"},
						 tool.usageStatus,
						 "",
						 std::string(tool.name) + ": unknown option --bogus\n" + tool.usage});
	}
	test::CheckTools(cases);
}

// The programs whose other arguments are their own answer -h, --help and --version the same
// way instead of starting.
TEST(CommandLineTest, ProgramsAnswerHelpAndVersion)
{
	std::vector<test::ToolCase> cases;
	for (const char* program : {"quillet", "IM_Flarecast", "skimbrel", "be-gallery"}) {
		std::string usage = std::string("usage: ") + program;
		cases.push_back({{program, "-h"}, 0, usage, ""});
		cases.push_back({{program, "--help"}, 0, usage, ""});
		cases.push_back({{program, "--version"},
						 0,
						 std::string(program) + " (Parlora desktop tools) " BE_PROJECT_VERSION "\n",
						 ""});
	}
	test::CheckTools(cases);
}

TEST(CommandLineTest, ValuesMayBeJoinedToTheirOption)
{
	std::string folder = test::MakeTempFolder("command-line");
	std::string file = folder + "/file";
	test::WriteFile(file, "");
	test::CheckTools({
		{{"addattr", "--", "-name", "-1", file}, 0, "", ""},
		{{"catattr", "--", "-name", file}, 0, file + " : string : -1\n", ""},
		{{"be-person", "--name=Ada", "--email=ada@example.org", file}, 0, "", ""},
		{{"catattr", "META:email", file}, 0, file + " : string : ada@example.org\n", ""},
	});
}

} // namespace

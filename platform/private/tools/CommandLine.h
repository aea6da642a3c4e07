// The command lines of the layer's and the framework's tools, read the same way by all:
// - an option with a value is "-x VALUE", "--name VALUE" or "--name=VALUE"; a flag is
//   "-x" or "--name"; a value option given twice is a mistake;
// - the options come first: the first operand ends them, and so does "--", so that an
//   operand may start with a dash ("-" for standard input, a negative number);
// - -h and --help print the usage to standard output and end the tool with status 0, and so
//   does --version with the tool's name and the project's version;
// - a mistake prints "TOOL: WHAT" and the usage to standard error and ends the tool with
//   the usage status (2 unless the tool says otherwise).
// A tool with commands reads its own options, then the command's with a second line.
#ifndef _COMMAND_LINE_H
#define _COMMAND_LINE_H

#include <functional>
#include <string>
#include <vector>

namespace BPrivate {

class CommandLine
{
public:
	// Called with the option's name as given and its value (NULL for a flag); false ends
	// the tool with `error` set.
	using Handler = std::function<bool(const char* option, const char* value, std::string& error)>;

	CommandLine(const char* tool, const char* usage, int usageStatus = 2);

	// `names` are the option's spellings separated by '|': "-l", "--json", "-t|--type".
	void AddFlag(const char* names, bool* given);
	void AddValue(const char* names, const char** value);
	// For options that may come again and again, in order.
	void AddOption(const char* names, bool takesValue, Handler handler);

	// Reads the arguments after argv[0]: -1 to go on with Operands(), else the status to end
	// the tool with (the usage, the version or the mistake printed).
	int Parse(int argc, char** argv);
	// For a program whose arguments are its own: when the first one is -h, --help or
	// --version, prints the answer and gives 0; else -1, and the arguments are the program's.
	int Answer(int argc, char** argv);
	// Reads all `count` arguments (a command's, after the command) without printing: false,
	// with `error` set, on a mistake. -h, --help and --version are not special here.
	bool Read(int count, const char* const* arguments, std::string& error);
	const std::vector<const char*>& Operands() const { return fOperands; }

	// Prints "TOOL: MESSAGE" and the usage to standard error; the usage status.
	int Error(const std::string& message) const;
	// Prints the usage to standard error; the usage status.
	int Usage() const;
	const char* Tool() const { return fTool; }

private:
	struct Option
	{
		std::vector<std::string> names;
		bool takesValue;
		Handler handler;
	};

	const Option* _Find(const std::string& name) const;
	// `answer` is what -h, --help or --version (with helpOptions) asks to print.
	bool _Read(int count, const char* const* arguments, bool helpOptions, std::string& answer,
			   std::string& error);

	const char* fTool;
	const char* fUsage;
	int fUsageStatus;
	std::vector<Option> fOptions;
	std::vector<const char*> fOperands;
};

} // namespace BPrivate

#endif // _COMMAND_LINE_H

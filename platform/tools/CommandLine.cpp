// The tools' command lines; see CommandLine.h.
#include "tools/CommandLine.h"

#include <stdio.h>
#include <string.h>

namespace BPrivate {

CommandLine::CommandLine(const char* tool, const char* usage, int usageStatus)
	: fTool(tool), fUsage(usage), fUsageStatus(usageStatus)
{
}

// The handler keeps the pointer, so the flag must outlive the parsing. Repeating a flag is
// harmless.
void
CommandLine::AddFlag(const char* names, bool* given)
{
	*given = false;
	AddOption(names, false, [given](const char*, const char*, std::string&) {
		*given = true;
		return true;
	});
}

// NULL doubles as "not given yet", which is how a second use is caught. The result points into the
// argument array and is not a copy, so that array must stay alive.
void
CommandLine::AddValue(const char* names, const char** value)
{
	*value = NULL;
	AddOption(names, true, [value](const char* option, const char* text, std::string& error) {
		if (*value != NULL) {
			error = std::string(option) + " given twice";
			return false;
		}
		*value = text;
		return true;
	});
}

void
CommandLine::AddOption(const char* names, bool takesValue, Handler handler)
{
	Option option{{}, takesValue, std::move(handler)};
	const char* start = names;
	// Splits the spellings at each bar: "-o|--output" gives "-o" and "--output", both leading to
	// the same handler.
	while (true) {
		const char* bar = strchr(start, '|');
		option.names.emplace_back(start, bar != NULL ? size_t(bar - start) : strlen(start));
		if (bar == NULL)
			break;
		start = bar + 1;
	}
	fOptions.push_back(std::move(option));
}

const CommandLine::Option*
CommandLine::_Find(const std::string& name) const
{
	for (const Option& option : fOptions) {
		for (const std::string& spelling : option.names) {
			if (spelling == name)
				return &option;
		}
	}
	return NULL;
}

// Returns -1 when the program should carry on, 0 when help or the version was printed, and the
// usage status after an error.
int
CommandLine::Parse(int argc, char** argv)
{
	std::string answer, error;
	if (!_Read(argc - 1, argv + 1, true, answer, error))
		return Error(error);
	if (!answer.empty()) {
		fputs(answer.c_str(), stdout);
		return 0;
	}
	return -1;
}

// Looks at the first argument alone and prints only help or the version. Anything else, errors
// included, gives -1 without a message.
int
CommandLine::Answer(int argc, char** argv)
{
	if (argc < 2)
		return -1;
	std::string answer, error;
	if (!_Read(1, argv + 1, true, answer, error) || answer.empty())
		return -1;
	fputs(answer.c_str(), stdout);
	return 0;
}

// Here -h, --help and --version have no built-in meaning; they are looked up like other options,
// so answer stays empty.
bool
CommandLine::Read(int count, const char* const* arguments, std::string& error)
{
	std::string answer;
	return _Read(count, arguments, false, answer, error);
}

bool
CommandLine::_Read(int count, const char* const* arguments, bool helpOptions, std::string& answer,
				   std::string& error)
{
	fOperands.clear();
	int i = 0;
	for (; i < count; i++) {
		const char* argument = arguments[i];
		if (strcmp(argument, "--") == 0) {
			i++;
			break;
		}
		// The first operand ends the options, so a later "-x" is an operand too. A lone "-" also
		// counts as an operand.
		if (argument[0] != '-' || argument[1] == '\0')
			break;
		if (helpOptions && (strcmp(argument, "-h") == 0 || strcmp(argument, "--help") == 0)) {
			answer = fUsage;
			return true;
		}
		if (helpOptions && strcmp(argument, "--version") == 0) {
			answer = std::string(fTool) + " (Parlora desktop tools) " + BE_PROJECT_VERSION + "\n";
			return true;
		}
		std::string name = argument;
		const char* value = NULL;
		size_t equals = name.find('=');
		// Only long options take a joined value: "--out=a" splits into "--out" and "a", while
		// "-o=a" is looked up whole.
		bool joined = argument[1] == '-' && equals != std::string::npos;
		if (joined) {
			value = argument + equals + 1;
			name.resize(equals);
		}
		const Option* option = _Find(name);
		if (option == NULL) {
			error = "unknown option " + name;
			return false;
		}
		if (!option->takesValue && joined) {
			error = name + " takes no value";
			return false;
		}
		if (option->takesValue && !joined) {
			if (i + 1 >= count) {
				error = name + " needs a value";
				return false;
			}
			// The next argument is taken whatever it looks like, even if it starts with a dash.
			// Moving i keeps it from being read again as an option.
			value = arguments[++i];
		}
		if (!option->handler(name.c_str(), value, error))
			return false;
	}
	fOperands.assign(arguments + i, arguments + count);
	return true;
}

int
CommandLine::Error(const std::string& message) const
{
	fprintf(stderr, "%s: %s\n%s", fTool, message.c_str(), fUsage);
	return fUsageStatus;
}

int
CommandLine::Usage() const
{
	fputs(fUsage, stderr);
	return fUsageStatus;
}

} // namespace BPrivate

// What the storage tools share on their command lines: the usage text and its errors.
#ifndef _TOOL_USAGE_H
#define _TOOL_USAGE_H

#include <string>
#include <vector>

namespace BPrivate {

struct ToolUsage
{
	const char* tool;
	const char* text;

	// Prints "TOOL: MESSAGE" and the usage to standard error; the exit status for it.
	int Error(const std::string& message) const;

	// The operands of a tool that takes at most one FLAG (NULL for none) before them:
	// --help or -h prints the usage, "--" ends the options, any other option before the
	// first operand is an error. -1 to go on, else the status to exit with.
	int ReadOperands(int argc, char** argv, const char* flag, bool* flagGiven,
					 std::vector<const char*>& operands) const;
};

} // namespace BPrivate

#endif // _TOOL_USAGE_H

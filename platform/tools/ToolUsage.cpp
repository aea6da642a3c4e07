// The storage tools' command lines.
#include "ToolUsage.h"

#include <stdio.h>
#include <string.h>

namespace BPrivate {

int
ToolUsage::Error(const std::string& message) const
{
	fprintf(stderr, "%s: %s\n%s", tool, message.c_str(), text);
	return 2;
}

// Returns -1 to carry on, 0 after printing help and 2 after an unknown option. The operands vector
// must come in empty, since a filled one turns off option matching.
int
ToolUsage::ReadOperands(int argc, char** argv, const char* flag, bool* flagGiven,
						std::vector<const char*>& operands) const
{
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			fputs(text, stdout);
			return 0;
		}
		// After the first operand, "-x" is an operand as well, yet "--" is still dropped: "a --
		// -x" gives "a" and "-x".
		bool option = argv[i][0] == '-' && argv[i][1] != '\0' && operands.empty();
		if (option && flag != NULL && strcmp(argv[i], flag) == 0) {
			*flagGiven = true;
		} else if (strcmp(argv[i], "--") == 0) {
			operands.insert(operands.end(), argv + i + 1, argv + argc);
			break;
		} else if (option) {
			return Error(std::string("unknown option ") + argv[i]);
		} else {
			operands.push_back(argv[i]);
		}
	}
	return -1;
}

} // namespace BPrivate

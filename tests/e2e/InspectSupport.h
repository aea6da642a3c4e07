// What the end-to-end tests of be-inspect share: running it, finding a window's ID, and
// reading what the inspected test program printed.
#ifndef TEST_INSPECT_SUPPORT_H
#define TEST_INSPECT_SUPPORT_H

#include <string>
#include <vector>

#include "TestSupport.h"

namespace test {

inline RunResult
Inspect(const std::vector<std::string>& args)
{
	std::vector<std::string> argv = {"be-inspect"};
	argv.insert(argv.end(), args.begin(), args.end());
	return Run(argv);
}

// The ID of the window with this title, or "" while there is none.
inline std::string
WindowId(const char* title)
{
	for (const std::string& line : Lines(Inspect({"windows"}).out)) {
		size_t tab = line.find('\t');
		size_t second = line.find('\t', tab + 1);
		size_t third = line.find('\t', second + 1);
		if (tab != std::string::npos && line.substr(second + 1, third - second - 1) == title)
			return line.substr(0, tab);
	}
	return "";
}

// Whether the output file of a test program holds this whole line.
inline bool
HasLine(const std::string& path, const std::string& line)
{
	for (const std::string& printed : Lines(ReadFile(path))) {
		if (printed == line)
			return true;
	}
	return false;
}

} // namespace test

#endif // TEST_INSPECT_SUPPORT_H

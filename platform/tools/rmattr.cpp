// rmattr: removes an attribute from files.
#include <Node.h>

#include <vector>

#include "tools/AttributeFiles.h"
#include "tools/CommandLine.h"

// Removes one attribute from each file by passing ForEachAttributeFile a callback whose status is
// that of RemoveAttr; the exit status is what ForEachAttributeFile returns.
static const char* kUsage = "usage: rmattr NAME FILE...\n"
							"Removes the attribute NAME from each FILE. Links are followed.\n";

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("rmattr", kUsage);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	const std::vector<const char*>& arguments = line.Operands();
	// A name and at least one file, so the list built from the second operand on is never empty.
	if (arguments.size() < 2)
		return line.Error("missing arguments");

	const char* name = arguments[0];
	std::vector<const char*> files(arguments.begin() + 1, arguments.end());
	return BPrivate::ForEachAttributeFile(
		"rmattr", name, files, [&](BNode& node, const char*) { return node.RemoveAttr(name); });
}

// rmattr: removes an attribute from files.
#include <Entry.h>
#include <Node.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "tools/AttributeValues.h"
#include "tools/CommandLine.h"

static const char* kUsage = "usage: rmattr NAME FILE...\n"
							"Removes the attribute NAME from each FILE. Links are followed.\n";

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("rmattr", kUsage);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	const std::vector<const char*>& arguments = line.Operands();
	if (arguments.size() < 2)
		return line.Error("missing arguments");

	const char* name = arguments[0];
	int result = 0;
	for (size_t i = 1; i < arguments.size(); i++) {
		const char* path = arguments[i];
		BEntry entry(path, true);
		BNode node(&entry);
		status_t status = node.InitCheck();
		if (status == B_OK)
			status = node.RemoveAttr(name);
		if (status == B_ENTRY_NOT_FOUND && node.InitCheck() == B_OK) {
			fprintf(stderr, "rmattr: %s: no attribute \"%s\"\n", path, name);
			result = 1;
		} else if (status != B_OK) {
			fprintf(stderr, "rmattr: %s: %s\n", path, BPrivate::AttributeErrorText(status).c_str());
			result = 1;
		}
	}
	return result;
}

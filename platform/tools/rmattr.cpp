// rmattr: removes an attribute from files.
#include <Entry.h>
#include <Node.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "AttributeValues.h"

static const char kUsage[] = "usage: rmattr NAME FILE...\n"
							 "Removes the attribute NAME from each FILE. Links are followed.\n";

static int
UsageError(const char* message)
{
	fprintf(stderr, "rmattr: %s\n%s", message, kUsage);
	return 2;
}

int
main(int argc, char** argv)
{
	std::vector<const char*> arguments;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			fputs(kUsage, stdout);
			return 0;
		}
		if (strcmp(argv[i], "--") == 0) {
			arguments.insert(arguments.end(), argv + i + 1, argv + argc);
			break;
		}
		if (argv[i][0] == '-' && argv[i][1] != '\0' && arguments.empty())
			return UsageError((std::string("unknown option ") + argv[i]).c_str());
		arguments.push_back(argv[i]);
	}
	if (arguments.size() < 2)
		return UsageError("missing arguments");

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

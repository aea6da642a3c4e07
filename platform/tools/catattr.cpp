// catattr: prints the value of an attribute of files.
#include <Entry.h>
#include <Node.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "AttributeValues.h"

static const char kUsage[] =
	"usage: catattr [-r] NAME FILE...\n"
	"Prints \"FILE : TYPE : VALUE\" for the attribute NAME of each FILE; with -r only the\n"
	"value's bytes as stored. Links are followed.\n";

static int
UsageError(const char* message)
{
	fprintf(stderr, "catattr: %s\n%s", message, kUsage);
	return 2;
}

int
main(int argc, char** argv)
{
	bool raw = false;
	std::vector<const char*> arguments;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			fputs(kUsage, stdout);
			return 0;
		}
		if (strcmp(argv[i], "-r") == 0 && arguments.empty())
			raw = true;
		else if (strcmp(argv[i], "--") == 0) {
			arguments.insert(arguments.end(), argv + i + 1, argv + argc);
			break;
		} else if (argv[i][0] == '-' && argv[i][1] != '\0' && arguments.empty())
			return UsageError((std::string("unknown option ") + argv[i]).c_str());
		else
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
		attr_info info;
		status_t status = node.InitCheck();
		if (status == B_OK)
			status = node.GetAttrInfo(name, &info);
		std::string data;
		if (status == B_OK) {
			data.resize(info.size);
			ssize_t read = node.ReadAttr(name, info.type, 0, data.data(), data.size());
			status = read < 0 ? (status_t)read : B_OK;
			if (read >= 0)
				data.resize(read);
		}
		if (status == B_ENTRY_NOT_FOUND && node.InitCheck() == B_OK) {
			fprintf(stderr, "catattr: %s: no attribute \"%s\"\n", path, name);
			result = 1;
			continue;
		}
		if (status != B_OK) {
			fprintf(stderr, "catattr: %s: %s\n", path,
					BPrivate::AttributeErrorText(status).c_str());
			result = 1;
			continue;
		}
		if (raw) {
			fwrite(data.data(), 1, data.size(), stdout);
		} else {
			printf("%s : %s : %s\n", path, BPrivate::AttributeTypeName(info.type).c_str(),
				   BPrivate::FormatAttributeValue(info.type, data).c_str());
		}
	}
	return result;
}

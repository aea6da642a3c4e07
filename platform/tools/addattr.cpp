// addattr: adds (or replaces) a typed attribute on files.
#include <Entry.h>
#include <Node.h>
#include <TypeConstants.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AttributeValues.h"
#include "ToolUsage.h"

static const BPrivate::ToolUsage kUsage = {
	"addattr",
	"usage: addattr [-t TYPE] NAME VALUE FILE...\n"
	"       addattr [-t TYPE] -f VALUEFILE NAME FILE...\n"
	"Adds the attribute NAME with VALUE (or the contents of VALUEFILE) to each FILE,\n"
	"replacing an attribute of that name. Links are followed.\n"
	"TYPE is one of string (the default), mime, int32, int64, bool, float, double, raw.\n",
};

int
main(int argc, char** argv)
{
	const char* typeName = "string";
	const char* valueFile = NULL;
	std::vector<const char*> arguments;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			fputs(kUsage.text, stdout);
			return 0;
		}
		if (strcmp(argv[i], "-t") == 0 || strcmp(argv[i], "-f") == 0) {
			if (i + 1 >= argc)
				return kUsage.Error(std::string(argv[i]) + " needs a value");
			(argv[i][1] == 't' ? typeName : valueFile) = argv[i + 1];
			i++;
		} else if (strcmp(argv[i], "--") == 0) {
			arguments.insert(arguments.end(), argv + i + 1, argv + argc);
			break;
		} else if (argv[i][0] == '-' && argv[i][1] != '\0' && arguments.empty()) {
			return kUsage.Error(std::string("unknown option ") + argv[i]);
		} else {
			arguments.push_back(argv[i]);
		}
	}

	type_code type;
	if (!BPrivate::AttributeTypeByName(typeName, type))
		return kUsage.Error(std::string("unknown type \"") + typeName + "\"");
	size_t needed = valueFile != NULL ? 2 : 3;
	if (arguments.size() < needed)
		return kUsage.Error("missing arguments");

	const char* name = arguments[0];
	std::string text;
	if (valueFile != NULL) {
		std::ifstream input(valueFile, std::ios::binary);
		if (!input) {
			fprintf(stderr, "addattr: cannot read %s: %s\n", valueFile, strerror(errno));
			return 1;
		}
		std::ostringstream contents;
		contents << input.rdbuf();
		text = contents.str();
	} else {
		text = arguments[1];
	}
	std::string data, error;
	if (!BPrivate::ParseAttributeValue(type, text, data, error)) {
		fprintf(stderr, "addattr: %s\n", error.c_str());
		return 1;
	}

	int result = 0;
	for (size_t i = needed - 1; i < arguments.size(); i++) {
		const char* path = arguments[i];
		BEntry entry(path, true);
		BNode node(&entry);
		status_t status = node.InitCheck();
		if (status == B_OK) {
			ssize_t written = node.WriteAttr(name, type, 0, data.data(), data.size());
			status = written < 0 ? (status_t)written : B_OK;
		}
		if (status != B_OK) {
			fprintf(stderr, "addattr: %s: %s\n", path,
					BPrivate::AttributeErrorText(status).c_str());
			result = 1;
		}
	}
	return result;
}

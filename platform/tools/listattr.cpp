// listattr: lists the attributes of files, with -l also their values.
#include <Entry.h>
#include <Node.h>

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "AttributeValues.h"

static const char kUsage[] =
	"usage: listattr [-l] FILE...\n"
	"Lists the attributes of each FILE, one a line: TYPE, SIZE in bytes and NAME; with -l\n"
	"also the VALUE. With several files each list follows a line \"FILE:\". Links are\n"
	"followed.\n";

static int
UsageError(const char* message)
{
	fprintf(stderr, "listattr: %s\n%s", message, kUsage);
	return 2;
}

static status_t
List(const char* path, bool values)
{
	BEntry entry(path, true);
	BNode node(&entry);
	status_t status = node.InitCheck();
	if (status != B_OK)
		return status;
	char name[B_ATTR_NAME_LENGTH];
	while ((status = node.GetNextAttrName(name)) == B_OK) {
		attr_info info;
		status = node.GetAttrInfo(name, &info);
		if (status != B_OK)
			return status;
		printf("%-8s %8" PRId64 "  %s", BPrivate::AttributeTypeName(info.type).c_str(),
			   (int64)info.size, name);
		if (values) {
			std::string data(info.size, '\0');
			ssize_t read = node.ReadAttr(name, info.type, 0, data.data(), data.size());
			if (read < 0)
				return read;
			data.resize(read);
			printf("  %s", BPrivate::FormatAttributeValue(info.type, data).c_str());
		}
		printf("\n");
	}
	return status == B_ENTRY_NOT_FOUND ? B_OK : status;
}

int
main(int argc, char** argv)
{
	bool values = false;
	std::vector<const char*> files;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
			fputs(kUsage, stdout);
			return 0;
		}
		if (strcmp(argv[i], "-l") == 0 && files.empty())
			values = true;
		else if (strcmp(argv[i], "--") == 0) {
			files.insert(files.end(), argv + i + 1, argv + argc);
			break;
		} else if (argv[i][0] == '-' && argv[i][1] != '\0' && files.empty())
			return UsageError((std::string("unknown option ") + argv[i]).c_str());
		else
			files.push_back(argv[i]);
	}
	if (files.empty())
		return UsageError("missing arguments");

	int result = 0;
	for (const char* path : files) {
		if (files.size() > 1)
			printf("%s:\n", path);
		fflush(stdout);
		status_t status = List(path, values);
		if (status != B_OK) {
			fflush(stdout);
			fprintf(stderr, "listattr: %s: %s\n", path,
					BPrivate::AttributeErrorText(status).c_str());
			result = 1;
		}
	}
	return result;
}

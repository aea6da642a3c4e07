// listattr: lists the attributes of files, with -l also their values.
#include <Entry.h>
#include <Node.h>

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "support/PrintableText.h"
#include "tools/AttributeValues.h"
#include "tools/CommandLine.h"

// Walks the attributes of each file in turn and prints a line for each, with the value read and
// formatted when asked for. List returns the first error it meets, which ends that file's list;
// main reports it, goes on with the next file and exits with 1 at the end.
static const char* kUsage =
	"usage: listattr [-l] FILE...\n"
	"Lists the attributes of each FILE, one a line: TYPE, SIZE in bytes and NAME; with -l\n"
	"also the VALUE. With several files each list follows a line \"FILE:\". Links are\n"
	"followed.\n";

static status_t
List(const char* path, bool values)
{
	BEntry entry(path, true);
	BNode node(&entry);
	status_t status = node.InitCheck();
	if (status != B_OK)
		return status;
	char name[B_ATTR_NAME_LENGTH];
	// Each call moves the node on to its next attribute; the loop ends on the first status other
	// than B_OK.
	while ((status = node.GetNextAttrName(name)) == B_OK) {
		attr_info info;
		status = node.GetAttrInfo(name, &info);
		if (status != B_OK)
			return status;
		printf("%-8s %8" PRId64 "  %s", BPrivate::AttributeTypeName(info.type).c_str(),
			   (int64)info.size, BPrivate::PrintableText(name, strlen(name)).c_str());
		if (values) {
			std::string data;
			status = BPrivate::ReadAttributeData(node, name, info, data);
			if (status != B_OK)
				return status;
			printf("  %s", BPrivate::FormatAttributeValue(info.type, data).c_str());
		}
		printf("\n");
	}
	// B_ENTRY_NOT_FOUND says that no attributes are left, so a file without any lists nothing and
	// succeeds.
	return status == B_ENTRY_NOT_FOUND ? B_OK : status;
}

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("listattr", kUsage);
	bool values;
	line.AddFlag("-l", &values);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	const std::vector<const char*>& files = line.Operands();
	if (files.empty())
		return line.Error("missing arguments");

	int result = 0;
	for (const char* path : files) {
		if (files.size() > 1)
			printf("%s:\n", BPrivate::PrintableText(path, strlen(path)).c_str());
		fflush(stdout);
		status_t status = List(path, values);
		if (status != B_OK) {
			// Standard output may be buffered: flushed first, the lines already listed come before
			// the error.
			fflush(stdout);
			fprintf(stderr, "listattr: %s: %s\n", path,
					BPrivate::AttributeErrorText(status).c_str());
			result = 1;
		}
	}
	return result;
}

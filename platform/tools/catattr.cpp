// catattr: prints the value of an attribute of files.
#include <Node.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "support/PrintableText.h"
#include "tools/AttributeFiles.h"
#include "tools/AttributeValues.h"
#include "tools/CommandLine.h"

// Prints one attribute of each file by handing ForEachAttributeFile a callback that looks up the
// attribute, reads its data and writes it raw or formatted. The callback returns its status
// instead of reporting errors itself, and what ForEachAttributeFile returns becomes the exit
// status.
static const char* kUsage =
	"usage: catattr [-r] NAME FILE...\n"
	"Prints \"FILE : TYPE : VALUE\" for the attribute NAME of each FILE; with -r only the\n"
	"value's bytes as stored. Links are followed.\n";

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("catattr", kUsage);
	bool raw;
	line.AddFlag("-r", &raw);
	// Zero ends the run too, as an exit status; only a negative result means go on.
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	const std::vector<const char*>& arguments = line.Operands();
	if (arguments.size() < 2)
		return line.Error("missing arguments");

	const char* name = arguments[0];
	std::vector<const char*> files(arguments.begin() + 1, arguments.end());
	return BPrivate::ForEachAttributeFile(
		"catattr", name, files, [&](BNode& node, const char* path) -> status_t {
			attr_info info;
			status_t status = node.GetAttrInfo(name, &info);
			std::string data;
			if (status == B_OK)
				status = BPrivate::ReadAttributeData(node, name, info, data);
			if (status != B_OK)
				return status;
			if (raw) {
				// Written by size, since the stored bytes may include zeros; no line feed is
				// added.
				fwrite(data.data(), 1, data.size(), stdout);
			} else {
				printf("%s : %s : %s\n", BPrivate::PrintableText(path, strlen(path)).c_str(),
					   BPrivate::AttributeTypeName(info.type).c_str(),
					   BPrivate::FormatAttributeValue(info.type, data).c_str());
			}
			return B_OK;
		});
}

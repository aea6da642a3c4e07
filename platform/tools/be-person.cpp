// be-person: makes a People file (or updates one) with the contact's attributes.
#include <File.h>
#include <TypeConstants.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include "tools/AttributeValues.h"
#include "tools/CommandLine.h"

// Turns command line options into attributes of one file. Each option's callback puts an attribute
// name and its value into a list while the line is parsed; main then opens or creates the file,
// writes its type and after that the collected pairs.
static const char* kUsage =
	"usage: be-person [--name NAME] [--nickname NICK] [--email ADDRESS]\n"
	"                 [--connections CONNECTIONS] FILE\n"
	"Makes FILE a People file (type application/x-person) and sets META:name,\n"
	"META:nickname, META:email and IM:connections from the options given; other\n"
	"attributes of an existing file are kept. CONNECTIONS is the IM framework's list,\n"
	"e.g. \"jabber:ada@example.org;aim:ada\".\n";

static const char kPersonType[] = "application/x-person";

struct Option
{
	const char* option;
	const char* attribute;
};

// The loop in main registers one option per row, so a new text attribute needs only a row here and
// a line in the usage text.
static const Option kOptions[] = {
	{"--name", "META:name"},
	{"--nickname", "META:nickname"},
	{"--email", "META:email"},
	{"--connections", "IM:connections"},
};

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("be-person", kUsage);
	std::vector<std::pair<const char*, const char*>> values;
	for (const Option& option : kOptions) {
		// The callback keeps a reference to its row, which stays valid after the loop because the
		// table is static.
		line.AddOption(option.option, true,
					   [&values, &option](const char*, const char* value, std::string&) {
						   values.emplace_back(option.attribute, value);
						   return true;
					   });
	}
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	if (line.Operands().empty())
		return line.Error("missing FILE");
	if (line.Operands().size() > 1)
		return line.Error("only one FILE");
	const char* path = line.Operands()[0];

	// Without B_ERASE_FILE, the contents of an existing file stay as they are.
	BFile file(path, B_READ_WRITE | B_CREATE_FILE);
	status_t status = file.InitCheck();
	if (status == B_OK) {
		ssize_t written =
			file.WriteAttr("BEOS:TYPE", B_MIME_STRING_TYPE, 0, kPersonType, sizeof(kPersonType));
		// The first failed write stops the loop, and attributes written before it remain. Lengths
		// include the terminating zero, so "Ada" is written as 4 bytes.
		for (size_t i = 0; written >= 0 && i < values.size(); i++) {
			written = file.WriteAttr(values[i].first, B_STRING_TYPE, 0, values[i].second,
									 strlen(values[i].second) + 1);
		}
		status = written < 0 ? (status_t)written : B_OK;
	}
	if (status != B_OK) {
		fprintf(stderr, "be-person: %s: %s\n", path, BPrivate::AttributeErrorText(status).c_str());
		return 1;
	}
	return 0;
}

// be-mime: shows, lists and installs types of the MIME database, and registers applications.
#include <Entry.h>
#include <Message.h>
#include <MimeType.h>
#include <Path.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "app/AppRegistration.h"
#include "support/PrintableText.h"
#include "tools/AttributeValues.h"
#include "tools/CommandLine.h"

using BPrivate::PrintableText;

// Runs one command per call: main checks the command word and the number of operands, then hands
// over to the matching handler, whose return value becomes the exit status. Handlers report errors
// on standard error and return 1, often through Failure. Show asks the database for a type's
// properties one at a time and leaves the attribute table to PrintAttributes. Text that comes out
// of the database passes through PrintableText before it is printed.
static const char* kUsage =
	"usage: be-mime show TYPE\n"
	"       be-mime list\n"
	"       be-mime install TYPE\n"
	"       be-mime register-app EXECUTABLE\n"
	"show prints the type's descriptions, preferred application, supported types, icons\n"
	"and the descriptions of its files' attributes; list prints every installed type;\n"
	"install adds an empty type; register-app tells the database about an application\n"
	"(signature, path, supported types, icons) from its executable's resources.\n";

static int
Failure(const char* what, status_t status)
{
	fprintf(stderr, "be-mime: %s: %s\n", what, be_strerror(status));
	return 1;
}

static void
PrintAttributes(const BMessage& info)
{
	type_code type;
	int32 count = 0;
	// The number of "attr:name" values sets the number of rows. The other "attr:" fields are read
	// with the same index, so value i of each field describes attribute i.
	if (info.GetInfo("attr:name", &type, &count) != B_OK || count == 0) {
		printf("  attributes: none\n");
		return;
	}
	printf("  attributes:\n");
	for (int32 i = 0; i < count; i++) {
		const char* name = "";
		const char* publicName = "";
		int32 attrType = 0;
		info.FindString("attr:name", i, &name);
		info.FindString("attr:public_name", i, &publicName);
		std::string line = "    " + PrintableText(name) + "  \"" + PrintableText(publicName) + "\"";
		// Type, width, alignment and flags are optional: a field without a value at this index
		// adds nothing to the line.
		if (info.FindInt32("attr:type", i, &attrType) == B_OK)
			line += "  " + BPrivate::AttributeTypeName(attrType);
		int32 width;
		if (info.FindInt32("attr:width", i, &width) == B_OK)
			line += "  width " + std::to_string(width);
		int32 alignment;
		if (info.FindInt32("attr:alignment", i, &alignment) == B_OK) {
			// 1 prints as right and 2 as center; every other stored value, 0 included, prints as
			// left.
			line += alignment == 1 ? "  right" : alignment == 2 ? "  center" : "  left";
		}
		// A stored false is told apart from a missing flag: for "editable", true adds "editable",
		// false adds "not-editable", and no value adds nothing.
		for (const char* flag : {"public", "viewable", "editable", "extra"}) {
			bool value;
			std::string field = std::string("attr:") + flag;
			if (info.FindBool(field.c_str(), i, &value) == B_OK)
				line += std::string(value ? "  " : "  not-") + flag;
		}
		printf("%s\n", line.c_str());
	}
}

static int
Show(const char* typeName)
{
	BMimeType type(typeName);
	if (type.InitCheck() != B_OK) {
		fprintf(stderr, "be-mime: \"%s\" is not a valid MIME type\n", typeName);
		return 1;
	}
	if (!type.IsInstalled()) {
		fprintf(stderr, "be-mime: %s is not installed\n", typeName);
		return 1;
	}
	// Read before anything is printed, so a failure here leaves standard output empty.
	BMessage info;
	status_t status = type.GetAttrInfo(&info);
	if (status != B_OK)
		return Failure("cannot read the attribute descriptions", status);

	// Everything below but the type's own name is read from the database, where any
	// program may have written it.
	printf("%s\n", type.Type());
	// One buffer serves the next three calls. Each text has to be printed before the following
	// call overwrites it, and only if its own call succeeded.
	char text[B_PATH_NAME_LENGTH];
	if (type.GetShortDescription(text) == B_OK)
		printf("  short description: %s\n", PrintableText(text).c_str());
	if (type.GetLongDescription(text) == B_OK)
		printf("  long description: %s\n", PrintableText(text).c_str());
	if (type.GetPreferredApp(text) == B_OK)
		printf("  preferred application: %s\n", PrintableText(text).c_str());
	entry_ref ref;
	if (type.GetAppHint(&ref) == B_OK) {
		BPath path(&ref);
		if (path.InitCheck() == B_OK)
			printf("  application path: %s\n", PrintableText(path.Path()).c_str());
	}
	BMessage supported;
	const char* supportedType;
	// Looking up index 0 first keeps the heading from being printed over an empty list.
	if (type.GetSupportedTypes(&supported) == B_OK &&
		supported.FindString("types", 0, &supportedType) == B_OK) {
		printf("  supported types:");
		for (int32 i = 0; supported.FindString("types", i, &supportedType) == B_OK; i++)
			printf(" %s", PrintableText(supportedType).c_str());
		printf("\n");
	}
	// Sized for the large icon, so the mini one fits too. The pixels are not used: the second call
	// may overwrite the first, and only the two results count.
	uint8 icon[B_LARGE_ICON * B_LARGE_ICON];
	bool mini = type.GetIconBits(icon, B_MINI_ICON) == B_OK;
	bool large = type.GetIconBits(icon, B_LARGE_ICON) == B_OK;
	if (mini || large)
		printf("  icons:%s%s\n", mini ? " 16x16" : "", large ? " 32x32" : "");
	PrintAttributes(info);
	return 0;
}

static int
List()
{
	BMessage types;
	status_t status = BMimeType::GetInstalledTypes(&types);
	if (status != B_OK)
		return Failure("cannot read the MIME database", status);
	const char* type;
	for (int32 i = 0; types.FindString("types", i, &type) == B_OK; i++)
		printf("%s\n", PrintableText(type).c_str());
	return 0;
}

static int
Install(const char* typeName)
{
	BMimeType type(typeName);
	if (type.InitCheck() != B_OK) {
		fprintf(stderr, "be-mime: \"%s\" is not a valid MIME type\n", typeName);
		return 1;
	}
	status_t status = type.Install();
	// An installed type counts as success, so a script can repeat the command without getting an
	// error status.
	if (status == B_FILE_EXISTS) {
		printf("%s is already installed\n", typeName);
		return 0;
	}
	if (status != B_OK)
		return Failure(typeName, status);
	return 0;
}

static int
RegisterApp(const char* executable)
{
	status_t status = BPrivate::RegisterApplication(executable);
	if (status == B_BAD_VALUE) {
		fprintf(stderr, "be-mime: %s carries no valid application signature\n", executable);
		return 1;
	}
	if (status != B_OK)
		return Failure(executable, status);
	return 0;
}

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("be-mime", kUsage);
	// A result of zero or more is an exit status and ends the program here; a negative one means
	// carry on with the operands.
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	const std::vector<const char*>& operands = line.Operands();
	if (operands.empty())
		return line.Error("missing command");
	std::string command = operands[0];
	// The count includes the command word itself. "show" alone gives 1 operand where 2 are needed,
	// hence "missing argument"; "list x" gives 2 where 1 is needed, hence "too many arguments".
	size_t needed = command == "list" ? 1 : 2;
	if (command != "list" && command != "show" && command != "install" &&
		command != "register-app") {
		return line.Error("unknown command \"" + command + "\"");
	}
	if (operands.size() != needed)
		return line.Error(operands.size() < needed ? "missing argument" : "too many arguments");

	if (command == "show")
		return Show(operands[1]);
	if (command == "list")
		return List();
	if (command == "install")
		return Install(operands[1]);
	// Only register-app can get this far, because unknown words were turned away above. A new
	// command needs its name in that check as well as a branch here.
	return RegisterApp(operands[1]);
}

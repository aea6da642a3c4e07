// faceter: appends the description of one attribute to a MIME type, so that Tracker can
// show the attribute as a column and let the user edit it.
#include <Application.h>
#include <Message.h>
#include <MimeType.h>
#include <TypeConstants.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <memory>
#include <string>

namespace {

const char kSignature[] = "application/x-vnd.Quendra.faceter";

struct TypeRecord
{
	std::string name;
	type_code code;
};

// "boolean" is the name accepted, although the usage text says "bool".
const TypeRecord kTypeTable[] = {
	{"string", B_STRING_TYPE}, {"boolean", B_BOOL_TYPE}, {"int32", B_INT32_TYPE},
	{"float", B_FLOAT_TYPE},   {"", B_ANY_TYPE},
};

void
PrintUsage()
{
	printf("usage: faceter <options>\n\n");
	printf("Required options:\n");
	printf("   --mime <MIME type to edit, e.g. application/x-person>\n");
	printf("   --internal <internal name, e.g. IM:connections>\n");
	printf("   --public <public name, e.g. 'IM Connections'>\n");
	printf("   --type <attr type, one of [string, bool, int32, float]>\n");
	printf("Not required options:\n");
	printf("   --width <width in pixels>, sets the width of the attribute column in Tracker, "
		   "default 60\n");
	printf("   --editable, --not-editable, sets attribute as user editable or not, editable by "
		   "default.\n");
	printf("   --public, --private, sets attribute as public or private, public by default.\n");
	printf("   --viewable, --non-viewable, sets attribute as viewable or non-viewable, viewable "
		   "by default.\n");
}

// The platform's strtol is 32 bits wide: a value beyond the range saturates, never wraps.
int32
ReadWidth(const char* text)
{
	long long value = strtoll(text, NULL, 10);
	if (value > INT32_MAX)
		return INT32_MAX;
	if (value < INT32_MIN)
		return INT32_MIN;
	return (int32)value;
}

bool
Is(const char* argument, const char* option)
{
	return strcasecmp(argument, option) == 0;
}

int
Run(int argc, char** argv)
{
	std::string mimeType;
	std::string internalName;
	std::string publicName;
	std::string typeName;
	int32 width = 60;
	bool editable = true;
	bool isPublic = true;
	bool viewable = true;

	// Each test looks at the argument at the current position, which a value-taking test
	// moves on, so a value that is itself an option name also acts as that option.
	for (int i = 1; i < argc; i++) {
		bool last = i == argc - 1;
		if (Is(argv[i], "--mime") && !last)
			mimeType = argv[++i];
		last = i == argc - 1;
		if (Is(argv[i], "--internal") && !last)
			internalName = argv[++i];
		last = i == argc - 1;
		if (Is(argv[i], "--public") && !last)
			publicName = argv[++i];
		last = i == argc - 1;
		if (Is(argv[i], "--type") && !last)
			typeName = argv[++i];
		last = i == argc - 1;
		if (Is(argv[i], "--width") && !last)
			width = ReadWidth(argv[++i]);
		if (Is(argv[i], "--not-editable"))
			editable = false;
		if (Is(argv[i], "--editable"))
			editable = true;
		if (Is(argv[i], "--public"))
			isPublic = true;
		if (Is(argv[i], "--private"))
			isPublic = false;
		if (Is(argv[i], "--viewable"))
			viewable = true;
		if (Is(argv[i], "--non-viewable"))
			viewable = false;
	}

	if (mimeType.empty() || internalName.empty() || publicName.empty()) {
		PrintUsage();
		return 1;
	}

	type_code type = B_ANY_TYPE;
	for (const TypeRecord* record = kTypeTable; !record->name.empty(); record++) {
		if (record->name == typeName)
			type = record->code;
	}
	if (type == B_ANY_TYPE) {
		PrintUsage();
		return 1;
	}

	BMimeType mime(mimeType.c_str());
	if (mime.InitCheck() != B_OK) {
		printf("Invalid MIME type\n");
		return 2;
	}

	BMessage info;
	if (mime.GetAttrInfo(&info) != B_OK) {
		printf("Error getting current attributes.\n");
		return 3;
	}

	const char* name;
	for (int32 index = 0; info.FindString("attr:name", index, &name) == B_OK; index++) {
		if (internalName == name) {
			printf("Attribute already set.\n");
			return 4;
		}
	}

	// A field of the stored descriptions with another type takes no new value: the
	// descriptions are damaged, and storing them would make them worse.
	if (info.AddString("attr:name", internalName.c_str()) != B_OK ||
		info.AddString("attr:public_name", publicName.c_str()) != B_OK ||
		info.AddInt32("attr:type", type) != B_OK || info.AddInt32("attr:width", width) != B_OK ||
		info.AddBool("attr:editable", editable) != B_OK ||
		info.AddBool("attr:public", isPublic) != B_OK ||
		info.AddBool("attr:viewable", viewable) != B_OK) {
		printf("Error getting current attributes.\n");
		return 3;
	}

	// The check above and the store are one step: a run that stored the same name since
	// this one read the descriptions makes the store refuse.
	status_t status = mime.SetAttrInfo(&info);
	if (status == B_FILE_EXISTS) {
		printf("Attribute already set.\n");
		return 4;
	}
	if (status != B_OK) {
		printf("Error setting attributes: %s\n", strerror(status));
		return 5;
	}
	return 0;
}

} // namespace

int
main(int argc, char** argv)
{
	// The application object gives the tool its identity; its loop never runs. It outlives
	// every other object and goes on every exit.
	std::unique_ptr<BApplication> application(new BApplication(kSignature));
	return Run(argc, argv);
}

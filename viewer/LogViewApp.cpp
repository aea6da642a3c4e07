#include "LogViewApp.h"

#include <Alert.h>
#include <Entry.h>
#include <fs_attr.h>
#include <Message.h>
#include <Node.h>

#include <stdlib.h>
#include <string.h>

#include "LogStoreLayout.h"
#include "LogWin.h"
#include "ParloraUtilities.h"

// Every log window opens here, one on top of the other.
static const BRect kLogWindowFrame(40, 40, 600, 400);

// The type a People file carries, compared with its terminating NUL.
static const char kPersonType[] = "application/x-person";
static const char* const kConnectionsAttribute = "IM:connections";

// The type is compared only within the value's own length: a shorter value is no contact.
static bool
IsPeopleFile(const BNode& node)
{
	int32 length = 0;
	char* type = ReadAttribute(node, "BEOS:TYPE", &length);
	bool isPerson = type != NULL && length >= (int32)sizeof(kPersonType) &&
					memcmp(type, kPersonType, sizeof(kPersonType)) == 0;
	free(type);
	return isPerson;
}

static bool
HasAttribute(BNode& node, const char* attribute)
{
	attr_info info;
	return node.GetAttrInfo(attribute, &info) == B_OK;
}

static void
ShowNoLogsAlert()
{
	BAlert* alert = new BAlert("Invalid", "This People file contains no Logs", "Bummer!", NULL,
							   NULL, B_WIDTH_AS_USUAL, B_OFFSET_SPACING, B_STOP_ALERT);
	alert->SetShortcut(0, B_ESCAPE);
	alert->Go();
}

LogViewApp::LogViewApp() : BApplication(kViewerSignature) {}

LogViewApp::~LogViewApp() {}

void
LogViewApp::RefsReceived(BMessage* message)
{
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		BNode node(&ref);
		if (!IsPeopleFile(node))
			continue;
		if (!HasAttribute(node, kConnectionsAttribute) ||
			!HasAttribute(node, kLogFolderAttribute)) {
			ShowNoLogsAlert();
			continue;
		}
		new LogWin(ref, kLogWindowFrame);
	}
}

/*
 * Enters an executable in the MIME database, or takes it out, from the resources it carries. Both
 * directions first resolve the real path and read a valid application signature, and stop if
 * either fails. Registering then installs the type, points its hint at the executable and claims
 * supported types; unregistering gives those claims back before deleting the type.
 */
#include "app/AppRegistration.h"

#include <Entry.h>
#include <Message.h>
#include <MimeType.h>
#include <Path.h>

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include "app/AppResources.h"

namespace BPrivate {

namespace {

// The executable's real path and resources, and its application signature's type.
status_t
ReadApplication(const char* executablePath, char (&realPath)[PATH_MAX], AppResources& resources,
				BMimeType& app)
{
	if (executablePath == NULL)
		return B_BAD_VALUE;
	if (realpath(executablePath, realPath) == NULL)
		return B_ENTRY_NOT_FOUND;
	status_t status = ReadResources(realPath, &resources);
	if (status != B_OK)
		return status;
	// The signature must be a valid MIME type of the application kind, compared without case;
	// "text/plain" is refused.
	if (resources.signature.empty() || app.SetTo(resources.signature.c_str()) != B_OK ||
		strncasecmp(resources.signature.c_str(), "application/", 12) != 0)
		return B_BAD_VALUE;
	return B_OK;
}

} // namespace

status_t
RegisterApplication(const char* executablePath)
{
	char realPath[PATH_MAX];
	AppResources resources;
	BMimeType app;
	status_t status = ReadApplication(executablePath, realPath, resources, app);
	if (status != B_OK)
		return status;
	if (!app.IsInstalled() && (status = app.Install()) != B_OK)
		return status;

	entry_ref ref;
	if ((status = get_ref_for_path(realPath, &ref)) != B_OK ||
		(status = app.SetAppHint(&ref)) != B_OK) {
		return status;
	}
	BMessage types;
	for (const std::string& type : resources.supportedTypes)
		types.AddString("types", type.c_str());
	if ((status = app.SetSupportedTypes(&types)) != B_OK)
		return status;
	// An executable without this icon leaves the type's present one alone.
	if (!resources.miniIcon.empty())
		app.SetIconBits(resources.miniIcon.data(), B_MINI_ICON);
	if (!resources.largeIcon.empty())
		app.SetIconBits(resources.largeIcon.data(), B_LARGE_ICON);

	for (const std::string& typeName : resources.supportedTypes) {
		BMimeType type(typeName.c_str());
		char preferred[B_MIME_TYPE_LENGTH];
		// Only a type that has no preferred application is claimed, so a choice already made
		// stays.
		if (type.InitCheck() == B_OK && type.GetPreferredApp(preferred) != B_OK)
			type.SetPreferredApp(resources.signature.c_str());
	}
	return B_OK;
}

status_t
UnregisterApplication(const char* executablePath)
{
	char realPath[PATH_MAX];
	AppResources resources;
	BMimeType app;
	status_t status = ReadApplication(executablePath, realPath, resources, app);
	if (status != B_OK)
		return status;
	entry_ref hint;
	BPath hintPath;
	// The type is removed only while its hint leads to this very executable. When another copy has
	// registered since, nothing is touched and the call still succeeds.
	if (!app.IsInstalled() || app.GetAppHint(&hint) != B_OK || hintPath.SetTo(&hint) != B_OK ||
		strcmp(hintPath.Path(), realPath) != 0)
		return B_OK;

	for (const std::string& typeName : resources.supportedTypes) {
		BMimeType type(typeName.c_str());
		char preferred[B_MIME_TYPE_LENGTH];
		if (type.InitCheck() == B_OK && type.GetPreferredApp(preferred) == B_OK &&
			strcasecmp(preferred, resources.signature.c_str()) == 0)
			type.SetPreferredApp(NULL);
	}
	return app.Delete();
}

} // namespace BPrivate

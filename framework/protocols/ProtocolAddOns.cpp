/*
 * Creates one small file for each name in the icon name table, in a folder below the user's
 * add-ons directory, with a line of text and two icon attributes. InstallProtocolAddOns() makes
 * the folder first, then passes each index up to the table's null entry to WriteAddOn(). One index
 * picks the name and both icons, so the three tables must keep the same order.
 */
#include "ProtocolAddOns.h"

#include <Directory.h>
#include <File.h>
#include <FindDirectory.h>
#include <Path.h>
#include <String.h>
#include <TypeConstants.h>

// Made at build time from data/protocols/NAME-32.png and NAME-16.png.
extern const char* const kProtocolIconNames[];
extern const unsigned char kProtocolIconLarge[][1024];
extern const unsigned char kProtocolIconMini[][256];

namespace IM {

static status_t
WriteAddOn(const BPath& folder, int32 index)
{
	BPath path(folder.Path(), kProtocolIconNames[index]);
	BFile file(path.Path(), B_WRITE_ONLY | B_CREATE_FILE | B_FAIL_IF_EXISTS);
	status_t status = file.InitCheck();
	if (status != B_OK)
		return status == B_FILE_EXISTS ? B_OK : status;
	BString text;
	text << "Parlora protocol add-on: " << kProtocolIconNames[index] << "\n";
	ssize_t written = file.Write(text.String(), text.Length());
	// Each step runs only while `written` is not negative, so the first error reaches the return
	// unchanged.
	if (written >= 0)
		written = file.WriteAttr("BEOS:M:STD_ICON", B_MINI_ICON_TYPE, 0, kProtocolIconMini[index],
								 sizeof(kProtocolIconMini[index]));
	if (written >= 0)
		written = file.WriteAttr("BEOS:L:STD_ICON", B_LARGE_ICON_TYPE, 0, kProtocolIconLarge[index],
								 sizeof(kProtocolIconLarge[index]));
	return written < 0 ? (status_t)written : B_OK;
}

status_t
InstallProtocolAddOns()
{
	BPath folder;
	status_t status = find_directory(B_USER_ADDONS_DIRECTORY, &folder, true);
	if (status == B_OK)
		status = folder.Append(kProtocolAddOnsFolder);
	if (status == B_OK)
		status = create_directory(folder.Path(), 0755);
	for (int32 i = 0; status == B_OK && kProtocolIconNames[i] != nullptr; i++)
		status = WriteAddOn(folder, i);
	return status;
}

} // namespace IM

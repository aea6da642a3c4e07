// An application's resources: signature, launch flags, supported types and its two icons.
// The build puts them into the executable's "be_resources" section as one flattened
// message ("BEOS:APP_SIG", "BEOS:APP_FLAGS", "BEOS:SUPP_TYPES", "BEOS:M:STD_ICON",
// "BEOS:L:STD_ICON"); the application reads them from memory, tools from the ELF file.
#ifndef _APP_RESOURCES_H
#define _APP_RESOURCES_H

#include <SupportDefs.h>

#include <string>
#include <vector>

class BMessage;

namespace BPrivate {

#define BE_RESOURCES_SECTION "be_resources"

struct AppResources
{
	std::string signature;
	bool hasFlags = false;
	uint32 flags = 0;
	std::vector<std::string> supportedTypes;
	std::vector<uint8> miniIcon;  // 16x16 B_CMAP8, 256 bytes, or empty
	std::vector<uint8> largeIcon; // 32x32 B_CMAP8, 1024 bytes, or empty
};

status_t ResourcesFromMessage(const BMessage& message, AppResources* resources);
status_t ResourcesToMessage(const AppResources& resources, BMessage* message);

// This program's own resources; B_ENTRY_NOT_FOUND when it carries none.
status_t ReadOwnResources(AppResources* resources);
// The resources of an executable on disk.
status_t ReadResources(const char* executablePath, AppResources* resources);

} // namespace BPrivate

#endif // _APP_RESOURCES_H

// The protocol add-ons the stand-in knows. The real framework's add-ons are modules in the
// user's add-ons folder; here they are files that carry only what programs read of them:
// the name and the two icons ("BEOS:M:STD_ICON", "BEOS:L:STD_ICON").
#ifndef _IM_PROTOCOL_ADD_ONS_H
#define _IM_PROTOCOL_ADD_ONS_H

#include <SupportDefs.h>

namespace IM {

// Below the user's add-ons folder.
inline constexpr const char* kProtocolAddOnsFolder = "parlora/protocols";

// Writes the add-on of every known protocol that is missing from
// /boot/home/config/add-ons/parlora/protocols (made when needed); add-ons already there
// are left as they are. B_OK, or the first failure.
status_t InstallProtocolAddOns();

} // namespace IM

#endif // _IM_PROTOCOL_ADD_ONS_H

// Telling the MIME database about an application, from the resources in its executable:
// the signature's type with the path hint ("META:PPATH"), supported types
// ("META:SUPP_TYPES") and icons, and the application as preferred application of each
// supported type that has none yet. Done at build time, at install time
// (be-mime register-app) and each time the application starts.
#ifndef _APP_REGISTRATION_H
#define _APP_REGISTRATION_H

#include <SupportDefs.h>

namespace BPrivate {

// B_BAD_VALUE when the executable carries no valid application signature.
status_t RegisterApplication(const char* executablePath);
// Undoes it, for an uninstall: the signature's type goes, and the application stops being
// the preferred application of its supported types, when the database knows the application
// at this executable; a registration of another copy is left as it is.
status_t UnregisterApplication(const char* executablePath);

} // namespace BPrivate

#endif // _APP_REGISTRATION_H

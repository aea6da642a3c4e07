// The calls into the Parlora client library that the programs make: the manager that has the
// IM server post its events to a messenger, the contact behind a People file, and the store
// of client settings.
#ifndef IM_CLIENT_H
#define IM_CLIENT_H

#include <ClientSettings.h>
#include <Contact.h>
#include <Manager.h>

#endif // IM_CLIENT_H

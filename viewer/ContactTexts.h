// A contact's name and nickname as the viewer shows them: the People file's, or a stand-in
// when it cannot be read. The log window and parlora-log show the same sender.
#ifndef CONTACT_TEXTS_H
#define CONTACT_TEXTS_H

#include <String.h>

#include "IMClient.h"

inline constexpr const char* kUnknownName = "Unknown Name";
inline constexpr const char* kUnknownNick = "Unknown Nick";

BString ContactName(const IM::Contact& contact);
BString ContactNickname(const IM::Contact& contact);

#endif // CONTACT_TEXTS_H

/*
 * Both lookups share one helper, which takes the contact's getter as a member pointer and returns
 * the caller's fallback text when the getter answers anything but 0.
 */
#include "ContactTexts.h"

// The client library's buffers for a contact's texts.
static const int kNameBufferSize = 512;

static BString
ContactText(status_t (IM::Contact::*get)(char*, int) const, const IM::Contact& contact,
			const char* fallback)
{
	char buffer[kNameBufferSize];
	if ((contact.*get)(buffer, sizeof(buffer)) != 0)
		return BString(fallback);
	// Ends the text even when the getter filled the whole buffer.
	buffer[sizeof(buffer) - 1] = '\0';
	return BString(buffer);
}

BString
ContactName(const IM::Contact& contact)
{
	return ContactText(&IM::Contact::GetName, contact, kUnknownName);
}

BString
ContactNickname(const IM::Contact& contact)
{
	return ContactText(&IM::Contact::GetNickname, contact, kUnknownNick);
}

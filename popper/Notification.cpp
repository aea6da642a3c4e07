#include "Notification.h"

#include <Entry.h>
#include <Message.h>

#include <stdio.h>
#include <string.h>

#include "IMClient.h"
#include "IMEvents.h"

static const int32 kShortMessageLength = 30;
static const char* const kEllipsis = "...";
static const int kContactBufferSize = 512;

// The longest start of `text` of at most `length` bytes that ends on a character boundary.
static int32
CharacterCut(const BString& text, int32 length)
{
	// At most three continuation bytes follow a character's first byte.
	int32 cut = length;
	while (cut > 0 && length - cut < 3 && (uint8(text[cut]) & 0xc0) == 0x80)
		cut--;
	return (uint8(text[cut]) & 0xc0) == 0x80 ? length : cut;
}

BString
ShortenMessage(const BString& message)
{
	BString shortened(message);
	int32 lineFeed = shortened.FindFirst('\n');
	if (lineFeed >= 0) {
		shortened.Truncate(lineFeed);
		shortened << kEllipsis;
	}
	if (shortened.Length() > kShortMessageLength) {
		shortened.Truncate(CharacterCut(shortened, kShortMessageLength - 3));
		shortened << kEllipsis;
	}
	return shortened;
}

static void
ContactDetail(status_t status, char* buffer, const char* fallback)
{
	if (status != B_OK)
		snprintf(buffer, kContactBufferSize, "%s", fallback);
}

BString
NotificationText(const BMessage& event, const BString& statusText, const BString& messageText,
				 InfoView::info_type* kind)
{
	int32 what;
	if (event.FindInt32(kIMWhatField, &what) != B_OK)
		what = kIMError;
	BString text;
	*kind = InfoView::INFO_STATUS;

	entry_ref ref;
	event.FindRef(kIMContactField, &ref);
	BEntry entry(&ref, false);
	IM::Contact contact(entry);
	char name[kContactBufferSize];
	char email[kContactBufferSize];
	char nickname[kContactBufferSize];
	ContactDetail(contact.GetName(name, sizeof(name)), name, "<unknown contact>");
	ContactDetail(contact.GetEmail(email, sizeof(email)), email, "<unknown email>");
	ContactDetail(contact.GetNickname(nickname, sizeof(nickname)), nickname, "<unknown nick>");

	switch (what) {
	case kIMMessageReceived: {
		BString message = event.GetString(kIMMessageField, "");
		text = messageText;
		text.ReplaceAll("$shortmsg$", ShortenMessage(message).String());
		text.ReplaceAll("$message$", message.String());
		*kind = InfoView::INFO_MESSAGE;
		break;
	}
	case kIMStatusChanged: {
		const char* status;
		const char* oldStatus;
		if (event.FindString(kIMStatusField, &status) == B_OK &&
			event.FindString(kIMOldStatusField, &oldStatus) == B_OK &&
			strcmp(status, oldStatus) != 0) {
			text = statusText;
			text.ReplaceAll("$status$", status);
		}
		break;
	}
	case kIMError: {
		BMessage failed;
		int32 innerKind = -1;
		if (event.FindMessage(kIMMessageField, &failed) == B_OK)
			innerKind = failed.GetInt32(kIMWhatField, -1);
		if (innerKind != kIMUnreportedErrorKind1 && innerKind != kIMUnreportedErrorKind2) {
			text << "Error: " << event.GetString(kIMErrorField, "");
			*kind = InfoView::INFO_ERROR;
		}
		break;
	}
	}

	text.ReplaceAll("\\n", "\n");
	text.ReplaceAll("$nickname$", nickname);
	text.ReplaceAll("$contactname$", name);
	text.ReplaceAll("$email$", email);
	const char* id;
	if (event.FindString(kIMIdField, &id) == B_OK)
		text.ReplaceAll("$id$", id);
	const char* protocol;
	if (event.FindString(kIMProtocolField, &protocol) == B_OK)
		text.ReplaceAll("$protocol$", protocol);
	return text;
}

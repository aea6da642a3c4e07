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

namespace {

// A placeholder of a template and what stands in its place for this event.
struct Placeholder
{
	const char* name;
	size_t length;
	const char* value;
};

// An event's placeholders, at most one of each.
class Placeholders
{
public:
	void Add(const char* name, const char* value)
	{
		if (fCount < kMost)
			fItems[fCount++] = {name, strlen(name), value};
	}
	const Placeholder* begin() const { return fItems; }
	const Placeholder* end() const { return fItems + fCount; }

private:
	static const size_t kMost = 8;
	Placeholder fItems[kMost];
	size_t fCount = 0;
};

} // namespace

// The template with each backslash-n turned into a line feed and each placeholder into its
// value, in one pass from the start: what a value puts in is never read as a template, so
// a message, a status or a name shows exactly as it came.
static BString
FillTemplate(const BString& text, const Placeholders& placeholders)
{
	BString filled;
	const char* rest = text.String();
	while (*rest != '\0') {
		size_t plain = strcspn(rest, "$\\");
		filled.Append(rest, plain);
		rest += plain;
		if (*rest == '\0')
			break;
		if (rest[0] == '\\' && rest[1] == 'n') {
			filled << '\n';
			rest += 2;
			continue;
		}
		const Placeholder* found = NULL;
		if (*rest == '$') {
			for (const Placeholder& placeholder : placeholders) {
				if (strncmp(rest, placeholder.name, placeholder.length) == 0) {
					found = &placeholder;
					break;
				}
			}
		}
		if (found != NULL) {
			filled << found->value;
			rest += found->length;
		} else {
			filled.Append(rest, 1);
			rest++;
		}
	}
	return filled;
}

BString
NotificationText(const BMessage& event, const BString& statusText, const BString& messageText,
				 InfoView::info_type* kind)
{
	int32 what;
	if (event.FindInt32(kIMWhatField, &what) != B_OK)
		what = kIMError;
	*kind = InfoView::INFO_STATUS;

	// Without a contact in the event there is no People file to read: every detail is
	// unknown.
	status_t nameStatus = B_ENTRY_NOT_FOUND;
	status_t emailStatus = B_ENTRY_NOT_FOUND;
	status_t nicknameStatus = B_ENTRY_NOT_FOUND;
	char name[kContactBufferSize];
	char email[kContactBufferSize];
	char nickname[kContactBufferSize];
	entry_ref ref;
	if (event.FindRef(kIMContactField, &ref) == B_OK) {
		BEntry entry(&ref, false);
		IM::Contact contact(entry);
		nameStatus = contact.GetName(name, sizeof(name));
		emailStatus = contact.GetEmail(email, sizeof(email));
		nicknameStatus = contact.GetNickname(nickname, sizeof(nickname));
	}
	ContactDetail(nameStatus, name, "<unknown contact>");
	ContactDetail(emailStatus, email, "<unknown email>");
	ContactDetail(nicknameStatus, nickname, "<unknown nick>");

	Placeholders placeholders;
	placeholders.Add("$nickname$", nickname);
	placeholders.Add("$contactname$", name);
	placeholders.Add("$email$", email);
	const char* id;
	if (event.FindString(kIMIdField, &id) == B_OK)
		placeholders.Add("$id$", id);
	const char* protocol;
	if (event.FindString(kIMProtocolField, &protocol) == B_OK)
		placeholders.Add("$protocol$", protocol);

	switch (what) {
	case kIMMessageReceived: {
		const char* message = event.GetString(kIMMessageField, "");
		BString shortened = ShortenMessage(message);
		placeholders.Add("$shortmsg$", shortened.String());
		placeholders.Add("$message$", message);
		*kind = InfoView::INFO_MESSAGE;
		return FillTemplate(messageText, placeholders);
	}
	case kIMStatusChanged: {
		const char* status;
		const char* oldStatus;
		if (event.FindString(kIMStatusField, &status) != B_OK ||
			event.FindString(kIMOldStatusField, &oldStatus) != B_OK ||
			strcmp(status, oldStatus) == 0)
			return BString();
		placeholders.Add("$status$", status);
		return FillTemplate(statusText, placeholders);
	}
	case kIMError: {
		BMessage failed;
		int32 innerKind = -1;
		if (event.FindMessage(kIMMessageField, &failed) == B_OK)
			innerKind = failed.GetInt32(kIMWhatField, -1);
		if (innerKind == kIMUnreportedErrorKind1 || innerKind == kIMUnreportedErrorKind2)
			return BString();
		*kind = InfoView::INFO_ERROR;
		// The error's own text is shown as it came; it is no template.
		BString text("Error: ");
		text << event.GetString(kIMErrorField, "");
		return text;
	}
	}
	return BString();
}

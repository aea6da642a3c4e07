// How events become notification texts: the shortening of messages, the three event kinds,
// the error reports, and the placeholders in their order.
#include <gtest/gtest.h>

#include <Entry.h>
#include <File.h>
#include <Message.h>
#include <Path.h>
#include <TypeConstants.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

#include "IMEvents.h"
#include "Notification.h"
#include "TestSupport.h"

namespace {

const char* const kStatusTemplate = "$nickname$ ($protocol$:$id$) is now $status$";
const char* const kMessageTemplate = "$nickname$ says:\n$shortmsg$";

// A People file with the contact's three details.
entry_ref
Contact(const char* name, const char* nickname, const char* email)
{
	std::string path = test::MakeTempFolder("people") + "/" + name;
	BFile file(path.c_str(), B_CREATE_FILE | B_WRITE_ONLY);
	file.WriteAttr("META:name", B_STRING_TYPE, 0, name, strlen(name) + 1);
	file.WriteAttr("META:nickname", B_STRING_TYPE, 0, nickname, strlen(nickname) + 1);
	file.WriteAttr("META:email", B_STRING_TYPE, 0, email, strlen(email) + 1);
	entry_ref ref;
	BEntry(path.c_str()).GetRef(&ref);
	return ref;
}

BMessage
Event(uint32 what, int32 kind)
{
	BMessage event(what);
	if (kind >= 0)
		event.AddInt32(kIMWhatField, kind);
	event.AddString(kIMProtocolField, "jabber");
	event.AddString(kIMIdField, "ann@example.org");
	return event;
}

BMessage
Received(const char* message)
{
	BMessage event = Event(kIMEvent, kIMMessageReceived);
	event.AddString(kIMMessageField, message);
	return event;
}

BMessage
StatusChange(const char* status, const char* oldStatus)
{
	BMessage event = Event(kIMEvent, kIMStatusChanged);
	if (status != NULL)
		event.AddString(kIMStatusField, status);
	if (oldStatus != NULL)
		event.AddString(kIMOldStatusField, oldStatus);
	return event;
}

std::string
Text(const BMessage& event, InfoView::info_type* kind = NULL,
	 const char* statusTemplate = kStatusTemplate, const char* messageTemplate = kMessageTemplate)
{
	InfoView::info_type ignored;
	return NotificationText(event, statusTemplate, messageTemplate, kind ? kind : &ignored)
		.String();
}

bool
ValidUtf8(const std::string& text)
{
	for (size_t i = 0; i < text.size();) {
		uint8 byte = text[i];
		size_t length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : 4;
		if (i + length > text.size())
			return false;
		for (size_t k = 1; k < length; k++) {
			if ((uint8(text[i + k]) & 0xc0) != 0x80)
				return false;
		}
		i += length;
	}
	return true;
}

// Tells whether a file was opened, as reading a contact's details opens its People file.
class OpenWatch
{
public:
	OpenWatch(const entry_ref& ref) : fDescriptor(inotify_init1(IN_NONBLOCK))
	{
		BPath path(&ref);
		inotify_add_watch(fDescriptor, path.Path(), IN_OPEN);
	}
	~OpenWatch() { close(fDescriptor); }

	// Whether the file was opened since the last call.
	bool Opened()
	{
		char events[4096];
		bool opened = false;
		while (read(fDescriptor, events, sizeof(events)) > 0)
			opened = true;
		return opened;
	}

private:
	int fDescriptor;
};

} // namespace

TEST(NotificationTest, ShortensToTheFirstLineAndThirtyBytes)
{
	const std::string bytes27(27, 'a');
	const std::string bytes28(28, 'b');
	struct Case
	{
		std::string message;
		std::string shortened;
	} cases[] = {
		{"hello\nworld", "hello..."},
		{"", ""},
		{"short", "short"},
		{std::string(40, 'x'), std::string(27, 'x') + "..."},
		{std::string(30, 'y'), std::string(30, 'y')},
		{std::string(31, 'z'), std::string(27, 'z') + "..."},
		{bytes27 + "\nmore", bytes27 + "..."},
		{bytes28 + "\nmore", std::string(27, 'b') + "..."},
		{"\nafter a line feed", "..."},
	};
	for (const Case& c : cases)
		EXPECT_EQ(c.shortened, ShortenMessage(c.message.c_str()).String()) << c.message;
}

// A cut inside a multi-byte character moves back to the character's start.
TEST(NotificationTest, ShorteningNeverCutsInsideACharacter)
{
	const std::string euro = "\xe2\x82\xac"; // three bytes
	struct Case
	{
		std::string message;
		std::string shortened;
	} cases[] = {
		// the euro sign on bytes 26 to 28: cut before it
		{std::string(25, 'a') + euro + "tail of it", std::string(25, 'a') + "..."},
		// on bytes 25 to 27: the cut after 27 bytes falls just after it
		{std::string(24, 'a') + euro + "tail of it", std::string(24, 'a') + euro + "..."},
		// a two-byte character on bytes 27 and 28
		{std::string(26, 'a') + "\xc3\xa9" + "tail of it", std::string(26, 'a') + "..."},
		// thirty bytes of two-byte characters stay whole
		{[] {
			 std::string s;
			 for (int i = 0; i < 15; i++)
				 s += "\xc3\xa9";
			 return s;
		 }(),
		 ""},
	};
	cases[3].shortened = cases[3].message;
	for (const Case& c : cases) {
		std::string shortened = ShortenMessage(c.message.c_str()).String();
		EXPECT_EQ(c.shortened, shortened);
		EXPECT_TRUE(ValidUtf8(shortened)) << shortened;
	}
}

TEST(NotificationTest, ReceivedMessageFillsTheMessageTemplate)
{
	entry_ref ann = Contact("Ann Smith", "annie", "ann@example.org");
	BMessage event = Received("hello\nworld");
	event.AddRef(kIMContactField, &ann);
	InfoView::info_type kind = InfoView::INFO_ERROR;
	EXPECT_EQ("annie says:\nhello...", Text(event, &kind));
	EXPECT_EQ(InfoView::INFO_MESSAGE, kind);

	// "$shortmsg$" first, then "$message$", then the contact's details and the event's.
	EXPECT_EQ("[hello...|hello\nworld] Ann Smith <ann@example.org> annie ann@example.org/jabber",
			  Text(event, &kind, "",
				   "[$shortmsg$|$message$] $contactname$ <$email$> $nickname$ "
				   "$id$/$protocol$"));
	// A message without "message" is an empty one.
	BMessage empty = Event(kIMEvent, kIMMessageReceived);
	EXPECT_EQ("<unknown nick>: ", Text(empty, &kind, "", "$nickname$: $shortmsg$$message$"));
}

TEST(NotificationTest, StatusChangeNeedsTwoDifferentStatuses)
{
	struct Case
	{
		const char* status;
		const char* oldStatus;
		std::string text;
	} cases[] = {
		{"online", "away", "<unknown nick> (jabber:ann@example.org) is now online"},
		{"online", "online", ""},
		{"online", NULL, ""},
		{NULL, "away", ""},
		{"Online", "online", "<unknown nick> (jabber:ann@example.org) is now Online"},
	};
	for (const Case& c : cases) {
		InfoView::info_type kind = InfoView::INFO_ERROR;
		EXPECT_EQ(c.text, Text(StatusChange(c.status, c.oldStatus), &kind)) << c.status;
		EXPECT_EQ(InfoView::INFO_STATUS, kind);
	}
}

TEST(NotificationTest, ErrorReportsAndTheirInnerKinds)
{
	BMessage unreported13(kIMError);
	unreported13.AddString(kIMErrorField, "cannot send");
	BMessage inner(kIMEvent);
	inner.AddInt32(kIMWhatField, 13);
	unreported13.AddMessage(kIMMessageField, &inner);
	BMessage unreported14(unreported13);
	inner.ReplaceInt32(kIMWhatField, 14);
	unreported14.ReplaceMessage(kIMMessageField, &inner);
	BMessage reported(unreported13);
	inner.ReplaceInt32(kIMWhatField, 4);
	reported.ReplaceMessage(kIMMessageField, &inner);
	BMessage innerWithoutKind(unreported13);
	BMessage withoutKind(kIMEvent);
	innerWithoutKind.ReplaceMessage(kIMMessageField, &withoutKind);

	BMessage withoutEmbedded(kIMError);
	withoutEmbedded.AddString(kIMErrorField, "the server went away");
	// 'IMme' without "im_what" and without "error"
	BMessage bareEvent(kIMEvent);
	// an 'IMer' that carries an "im_what" is an event of that kind
	BMessage errorAsStatus = StatusChange("online", "away");
	errorAsStatus.what = kIMError;

	struct Case
	{
		const char* what;
		const BMessage& event;
		std::string text;
		InfoView::info_type kind;
	} cases[] = {
		{"inner kind 13", unreported13, "", InfoView::INFO_STATUS},
		{"inner kind 14", unreported14, "", InfoView::INFO_STATUS},
		{"inner kind 4", reported, "Error: cannot send", InfoView::INFO_ERROR},
		{"inner without kind", innerWithoutKind, "Error: cannot send", InfoView::INFO_ERROR},
		{"no embedded message", withoutEmbedded, "Error: the server went away",
		 InfoView::INFO_ERROR},
		{"IMme without im_what", bareEvent, "Error: ", InfoView::INFO_ERROR},
		{"IMer with im_what 5", errorAsStatus,
		 "<unknown nick> (jabber:ann@example.org) is now online", InfoView::INFO_STATUS},
	};
	for (const Case& c : cases) {
		InfoView::info_type kind = InfoView::INFO_MESSAGE;
		EXPECT_EQ(c.text, Text(c.event, &kind)) << c.what;
		EXPECT_EQ(c.kind, kind) << c.what;
	}
}

// They make no text, but their contact is looked up all the same.
TEST(NotificationTest, OtherKindsMakeNothing)
{
	entry_ref ann = Contact("Ann", "annie", "ann@example.org");
	OpenWatch watch(ann);
	BMessage received = Received("a message");
	received.AddRef(kIMContactField, &ann);
	EXPECT_EQ("annie says:\na message", Text(received));
	ASSERT_TRUE(watch.Opened()) << "the watch sees no lookup";
	for (int32 kind : {int32(kIMMessageSent), 0, 2, 6, 13}) {
		BMessage event = Received("a message");
		event.ReplaceInt32(kIMWhatField, kind);
		event.AddRef(kIMContactField, &ann);
		EXPECT_EQ("", Text(event)) << kind;
		EXPECT_TRUE(watch.Opened()) << "kind " << kind << " did not look the contact up";
	}
}

// Placeholders are filled in one pass: what a message, a status, a name or an error text
// carries (placeholders, a backslash and n) shows as it came; only the template's own
// backslash and n becomes a line feed.
TEST(NotificationTest, ValuesShowAsTheyCame)
{
	entry_ref ann = Contact("Ann $email$", "annie $contactname$", "ann@example.org");
	const std::string ordinary = "line one\\nline two $nickname$ $email$ $shortmsg$";
	struct Case
	{
		const char* what;
		BMessage event;
		const char* statusTemplate;
		const char* messageTemplate;
		std::string text;
	} cases[] = {
		{"a message", Received(ordinary.c_str()), "", "$nickname$:\\n$message$",
		 "annie $contactname$:\n" + ordinary},
		{"a message that is a placeholder", Received("$protocol$"), "", "$message$", "$protocol$"},
		{"the shortened message", Received("$id$ and $status$"), "", "$shortmsg$",
		 "$id$ and $status$"},
		{"names", Received("hi"), "", "$contactname$ ($nickname$) $email$",
		 "Ann $email$ (annie $contactname$) ann@example.org"},
		{"a status", StatusChange("out\\nto lunch $id$", "online"), "now $status$", "",
		 "now out\\nto lunch $id$"},
		{"a placeholder that makes one with what follows", Received("$"), "", "$message$message$",
		 "$message$"},
	};
	for (Case& c : cases) {
		c.event.AddRef(kIMContactField, &ann);
		EXPECT_EQ(c.text, Text(c.event, NULL, c.statusTemplate, c.messageTemplate)) << c.what;
	}

	BMessage error(kIMError);
	error.AddString(kIMErrorField, "first\\nsecond $nickname$");
	error.AddRef(kIMContactField, &ann);
	EXPECT_EQ("Error: first\\nsecond $nickname$", Text(error));
	// A protocol or id that is empty is put in as empty.
	BMessage empty = Received("x");
	empty.ReplaceString(kIMProtocolField, "");
	EXPECT_EQ("[]$x", Text(empty, NULL, "", "[$protocol$]$$message$"));
}

TEST(NotificationTest, MissingDetailsGiveFallbacksOrStayUnchanged)
{
	BMessage event(kIMEvent);
	event.AddInt32(kIMWhatField, kIMStatusChanged);
	event.AddString(kIMStatusField, "online");
	event.AddString(kIMOldStatusField, "away");
	EXPECT_EQ("<unknown nick> <unknown contact> <unknown email> ($protocol$:$id$) online",
			  Text(event, NULL, "$nickname$ $contactname$ $email$ ($protocol$:$id$) $status$"));

	// A People file that is gone gives the fallbacks too.
	entry_ref gone = Contact("Gone", "gone", "gone@example.org");
	BEntry(&gone).Remove();
	event.AddRef(kIMContactField, &gone);
	EXPECT_EQ("<unknown nick>", Text(event, NULL, "$nickname$"));
}

// Feeds the popper's event-to-text step random templates and events, and checks what a user
// relies on: a template without placeholders comes out unchanged, a message shown through
// "$message$" alone comes out exactly as it was sent, an error report's text as it came, and
// the shortened message is never longer than 30 bytes (and stays well-formed UTF-8 when the
// message was).
//
// The input is fields split at the byte 0x1f (a missing field is an absent one):
//   KIND  STATUS-TEMPLATE  MESSAGE-TEMPLATE  MESSAGE  STATUS  OLD-STATUS  ERROR  ID  PROTOCOL
//   NAME  NICKNAME  EMAIL
// KIND is "4", "5" or another number for an 'IMme' of that kind, "E" for an 'IMer' and "N"
// for an 'IMme' without a kind. With a NAME field the event names a People file whose
// three details are, each, "S" and a string, "I" and an int32 (the wrong type), or missing.
#include <Entry.h>
#include <File.h>
#include <Message.h>
#include <TypeConstants.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FuzzBootFolder.h"
#include "IMEvents.h"
#include "Notification.h"
#include "support/Utf8.h"

namespace {

// A boot folder of its own with one People file, removed when the fuzzer ends.
struct People
{
	std::string path;
	entry_ref ref;

	People()
	{
		path = fuzz::MakeBootFolder("notification") + "/Contact";
		BFile file(path.c_str(), B_READ_WRITE | B_CREATE_FILE);
		if (file.InitCheck() != B_OK || get_ref_for_path(path.c_str(), &ref) != B_OK)
			abort();
	}

	void SetDetail(const char* attribute, const std::string* field)
	{
		BFile file(path.c_str(), B_READ_WRITE);
		file.RemoveAttr(attribute);
		if (field == NULL || field->empty())
			return;
		std::string value = field->substr(1);
		if ((*field)[0] == 'S') {
			file.WriteAttr(attribute, B_STRING_TYPE, 0, value.c_str(), value.size() + 1);
		} else if ((*field)[0] == 'I') {
			int32 number = atoi(value.c_str());
			file.WriteAttr(attribute, B_INT32_TYPE, 0, &number, sizeof(number));
		}
	}
};

std::vector<std::string>
Fields(const uint8_t* data, size_t size)
{
	std::vector<std::string> fields(1);
	for (size_t i = 0; i < size; i++) {
		if (data[i] == 0x1f)
			fields.emplace_back();
		else
			fields.back() += char(data[i]);
	}
	return fields;
}

// The field as a BMessage string holds it: up to its first NUL.
std::string
AsString(const std::string& field)
{
	return std::string(field.c_str());
}

bool
WellFormed(const std::string& text)
{
	for (size_t i = 0; i < text.size();) {
		size_t length = BPrivate::Utf8SequenceLength(text.data() + i, text.size() - i);
		if (length == 0)
			return false;
		i += length;
	}
	return true;
}

bool
HasPlaceholders(const std::string& text)
{
	return text.find('$') != std::string::npos || text.find("\\n") != std::string::npos;
}

void
Check(bool holds, const char* what)
{
	if (!holds) {
		fprintf(stderr, "property broken: %s\n", what);
		abort();
	}
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static People sPeople;
	std::vector<std::string> fields = Fields(data, size);
	auto field = [&](size_t index) -> const std::string* {
		return index < fields.size() ? &fields[index] : NULL;
	};

	const std::string& kindField = fields[0];
	BMessage event(kindField == "E" ? kIMError : kIMEvent);
	if (kindField != "E" && kindField != "N")
		event.AddInt32(kIMWhatField, atoi(kindField.c_str()));
	const char* const names[] = {kIMMessageField, kIMStatusField, kIMOldStatusField,
								 kIMErrorField,	  kIMIdField,	  kIMProtocolField};
	for (size_t i = 0; i < 6; i++) {
		if (const std::string* value = field(3 + i))
			event.AddString(names[i], value->c_str());
	}
	if (field(9) != NULL) {
		sPeople.SetDetail("META:name", field(9));
		sPeople.SetDetail("META:nickname", field(10));
		sPeople.SetDetail("META:email", field(11));
		event.AddRef(kIMContactField, &sPeople.ref);
	}
	std::string statusTemplate = field(1) != NULL ? AsString(*field(1)) : "";
	std::string messageTemplate = field(2) != NULL ? AsString(*field(2)) : "";

	int32 kind = event.GetInt32(kIMWhatField, kIMError);
	std::string message = event.GetString(kIMMessageField, "");
	InfoView::info_type type;
	std::string text =
		NotificationText(event, statusTemplate.c_str(), messageTemplate.c_str(), &type).String();

	if (kind == kIMMessageReceived) {
		Check(type == InfoView::INFO_MESSAGE, "a received message makes a message entry");
		if (!HasPlaceholders(messageTemplate))
			Check(text == messageTemplate, "a message template without placeholders");
		std::string alone = NotificationText(event, "", "$message$", &type).String();
		Check(alone == message, "a message through \"$message$\" comes out as it was sent");
		std::string shortened = NotificationText(event, "", "$shortmsg$", &type).String();
		Check(shortened.size() <= 30, "the shortened message has at most 30 bytes");
		Check(!WellFormed(message) || WellFormed(shortened),
			  "the shortened message is whole characters");
	} else if (kind == kIMStatusChanged) {
		Check(type == InfoView::INFO_STATUS, "a status change makes a status entry");
		const char* status;
		const char* oldStatus;
		bool changed = event.FindString(kIMStatusField, &status) == B_OK &&
					   event.FindString(kIMOldStatusField, &oldStatus) == B_OK &&
					   strcmp(status, oldStatus) != 0;
		if (!changed)
			Check(text.empty(), "an unchanged status shows nothing");
		else if (!HasPlaceholders(statusTemplate))
			Check(text == statusTemplate, "a status template without placeholders");
		else if (statusTemplate == "$status$")
			Check(text == status, "a status through \"$status$\" comes out as it came");
	} else if (kind == kIMError && type == InfoView::INFO_ERROR) {
		Check(text == std::string("Error: ") + event.GetString(kIMErrorField, ""),
			  "an error report's text comes out as it came");
	} else if (kind != kIMError) {
		Check(text.empty(), "other kinds show nothing");
	}
	return 0;
}

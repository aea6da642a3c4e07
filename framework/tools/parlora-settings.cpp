// parlora-settings: shows a client's settings template and values, and changes a value
// (the client's application is told of the change).
#include <Message.h>
#include <String.h>

#include <stdio.h>
#include <string.h>

#include <vector>

#include "Codes.h"
#include "IMDefs.h"
#include "ServerLink.h"
#include "ServerProtocol.h"
#include "support/PrintableText.h"
#include "tools/CommandLine.h"

using namespace IM;

static const char* kUsage = "usage: parlora-settings list\n"
							"       parlora-settings template CLIENT\n"
							"       parlora-settings get CLIENT\n"
							"       parlora-settings set CLIENT NAME VALUE\n";

// Returns the exit status, so that callers can end with it directly. The status supplies the text
// only when no reason was given.
static int
Fail(status_t status, const BString& reason)
{
	fprintf(stderr, "parlora-settings: %s\n",
			reason.IsEmpty() ? strerror(status) : reason.String());
	return 1;
}

// Asks the server for the client's template or settings; B_ENTRY_NOT_FOUND when none.
static status_t
Load(uint32 command, const char* field, const char* client, BMessage* message, BString* reason)
{
	BMessage request(command);
	request.AddString(kClientField, client);
	BMessage reply;
	status_t status = SendRequest(&request, &reply, false, reason);
	// FindMessage gives the final status, so a reply that lacks the field is a failure too, one
	// that puts no text in reason.
	if (status == B_OK)
		status = reply.FindMessage(field, message);
	return status;
}

// The clients the server keeps settings or a template of, sorted.
static status_t
StoredClients(std::vector<BString>* clients, BString* reason)
{
	BMessage request(kListClients);
	BMessage reply;
	status_t status = SendRequest(&request, &reply, false, reason);
	const char* client;
	// The status is tested first, so a failed request reads nothing from the reply. The first
	// index without a string ends the list.
	for (int32 i = 0; status == B_OK && reply.FindString(kClientField, i, &client) == B_OK; i++)
		clients->push_back(client);
	return status;
}

// What follows an unknown client's name in its error: the clients there are.
static BString
KnownClients()
{
	std::vector<BString> clients;
	BString reason;
	if (StoredClients(&clients, &reason) != B_OK || clients.empty())
		return "; no client has stored settings";
	// Begins with a semicolon because callers append it to a sentence: two clients a and b give ";
	// stored clients: a, b".
	BString text = "; stored clients: ";
	for (size_t i = 0; i < clients.size(); i++)
		text << (i > 0 ? ", " : "") << BPrivate::PrintableText(clients[i].String()).c_str();
	return text;
}

static int
ListClients()
{
	std::vector<BString> clients;
	BString reason;
	status_t status = StoredClients(&clients, &reason);
	if (status != B_OK)
		return Fail(status, reason);
	for (const BString& client : clients)
		printf("%s\n", BPrivate::PrintableText(client.String()).c_str());
	return 0;
}

// NULL for any other type; ShowTemplate then shows the type's code instead.
static const char*
TypeName(type_code type)
{
	switch (type) {
	case B_BOOL_TYPE:
		return "bool";
	case B_STRING_TYPE:
		return "string";
	case B_INT32_TYPE:
		return "int32";
	}
	return NULL;
}

// One value as text on one line. Names, values and descriptions come from the clients:
// whatever they hold reaches the terminal escaped.
static BString
ValueText(const BMessage& message, const char* name, int32 index)
{
	type_code type;
	// The field must exist in the message, because type gets its value only here. Both callers see
	// to that, one with HasData and one by listing the fields. The cast picks the overload of
	// GetInfo that takes a count.
	message.GetInfo(name, &type, (int32*)NULL);
	BString text;
	bool flag;
	int32 number;
	const char* string;
	// A type outside these three, or an index without a value, ends in the last branch, which
	// shows only the type's code.
	if (type == B_BOOL_TYPE && message.FindBool(name, index, &flag) == B_OK)
		text = flag ? "true" : "false";
	else if (type == B_INT32_TYPE && message.FindInt32(name, index, &number) == B_OK)
		text << (int)number;
	else if (type == B_STRING_TYPE && message.FindString(name, index, &string) == B_OK)
		text = BPrivate::PrintableText(string).c_str();
	else
		text << "<" << CodeText(type) << " value>";
	return text;
}

static int
ShowTemplate(const char* client)
{
	BMessage settingsTemplate;
	BString reason;
	status_t status = Load(kLoadTemplate, kTemplateField, client, &settingsTemplate, &reason);
	// Only this status gets a text of its own; other failures keep the reason that Load gave.
	if (status == B_ENTRY_NOT_FOUND) {
		reason.SetToFormat("unknown client %s: it has published no settings template", client);
		reason << KnownClients();
	}
	if (status != B_OK)
		return Fail(status, reason);

	printf("NAME\tTYPE\tDEFAULT\tDESCRIPTION\n");
	BMessage row;
	for (int32 i = 0; settingsTemplate.FindMessage(kTemplateRowField, i, &row) == B_OK; i++) {
		// The type code travels as an int32 and is cast back. A row without one gets 0.
		type_code type = (type_code)row.GetInt32(kRowTypeField, 0);
		const char* typeName = TypeName(type);
		// The strings made in the arguments live until printf returns. Keeping their pointers in
		// variables before the call would leave them dangling.
		printf(
			"%s\t%s\t%s\t%s\n", BPrivate::PrintableText(row.GetString(kRowNameField, "")).c_str(),
			typeName != NULL ? typeName : CodeText(type).String(),
			row.HasData(kRowDefaultField, B_ANY_TYPE) ? ValueText(row, kRowDefaultField, 0).String()
													  : "-",
			BPrivate::PrintableText(row.GetString(kRowDescriptionField, "")).c_str());
	}
	return 0;
}

static int
ShowSettings(const char* client)
{
	BMessage settings;
	BMessage settingsTemplate;
	BString reason;
	status_t status = Load(kLoadSettings, kSettingsField, client, &settings, &reason);
	if (status == B_ENTRY_NOT_FOUND) {
		// Asked only to tell a known client from an unknown one; the template itself is not used.
		// A client with a template but no stored settings prints nothing and ends with 0.
		status = Load(kLoadTemplate, kTemplateField, client, &settingsTemplate, &reason);
		if (status == B_ENTRY_NOT_FOUND) {
			reason.SetToFormat("unknown client %s: it has stored no settings and published "
							   "no template",
							   client);
			reason << KnownClients();
		}
	}
	if (status != B_OK)
		return Fail(status, reason);

	char* name;
	int32 count;
	// The outer loop goes over the names and the inner one over the values of each, so a field
	// with two values prints two lines with the same name. The name belongs to settings and is not
	// freed here.
	for (int32 i = 0; settings.GetInfo(B_ANY_TYPE, i, &name, NULL, &count) == B_OK; i++) {
		for (int32 index = 0; index < count; index++)
			printf("%s=%s\n", BPrivate::PrintableText(name).c_str(),
				   ValueText(settings, name, index).String());
	}
	return 0;
}

static int
SetSetting(const char* client, const char* name, const char* value)
{
	BMessage request(kSetSetting);
	request.AddString(kClientField, client);
	request.AddString(kNameField, name);
	// Sent as text whatever the setting's type; nothing is compared with the template on this
	// side.
	request.AddString(kValueField, value);
	BString reason;
	status_t status = SendRequest(&request, NULL, false, &reason);
	// The list is appended to the reason that came with the failure, where ShowTemplate and
	// ShowSettings write a sentence of their own.
	if (status == B_ENTRY_NOT_FOUND)
		reason << KnownClients();
	return status == B_OK ? 0 : Fail(status, reason);
}

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("parlora-settings", kUsage);
	// A status of 0 or more means the run ends here with that status; a negative one means to go
	// on.
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	const std::vector<const char*>& operands = line.Operands();
	size_t count = operands.size();
	// Empty when there is no operand, so the comparisons below have a string and match no command.
	const char* command = count > 0 ? operands[0] : "";
	if (count == 1 && strcmp(command, "list") == 0)
		return ListClients();
	if (count == 2 && strcmp(command, "template") == 0)
		return ShowTemplate(operands[1]);
	if (count == 2 && strcmp(command, "get") == 0)
		return ShowSettings(operands[1]);
	// The count includes the command itself: set, CLIENT, NAME and VALUE make four. A known
	// command with the wrong count falls through to the usage text.
	if (count == 4 && strcmp(command, "set") == 0)
		return SetSetting(operands[1], operands[2], operands[3]);
	return line.Usage();
}

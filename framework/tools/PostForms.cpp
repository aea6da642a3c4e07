/*
 * Builds one event message from the words of a command line. BuildEvent empties the message and
 * picks a builder by the form's name. The fixed forms first collect their options in an Options
 * object, check that the required ones are there and only then fill the event, while the raw form
 * adds its fields during the parsing itself. Each step gives a status and, on failure, a text for
 * the user; the status also decides the exit code of parlora-post. RefForPath is shared with the
 * JSON reader.
 */
#include "PostForms.h"

#include <Entry.h>

#include <string.h>

#include <map>
#include <string>

#include "Codes.h"
#include "IMDefs.h"
#include "support/PrintableText.h"
#include "tools/CommandLine.h"

status_t
RefForPath(const char* path, entry_ref* ref, BString* error)
{
	BEntry entry(path);
	status_t status = entry.InitCheck();
	// BEntry also accepts a path whose last part does not exist as long as its folder does, so
	// InitCheck alone is not enough.
	if (status == B_OK && !entry.Exists())
		status = B_ENTRY_NOT_FOUND;
	if (status == B_OK)
		status = entry.GetRef(ref);
	if (status != B_OK)
		error->SetToFormat("%s: %s", BPrivate::PrintableText(path).c_str(), strerror(status));
	return status;
}

namespace {

// A form's arguments are options only.
status_t
ReadFormOptions(BPrivate::CommandLine& line, int argc, const char* const* argv, BString* error)
{
	std::string why;
	if (!line.Read(argc, argv, why)) {
		error->SetTo(why.c_str());
		return B_BAD_VALUE;
	}
	// Catches a word that belongs to no option, such as the second half of a text that was not
	// quoted.
	if (!line.Operands().empty()) {
		error->SetToFormat("unexpected argument \"%s\"", line.Operands()[0]);
		return B_BAD_VALUE;
	}
	return B_OK;
}

// A form's options, each a value given at most once.
class Options
{
public:
	status_t Parse(int argc, const char* const* argv, const char* const* known, BString* error)
	{
		BPrivate::CommandLine line("parlora-post", "");
		// The list ends with NULL. Indexing the map creates each entry as NULL, which marks an
		// option not given, and the entries of a std::map do not move, so the addresses handed out
		// stay good while more are added.
		for (int k = 0; known[k] != NULL; k++)
			line.AddValue(known[k], &fValues[known[k]]);
		return ReadFormOptions(line, argc, argv, error);
	}

	// NULL means either that the option was not given or that the form does not know it.
	const char* Find(const char* option) const
	{
		auto found = fValues.find(option);
		return found == fValues.end() ? NULL : found->second;
	}

	// Names the first missing option in the order of the list. Only NULL counts as missing; an
	// empty string passes.
	status_t Require(const char* const* options, BString* error) const
	{
		for (int i = 0; options[i] != NULL; i++) {
			if (Find(options[i]) == NULL) {
				error->SetToFormat("%s is missing", options[i]);
				return B_BAD_VALUE;
			}
		}
		return B_OK;
	}

private:
	std::map<std::string, const char*> fValues;
};

// "message", "sent" and "status": an event about a contact.
status_t
BuildContactEvent(int32 kind, int argc, const char* const* argv, BMessage* event, BString* error)
{
	// The same list serves for parsing and for the check, so every option of these forms is
	// required.
	static const char* const kTextOptions[] = {"--contact", "--protocol", "--id", "--text", NULL};
	static const char* const kStatusOptions[] = {"--contact", "--protocol",	  "--id",
												 "--status",  "--old-status", NULL};
	const char* const* options = kind == IM::kStatusChanged ? kStatusOptions : kTextOptions;
	Options given;
	status_t status = given.Parse(argc, argv, options, error);
	if (status == B_OK)
		status = given.Require(options, error);
	// Looked up only after Require has succeeded, since Find could give NULL before that.
	entry_ref contact;
	if (status == B_OK)
		status = RefForPath(given.Find("--contact"), &contact, error);
	if (status != B_OK)
		return status;

	event->what = IM::kEvent;
	event->AddInt32(IM::kKindField, kind);
	event->AddRef(IM::kContactField, &contact);
	event->AddString(IM::kProtocolField, given.Find("--protocol"));
	event->AddString(IM::kIdField, given.Find("--id"));
	if (kind == IM::kStatusChanged) {
		event->AddString(IM::kStatusField, given.Find("--status"));
		event->AddString(IM::kOldStatusField, given.Find("--old-status"));
	} else
		event->AddString(IM::kMessageField, given.Find("--text"));
	return B_OK;
}

status_t
BuildErrorEvent(int argc, const char* const* argv, BMessage* event, BString* error)
{
	static const char* const kOptions[] = {"--error", "--kind", NULL};
	// Shorter than kOptions because --kind may be left out.
	static const char* const kRequired[] = {"--error", NULL};
	Options given;
	status_t status = given.Parse(argc, argv, kOptions, error);
	if (status == B_OK)
		status = given.Require(kRequired, error);
	if (status != B_OK)
		return status;

	// Stands for the event that failed and travels inside the report. Without --kind it carries no
	// kind field at all.
	BMessage failed(IM::kEvent);
	if (const char* kind = given.Find("--kind")) {
		int64 value;
		if (!ParseInteger(kind, INT32_MIN, INT32_MAX, &value)) {
			error->SetToFormat("--kind needs a whole number, not \"%s\"", kind);
			return B_BAD_VALUE;
		}
		failed.AddInt32(IM::kKindField, (int32)value);
	}
	event->what = IM::kErrorReport;
	event->AddString(IM::kErrorTextField, given.Find("--error"));
	event->AddMessage(IM::kMessageField, &failed);
	return B_OK;
}

// One typed field of a raw event, "NAME=VALUE".
status_t
AddRawField(BMessage* event, const char* type, const char* assignment, BString* error)
{
	// Split at the first '=', so "a=b=c" names the field a with the value "b=c". The name must not
	// be empty, but the value may be.
	const char* equals = strchr(assignment, '=');
	if (equals == NULL || equals == assignment) {
		error->SetToFormat("--%s needs NAME=VALUE, not \"%s\"", type, assignment);
		return B_BAD_VALUE;
	}
	BString name(assignment, (int32)(equals - assignment));
	const char* value = equals + 1;
	status_t status;
	if (strcmp(type, "string") == 0)
		status = event->AddString(name.String(), value);
	else if (strcmp(type, "int32") == 0) {
		int64 number;
		if (!ParseInteger(value, INT32_MIN, INT32_MAX, &number)) {
			error->SetToFormat("--int32 %s needs a whole number, not \"%s\"", name.String(), value);
			return B_BAD_VALUE;
		}
		status = event->AddInt32(name.String(), (int32)number);
	} else if (strcmp(type, "bool") == 0) {
		if (strcmp(value, "true") != 0 && strcmp(value, "false") != 0) {
			error->SetToFormat("--bool %s needs true or false, not \"%s\"", name.String(), value);
			return B_BAD_VALUE;
		}
		status = event->AddBool(name.String(), strcmp(value, "true") == 0);
	} else {
		// What is left is "ref", the last of the four options that BuildRawEvent registers. A type
		// added there needs its own branch above, or its value would be taken for a path.
		entry_ref ref;
		status = RefForPath(value, &ref, error);
		if (status != B_OK)
			return status;
		status = event->AddRef(name.String(), &ref);
	}
	// A BMessage field holds values of one type. Giving n=1 and n=2 with --int32 puts two values
	// in n, but --string n=x after that ends here.
	if (status == B_BAD_TYPE)
		error->SetToFormat("the field %s was already given with another type", name.String());
	else if (status != B_OK)
		error->SetToFormat("cannot add the field %s: %s", name.String(), strerror(status));
	return status;
}

// The fields go into the event while the options are read, before --what is checked, so a failed
// call can leave some of them in the event.
status_t
BuildRawEvent(int argc, const char* const* argv, BMessage* event, BString* error)
{
	BPrivate::CommandLine line("parlora-post", "");
	const char* what;
	line.AddValue("--what", &what);
	// The fields in the order given; a field's own failure (a file that is not there) is
	// told as it is.
	status_t fieldStatus = B_OK;
	line.AddOption("--int32|--string|--bool|--ref", true,
				   [event, &fieldStatus](const char* option, const char* value, std::string& why) {
					   BString reason;
					   // The type is the option without its two dashes: "--int32" becomes "int32".
					   fieldStatus = AddRawField(event, option + 2, value, &reason);
					   if (fieldStatus == B_OK)
						   return true;
					   why = reason.String();
					   return false;
				   });
	// The parser's failure is only known as B_BAD_VALUE. Returning the field's status instead lets
	// a missing file for --ref end parlora-post with 1 and not with 2.
	if (status_t status = ReadFormOptions(line, argc, argv, error); status != B_OK)
		return fieldStatus != B_OK ? fieldStatus : status;
	if (what == NULL) {
		error->SetTo("--what is missing");
		return B_BAD_VALUE;
	}
	if (!ParseCode(what, &event->what)) {
		error->SetToFormat("--what needs a four-character code or a number, not \"%s\"", what);
		return B_BAD_VALUE;
	}
	return B_OK;
}

} // namespace

// The arguments start after the form's name. An unknown form is B_BAD_VALUE, which parlora-post
// treats as a mistake in the command line.
status_t
BuildEvent(const char* form, int argc, const char* const* argv, BMessage* event, BString* error)
{
	*event = BMessage();
	if (strcmp(form, "message") == 0)
		return BuildContactEvent(IM::kMessageReceived, argc, argv, event, error);
	if (strcmp(form, "sent") == 0)
		return BuildContactEvent(IM::kMessageSent, argc, argv, event, error);
	if (strcmp(form, "status") == 0)
		return BuildContactEvent(IM::kStatusChanged, argc, argv, event, error);
	if (strcmp(form, "error") == 0)
		return BuildErrorEvent(argc, argv, event, error);
	if (strcmp(form, "raw") == 0)
		return BuildRawEvent(argc, argv, event, error);
	error->SetToFormat("unknown form \"%s\"", form);
	return B_BAD_VALUE;
}

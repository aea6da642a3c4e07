// parlora-log: prints, searches and exports the log store from the command line, reading it
// as the viewer's loading thread does.
#include <Directory.h>
#include <Entry.h>
#include <Message.h>

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ContactTexts.h"
#include "IMEvents.h"
#include "LogExport.h"
#include "LogFolderWalk.h"
#include "LogStoreLayout.h"
#include "tools/CommandLine.h"

namespace {

const char* const kUsage =
	"Usage: parlora-log [OPTIONS] PEOPLE_FILE...\n"
	"       parlora-log [OPTIONS] --all\n"
	"Prints, searches and exports the logs that quillet keeps: for each contact its records,\n"
	"oldest first, read as the log viewer skimbrel reads them.\n"
	"\n"
	"  PEOPLE_FILE       the People files of the contacts, in this order\n"
	"  --all             every contact of the log store, in the order of their names\n"
	"  --grep TEXT       only records whose text holds TEXT, whatever its case (Unicode simple\n"
	"                    case folding); given again, a record must hold every TEXT. The text is\n"
	"                    a message, or for a status change the old status, an arrow and the\n"
	"                    new one\n"
	"  --since DATE      only records from DATE on\n"
	"  --until DATE      only records up to DATE, which is taken in whole\n"
	"                    DATE is YYYY-MM-DD or YYYY-MM-DDTHH:MM, local time\n"
	"  --kind KIND       msg (messages sent and received), status (status changes) or all (the\n"
	"                    default)\n"
	"  --format FORMAT   text (the default): a line per record,\n"
	"                      YYYY-MM-DD HH:MM:SS<TAB>SENDER<TAB>KIND<TAB>TEXT\n"
	"                    with SENDER \"You\" for a message sent and the contact's name otherwise,\n"
	"                    KIND sent, received or status, control characters and bytes that are\n"
	"                    not UTF-8 escaped as in C;\n"
	"                    json: a JSON object per line, with \"time\" (ISO 8601, local, with its\n"
	"                    offset), \"time_t\", \"contact\", \"protocol\", \"id\", \"kind\", "
	"\"text\",\n"
	"                    \"status\" and \"old_status\" as the record has them, and \"raw\" with "
	"the\n"
	"                    bytes of a text that is not UTF-8;\n"
	"                    html: one page to read or print, a section per contact, a heading per "
	"day\n"
	"  --output FILE     writes to FILE, which appears only once it is whole, instead of to\n"
	"                    standard output\n"
	"  -h, --help        this text\n"
	"  --version         the version\n"
	"\n"
	"What cannot be read (a People file without a log, a folder, a file, a damaged record) is "
	"said\n"
	"in one line on standard error, and everything else is still printed. Exit status: 0 when\n"
	"everything was read, 1 when something could not be, 2 for a mistake in the command line.\n";

// The file being written for --output, removed when the program is ended before it is whole.
char sTemporary[PATH_MAX];

// Runs as a signal handler, so it only reads a static buffer and calls unlink, signal and raise.
// Restoring the default action and raising the signal again makes the program end by that signal,
// as its caller would expect.
void
RemoveTemporary(int signal)
{
	if (sTemporary[0] != '\0')
		unlink(sTemporary);
	::signal(signal, SIG_DFL);
	raise(signal);
}

// The output: standard output, or a temporary file beside FILE renamed to it at the end.
class Output
{
public:
	// A NULL path means standard output, which needs no temporary file. Otherwise the temporary
	// name is FILE with a suffix, so it lies in the same folder and the rename in Close stays
	// within one file system.
	bool Open(const char* path)
	{
		if (path == NULL) {
			fFile = stdout;
			return true;
		}
		fPath = path;
		// snprintf returns the length it needed, so a result as large as the buffer means a name
		// cut short. Clearing the buffer tells the handler that there is nothing to remove.
		if (snprintf(sTemporary, sizeof(sTemporary), "%s.XXXXXX", path) >=
			(int)sizeof(sTemporary)) {
			sTemporary[0] = '\0';
			ReportProblem("cannot write %s: %s", Shown(path).c_str(), strerror(ENAMETOOLONG));
			return false;
		}
		// Installed before the file is made, so that no signal can end the program between its
		// creation and the handler's being in place.
		for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
			::signal(signal, RemoveTemporary);
		// mkstemp writes the name it chose over the X's in sTemporary, which is how the handler
		// and Close know it.
		int fd = mkstemp(sTemporary);
		if (fd < 0) {
			ReportProblem("cannot write %s: %s", Shown(path).c_str(), strerror(errno));
			sTemporary[0] = '\0';
			return false;
		}
		// mkstemp makes the file for its owner alone; the output gets a new file's mode.
		mode_t mask = umask(0);
		// The mask can only be read by setting another, so it is put back at once. A mask of 022
		// gives the file mode 0644.
		umask(mask);
		fchmod(fd, 0666 & ~mask);
		fFile = fdopen(fd, "w");
		return fFile != NULL;
	}

	// Empties the caller's buffer even when the write failed. The failure is remembered in fFailed
	// and reported once, by Close.
	void Write(std::string& text)
	{
		if (!text.empty() && fwrite(text.data(), 1, text.size(), fFile) != text.size())
			fFailed = true;
		text.clear();
	}

	// False, with the reason said, when the output is not whole.
	bool Close()
	{
		bool written = !fFailed && fflush(fFile) == 0 && !ferror(fFile);
		int error = errno;
		// Standard output is flushed but left open; it has no temporary file to rename or remove.
		if (fPath == NULL) {
			if (!written)
				ReportProblem("cannot write the output: %s", strerror(error));
			return written;
		}
		// The data is forced to disk before the rename, so that FILE does not take on its new name
		// ahead of its contents.
		written = written && fsync(fileno(fFile)) == 0;
		error = written ? 0 : errno;
		// fclose stands first so that the file is closed even after an earlier failure.
		written = fclose(fFile) == 0 && written;
		error = error != 0 ? error : errno;
		// The rename replaces an existing FILE in one step; until then the old one is untouched.
		if (written && rename(sTemporary, fPath) != 0) {
			written = false;
			error = errno;
		}
		if (!written) {
			unlink(sTemporary);
			ReportProblem("cannot write %s: %s", Shown(fPath).c_str(), strerror(error));
		}
		sTemporary[0] = '\0';
		return written;
	}

private:
	FILE* fFile = NULL;
	const char* fPath = NULL;
	bool fFailed = false;
};

// A People file given on the command line as a contact.
bool
ContactOfPeopleFile(const char* path, LogContact* contact)
{
	// Set before anything can fail, because each report below names the contact by it.
	contact->label = Shown(path).c_str();
	BEntry entry(path);
	entry_ref ref;
	if (!entry.Exists() || entry.GetRef(&ref) != B_OK) {
		ReportProblem("%s: cannot be read: %s", contact->label.String(), strerror(ENOENT));
		return false;
	}
	// The false keeps a symbolic link from being followed: the contact is the entry that was
	// named.
	contact->name = ContactName(IM::Contact(BEntry(&ref, false)));
	contact->folder = ContactLogFolder(ref);
	if (contact->folder.IsEmpty()) {
		ReportProblem("%s: has no log", contact->label.String());
		return false;
	}
	return true;
}

// The People file that a log folder's records name, the first one that is there.
class ContactFinder : public LogFolderWalk
{
public:
	bool Found(const char* folder, entry_ref* person)
	{
		// Reset for each folder, since one finder serves the whole store and would otherwise carry
		// over the last result.
		fFound = false;
		fPerson = person;
		Walk(folder);
		return fFound;
	}

protected:
	bool Record(BMessage& record) override
	{
		// A record whose People file is gone does not count, and the search goes on to later ones.
		// FindRef may already have filled the caller's ref by then, so the ref means something
		// only when Found returns true.
		fFound = record.what == kIMEvent && record.FindRef(kIMContactField, fPerson) == B_OK &&
				 BEntry(fPerson).Exists();
		return !fFound;
	}

private:
	entry_ref* fPerson = NULL;
	bool fFound = false;
};

// Every contact folder of the store, by the name of the contact its records name.
bool
ContactsOfTheStore(std::vector<LogContact>* contacts)
{
	BDirectory root(kLogStoreRoot);
	if (root.InitCheck() != B_OK) {
		// A store that does not exist yet is an empty one: no contacts, no report, and the exit
		// status can still be 0.
		if (root.InitCheck() == B_ENTRY_NOT_FOUND)
			return true;
		ReportProblem("cannot read the log store %s: %s", kLogStoreRoot,
					  strerror(root.InitCheck()));
		return false;
	}
	BEntry entry;
	ContactFinder finder;
	while (root.GetNextEntry(&entry, false) == B_OK) {
		// Plain files in the root are passed over without a report.
		if (!entry.IsDirectory())
			continue;
		char name[B_FILE_NAME_LENGTH];
		entry.GetName(name);
		LogContact contact;
		contact.folder = BString(kLogStoreRoot) << name << "/";
		contact.label = Shown(contact.folder.String()).c_str();
		entry_ref person;
		// A folder without a usable People file is still exported, under kUnknownName.
		contact.name = finder.Found(contact.folder.String(), &person)
						   ? ContactName(IM::Contact(BEntry(&person, false)))
						   : BString(kUnknownName);
		contacts->push_back(contact);
	}
	// A directory lists its entries in no useful order. The folder decides between equal names,
	// such as several unknown contacts, so the order is the same on each run.
	std::stable_sort(contacts->begin(), contacts->end(),
					 [](const LogContact& a, const LogContact& b) {
						 int order = a.name.Compare(b.name);
						 return order != 0 ? order < 0 : a.folder.Compare(b.folder) < 0;
					 });
	return true;
}

} // namespace

// Checks the whole command line, then collects the contacts, and opens the output only after that,
// so a mistake in an option leaves an existing output file alone. A contact that cannot be read
// only clears complete; the others are still exported.
int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("parlora-log", kUsage);
	LogQuery query;
	bool all;
	const char* since;
	const char* until;
	const char* kind;
	const char* formatName;
	const char* outputPath;
	line.AddFlag("--all", &all);
	// Called once for each --grep, so every TEXT is added to the query instead of replacing the
	// one before.
	line.AddOption("--grep", true, [&](const char*, const char* value, std::string&) {
		query.AddWord(value);
		return true;
	});
	line.AddValue("--since", &since);
	line.AddValue("--until", &until);
	line.AddValue("--kind", &kind);
	line.AddValue("--format", &formatName);
	line.AddValue("--output", &outputPath);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;

	const char* const kDateForm = "(YYYY-MM-DD or YYYY-MM-DDTHH:MM)";
	if (since != NULL && !query.SetSince(since))
		return line.Error("--since: \"" + Shown(since) + "\" is no date " + kDateForm);
	if (until != NULL && !query.SetUntil(until))
		return line.Error("--until: \"" + Shown(until) + "\" is no date " + kDateForm);
	if (kind != NULL && !query.SetKinds(kind))
		return line.Error("--kind: \"" + Shown(kind) + "\" is none of msg, status, all");
	std::unique_ptr<LogFormat> format = MakeLogFormat(formatName != NULL ? formatName : "text");
	if (format == nullptr)
		return line.Error("--format: \"" + Shown(formatName) + "\" is none of text, json, html");
	// The two sides are equal in just the wrong cases: --all together with files (true and true),
	// or neither (false and false).
	if (all == !line.Operands().empty())
		return line.Error(all ? "give People files or --all, not both"
							  : "give People files or --all");

	bool complete = true;
	std::vector<LogContact> contacts;
	if (all)
		complete = ContactsOfTheStore(&contacts);
	else {
		for (const char* path : line.Operands()) {
			LogContact contact;
			if (ContactOfPeopleFile(path, &contact))
				contacts.push_back(contact);
			else
				complete = false;
		}
	}

	Output output;
	if (!output.Open(outputPath))
		return 1;
	std::string out;
	// The format and the exporter append to the one buffer, and the callback writes it out and
	// empties it. The exporter refers to out and output, so both must outlive it.
	LogExport exporter(query, *format, out, [&] { output.Write(out); });
	format->Begin(out);
	// Export stands on the left so that it runs for every contact, even after an earlier one has
	// failed.
	for (const LogContact& contact : contacts)
		complete = exporter.Export(contact) && complete;
	format->End(out);
	// Writes what is still in the buffer, at least whatever End has just added.
	output.Write(out);
	// Closed even when complete is false: what could be read still becomes the output file, and
	// only the exit status tells that something is missing.
	bool written = output.Close();
	return complete && written ? 0 : 1;
}

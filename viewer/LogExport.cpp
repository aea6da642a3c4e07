/*
 * Export lists a contact's folder, takes its days from LogDays in file order and passes each
 * record to the format, which appends to the shared output string. The flush callback runs when
 * that string is large and once more at the end. Problems go to standard error and make the result
 * false, but the remaining files are still exported.
 */
#include "LogExport.h"

#include <Path.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "LogDays.h"
#include "LogFolderWalk.h"
#include "support/PrintableText.h"

// The output is handed on in pieces of about this size.
static const size_t kFlushSize = 256 * 1024;

void
ReportProblem(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	char line[4096];
	// A longer message is cut to fit the buffer, its closing NUL included.
	vsnprintf(line, sizeof(line), format, arguments);
	va_end(arguments);
	fprintf(stderr, "parlora-log: %s\n", line);
}

std::string
Shown(const char* path)
{
	return BPrivate::PrintableText(path, strlen(path));
}

std::string
Shown(const entry_ref& entry)
{
	BPath path(&entry);
	// An entry whose path cannot be made is shown by its bare name.
	return Shown(path.InitCheck() == B_OK ? path.Path() : entry.name);
}

LogExport::LogExport(const LogQuery& query, LogFormat& format, std::string& out,
					 std::function<void()> flush)
	: fQuery(query), fFormat(format), fOut(out), fFlush(std::move(flush))
{
}

bool
LogExport::Export(const LogContact& contact)
{
	// A contact whose folder is not there has no log, and no place in the output.
	std::vector<entry_ref> files;
	status_t status = LogFolderWalk::ListEntries(contact.folder.String(), &files);
	if (status == B_ENTRY_NOT_FOUND) {
		ReportProblem("%s: has no log", contact.label.String());
		return false;
	}
	if (status != B_OK) {
		ReportProblem("%s: cannot read the log folder %s: %s", contact.label.String(),
					  Shown(contact.folder.String()).c_str(), strerror(status));
		return false;
	}
	bool complete = true;
	// Begun only once the folder has been listed, so a contact that fails above leaves nothing in
	// the output.
	fFormat.BeginContact(fOut, contact);
	// LogDays keeps a reference to files, which is declared earlier and so outlives it and its
	// threads.
	LogDays days(files, fQuery);
	for (size_t i = 0; i < files.size(); i++) {
		const LogDay& day = days.Take(i);
		for (const std::string& problem : day.problems)
			ReportProblem("%s", problem.c_str());
		complete = complete && day.problems.empty();
		for (const LogRecord& record : day.records) {
			fFormat.Record(fOut, contact, record);
			// Tested after each record, so even one large day is handed on in pieces.
			if (fOut.size() >= kFlushSize)
				fFlush();
		}
	}
	fFormat.EndContact(fOut, contact);
	fFlush();
	return complete;
}

#include "LogExport.h"

#include <Directory.h>
#include <Path.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "support/PrintableText.h"

// The output is handed on in pieces of about this size.
static const size_t kFlushSize = 256 * 1024;

void
ReportProblem(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	char line[4096];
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
	return Shown(path.InitCheck() == B_OK ? path.Path() : entry.name);
}

LogExport::LogExport(const LogQuery& query, LogFormat& format, std::string& out,
					 std::function<void()> flush)
	: fQuery(query), fFormat(format), fOut(out), fFlush(std::move(flush)), fContact(NULL),
	  fComplete(true)
{
}

bool
LogExport::Export(const LogContact& contact)
{
	// A contact whose folder is not there has no log, and no place in the output.
	status_t status = BDirectory(contact.folder.String()).InitCheck();
	if (status == B_ENTRY_NOT_FOUND) {
		ReportProblem("%s: has no log", contact.label.String());
		return false;
	}
	if (status != B_OK) {
		ReportProblem("%s: cannot read the log folder %s: %s", contact.label.String(),
					  Shown(contact.folder.String()).c_str(), strerror(status));
		return false;
	}
	fContact = &contact;
	fComplete = true;
	fDay.clear();
	fFormat.BeginContact(fOut, contact);
	status = Walk(contact.folder.String());
	if (status != B_OK) {
		ReportProblem("%s: cannot read the log folder %s: %s", contact.label.String(),
					  Shown(contact.folder.String()).c_str(), strerror(status));
		fComplete = false;
	}
	fFormat.EndContact(fOut, contact);
	fFlush();
	return fComplete;
}

bool
LogExport::Record(BMessage& record)
{
	if (fRecord.SetTo(record) && fQuery.Matches(fRecord))
		fDay.push_back(fRecord);
	return true;
}

void
LogExport::FileEnded(const entry_ref&)
{
	// The logger writes in order, so a file is mostly sorted already; the records
	// themselves are not moved, only their places.
	auto earlier = [this](uint32 a, uint32 b) { return fDay[a].when < fDay[b].when; };
	fOrder.resize(fDay.size());
	for (uint32 i = 0; i < fOrder.size(); i++)
		fOrder[i] = i;
	if (!std::is_sorted(fOrder.begin(), fOrder.end(), earlier))
		std::stable_sort(fOrder.begin(), fOrder.end(), earlier);
	for (uint32 index : fOrder) {
		fFormat.Record(fOut, *fContact, fDay[index]);
		if (fOut.size() >= kFlushSize)
			fFlush();
	}
	fDay.clear();
}

void
LogExport::Unreadable(const entry_ref& entry, status_t why)
{
	if (why == B_NOT_ALLOWED || why == B_IS_A_DIRECTORY)
		ReportProblem("%s: not a plain file, passed over", Shown(entry).c_str());
	else
		ReportProblem("%s: cannot be read: %s", Shown(entry).c_str(), strerror(why));
	fComplete = false;
}

void
LogExport::Damaged(const entry_ref& file, off_t start, off_t end)
{
	ReportProblem("%s: bytes %lld to %lld hold no whole record, passed over", Shown(file).c_str(),
				  (long long)start, (long long)end - 1);
	fComplete = false;
}

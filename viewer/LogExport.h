// parlora-log's work for one contact: its log folder's day files in name order, each
// file's chosen records sorted by time on their own (so nothing holds more than a few days
// of the log) and handed to the output's form. What cannot be read is said on standard error.
#ifndef LOG_EXPORT_H
#define LOG_EXPORT_H

#include <Entry.h>

#include <functional>
#include <string>

#include "LogFormats.h"
#include "LogQuery.h"

class LogExport
{
public:
	// flush is called whenever out has grown enough to be written.
	LogExport(const LogQuery& query, LogFormat& format, std::string& out,
			  std::function<void()> flush);

	// The contact's records into the output; false when something could not be read.
	bool Export(const LogContact& contact);

private:
	const LogQuery& fQuery;
	LogFormat& fFormat;
	std::string& fOut;
	std::function<void()> fFlush;
};

// Says what went wrong in one line on standard error: "parlora-log: WHAT".
void ReportProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// How a path or an entry is named in those lines.
std::string Shown(const char* path);
std::string Shown(const entry_ref& entry);

#endif // LOG_EXPORT_H

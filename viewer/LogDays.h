// The chosen records of a contact's day files, read by reader threads a few files ahead of
// the output and handed out in the files' order, so that reading (most of the work) runs
// beside the writing and on every core, while only a few days are held at once.
#ifndef LOG_DAYS_H
#define LOG_DAYS_H

#include <Entry.h>
#include <OS.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "LogQuery.h"
#include "LogRecord.h"

// One day file's share of the output.
struct LogDay
{
	std::vector<LogRecord> records;	   // the chosen ones, by time (equal times as stored)
	std::vector<std::string> problems; // what could not be read, a line each, in order
};

class LogDays
{
public:
	LogDays(const std::vector<entry_ref>& files, const LogQuery& query);
	~LogDays();

	// The day of files[index], taken in order, each once; the one taken before is let go.
	const LogDay& Take(size_t index);

private:
	static int32 _Run(void* data);
	void _Read();

	const std::vector<entry_ref>& fFiles;
	const LogQuery& fQuery;
	std::vector<LogDay> fDays;
	std::vector<bool> fReady;
	std::vector<thread_id> fThreads;
	std::mutex fMutex;
	std::condition_variable fChanged;
	size_t fNext;  // the next file a reader takes
	size_t fTaken; // the file taken last
	bool fStop;
};

#endif // LOG_DAYS_H

// Which records parlora-log prints: the words they must hold (whatever their case), the
// span of time and the kinds.
#ifndef LOG_QUERY_H
#define LOG_QUERY_H

#include <stdint.h>
#include <time.h>

#include <string>
#include <vector>

#include "LogRecord.h"

class LogQuery
{
public:
	enum Kinds { kAllKinds, kMessages, kStatusChanges };

	// A word the record's text must hold; every one given must be there.
	void AddWord(const std::string& word);
	// "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM", local time, both ends taken in: a day from its
	// first second to its last, a minute likewise. False for a text that is no such time.
	bool SetSince(const char* text);
	bool SetUntil(const char* text);
	// "msg", "status" or "all"; false for anything else.
	bool SetKinds(const char* text);

	bool Matches(const LogRecord& record) const;

private:
	std::vector<std::string> fWords; // folded
	time_t fSince = INT64_MIN;
	time_t fUntil = INT64_MAX;
	Kinds fKinds = kAllKinds;
	mutable std::string fText;
	mutable std::string fFolded;
};

#endif // LOG_QUERY_H

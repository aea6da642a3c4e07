/*
 * Selects log records by time, kind and words. The setters parse the user's text into limits, and
 * Matches then tests a record against all of them. Matches is const but writes to its mutable
 * buffers, so one query must not be used by two threads at once.
 */
#include "LogQuery.h"

#include <stdio.h>
#include <string.h>

#include "IMEvents.h"
#include "support/CaseFolding.h"

// The first and the last second of the day or minute that text names.
static bool
ParseSpan(const char* text, time_t* first, time_t* last)
{
	struct tm when = {};
	int consumed = 0;
	bool withTime = strlen(text) == 16;
	if (withTime) {
		if (sscanf(text, "%4d-%2d-%2dT%2d:%2d%n", &when.tm_year, &when.tm_mon, &when.tm_mday,
				   &when.tm_hour, &when.tm_min, &consumed) != 5)
			return false;
	} else if (strlen(text) != 10 || sscanf(text, "%4d-%2d-%2d%n", &when.tm_year, &when.tm_mon,
											&when.tm_mday, &consumed) != 3)
		return false;
	if (consumed != (int)strlen(text))
		return false;
	// Digits only where the form has them (sscanf also takes signs and spaces).
	for (size_t i = 0; text[i] != '\0'; i++) {
		bool separator = i == 4 || i == 7 || i == 10 || i == 13;
		if (!separator && (text[i] < '0' || text[i] > '9'))
			return false;
	}
	// Kept as typed, because mktime rewrites its argument.
	struct tm asked = when;
	when.tm_year -= 1900;
	when.tm_mon -= 1;
	// Lets mktime work out whether summer time applies on that date.
	when.tm_isdst = -1;
	struct tm next = when;
	*first = mktime(&when);
	// mktime moves an impossible date (February 30th) on: such a date is refused.
	if (*first == (time_t)-1 || when.tm_mday != asked.tm_mday || when.tm_mon != asked.tm_mon - 1 ||
		(withTime && (asked.tm_hour > 23 || asked.tm_min > 59)))
		return false;
	// Adds a calendar day, not 86400 seconds, so a day with a clock change keeps its true length.
	// For 2024-02-29 the 30th is normalised to March 1st, and one second less is the day's last.
	if (withTime)
		next.tm_min += 1;
	else
		next.tm_mday += 1;
	next.tm_isdst = -1;
	*last = mktime(&next) - 1;
	return true;
}

void
LogQuery::AddWord(const std::string& word)
{
	fWords.push_back(BPrivate::FoldCase(word));
}

bool
LogQuery::SetSince(const char* text)
{
	time_t last;
	return ParseSpan(text, &fSince, &last);
}

bool
LogQuery::SetUntil(const char* text)
{
	time_t first;
	return ParseSpan(text, &first, &fUntil);
}

bool
LogQuery::SetKinds(const char* text)
{
	if (strcmp(text, "all") == 0)
		fKinds = kAllKinds;
	else if (strcmp(text, "msg") == 0)
		fKinds = kMessages;
	else if (strcmp(text, "status") == 0)
		fKinds = kStatusChanges;
	else
		return false;
	return true;
}

bool
LogQuery::Matches(const LogRecord& record) const
{
	// Both limits are inclusive. The cheap tests come first, so text is folded only for records
	// that pass them.
	if (record.when < fSince || record.when > fUntil)
		return false;
	bool status = record.kind == kIMStatusChanged;
	if ((fKinds == kMessages && status) || (fKinds == kStatusChanges && !status))
		return false;
	if (fWords.empty())
		return true;
	const std::string& text = record.Text(fText);
	BPrivate::FoldCase(text.data(), text.size(), fFolded);
	// Words were folded when added, so a plain substring search ignores case; a word also matches
	// inside a longer one.
	for (const std::string& word : fWords) {
		if (fFolded.find(word) == std::string::npos)
			return false;
	}
	return true;
}

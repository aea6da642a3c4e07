/*
 * Parse splits the typed text at spaces, turns date words into limits through DayStart and joins
 * the other words again as the folded search text. Narrows compares two parsed queries.
 */
#include "FindQuery.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include <vector>

#include "support/CaseFolding.h"

namespace {

// The start of the day, local time, `days` days after the date; false when it is no date.
bool
DayStart(const char* date, int days, time_t* start)
{
	int year, month, day;
	char end;
	// The %c must find nothing, so a count of 3 means that the date ends after the day.
	if (strlen(date) != 10 || sscanf(date, "%4d-%2d-%2d%c", &year, &month, &day, &end) != 3 ||
		date[4] != '-' || date[7] != '-' || month < 1 || month > 12 || day < 1 || day > 31)
		return false;
	struct tm fields = {};
	fields.tm_year = year - 1900;
	fields.tm_mon = month - 1;
	fields.tm_mday = day;
	fields.tm_isdst = -1;
	struct tm check = fields;
	// mktime carries impossible days over: 30 February 2023 becomes 2 March, and 2 is not 30.
	if (mktime(&check) == time_t(-1) || check.tm_mday != day)
		return false;
	// Adding to the day field instead of adding seconds stays right when the clocks change; 31
	// January plus 1 becomes 1 February.
	fields.tm_mday += days;
	*start = mktime(&fields);
	return *start != time_t(-1);
}

} // namespace

FindQuery
FindQuery::Parse(const char* text)
{
	FindQuery query;
	std::string kept;
	const char* at = text;
	while (true) {
		const char* space = strchr(at, ' ');
		std::string word(at, space != NULL ? space - at : strlen(at));
		bool since = strncasecmp(word.c_str(), "since:", 6) == 0;
		bool until = strncasecmp(word.c_str(), "until:", 6) == 0;
		// A refused date leaves the flag as earlier words set it.
		if (since)
			query.hasSince = DayStart(word.c_str() + 6, 0, &query.since) || query.hasSince;
		else if (until)
			query.hasUntil = DayStart(word.c_str() + 6, 1, &query.untilEnd) || query.hasUntil;
		else {
			// Two spaces in a row yield an empty word, which puts the second space back; leading
			// ones are dropped.
			if (!kept.empty() || !word.empty())
				kept += kept.empty() ? word : " " + word;
		}
		if (space == NULL)
			break;
		at = space + 1;
	}
	while (!kept.empty() && kept.back() == ' ')
		kept.pop_back();
	query.text = BPrivate::FoldCase(kept);
	return query;
}

bool
FindQuery::Narrows(const FindQuery& wider) const
{
	if (wider.hasSince && (!hasSince || since < wider.since))
		return false;
	if (wider.hasUntil && (!hasUntil || untilEnd > wider.untilEnd))
		return false;
	// A text that holds "anna" also holds "ann", so the longer search text is the narrower.
	return text.find(wider.text) != std::string::npos;
}

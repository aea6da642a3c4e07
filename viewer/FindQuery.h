// What the find bar's text asks for: the text that a record's sender or contents must hold,
// without regard to case, and the days its date must lie in (since:YYYY-MM-DD and
// until:YYYY-MM-DD, local time, both days included; the words in any case). The rest of the
// text is the text to find, as typed but for its ends' spaces.
#ifndef FIND_QUERY_H
#define FIND_QUERY_H

#include <time.h>

#include <string>

struct FindQuery
{
	// Words that are not a valid date (a date half typed) limit nothing and are no text.
	static FindQuery Parse(const char* text);

	bool IsEmpty() const { return text.empty() && !hasSince && !hasUntil; }
	bool InDates(time_t when) const
	{
		return (!hasSince || when >= since) && (!hasUntil || when < untilEnd);
	}
	// Every record that matches this one matches `wider` too.
	bool Narrows(const FindQuery& wider) const;

	std::string text; // case-folded
	bool hasSince = false;
	time_t since = 0;
	bool hasUntil = false;
	time_t untilEnd = 0; // the start of the day after
};

#endif // FIND_QUERY_H

// The texts that the find bar searches, one record after another in one block of memory,
// case-folded, so that a search over a million records is one pass of memmem.
#ifndef FIND_INDEX_H
#define FIND_INDEX_H

#include <SupportDefs.h>

#include <time.h>

#include <string>
#include <vector>

struct FindQuery;

class FindIndex
{
public:
	// The record's number, counted from 0 in the order records are added.
	uint32 Add(const char* sender, const char* contents, time_t when);
	uint32 Count() const { return uint32(fTimes.size()); }

	// matches[n] is 1 for each record n that the query finds, else 0.
	void Match(const FindQuery& query, std::vector<uint8>& matches) const;
	// The same, looking only at the records given, in ascending order: for a query that
	// narrows one whose matches they are.
	void MatchAmong(const FindQuery& query, const std::vector<uint32>& records,
					std::vector<uint8>& matches) const;
	bool Matches(uint32 record, const FindQuery& query) const;

private:
	// Each record's folded sender and contents, each ending with a NUL, which no search
	// text holds, so that a hit never spans two texts.
	std::string fText;
	std::vector<size_t> fStarts;
	std::vector<time_t> fTimes;
};

#endif // FIND_INDEX_H

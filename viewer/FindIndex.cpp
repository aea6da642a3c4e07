/*
 * Add appends each record's folded texts to one string and notes where they start, so a record's
 * number indexes both fStarts and fTimes. Match scans the whole string once and maps hits back to
 * records, while MatchAmong tests chosen records one by one through Matches.
 */
#include "FindIndex.h"

#include <string.h>

#include "FindQuery.h"
#include "support/CaseFolding.h"

uint32
FindIndex::Add(const char* sender, const char* contents, time_t when)
{
	// Taken before the texts are appended, so it is the offset of the sender's first byte.
	fStarts.push_back(fText.size());
	BPrivate::AppendFoldedCase(sender, strlen(sender), fText);
	fText.push_back('\0');
	BPrivate::AppendFoldedCase(contents, strlen(contents), fText);
	fText.push_back('\0');
	fTimes.push_back(when);
	return uint32(fTimes.size() - 1);
}

void
FindIndex::Match(const FindQuery& query, std::vector<uint8>& matches) const
{
	uint32 count = Count();
	matches.assign(count, 0);
	// Without a text to find, the dates alone decide.
	if (query.text.empty()) {
		for (uint32 i = 0; i < count; i++)
			matches[i] = query.InDates(fTimes[i]);
		return;
	}
	const char* text = fText.data();
	const char* end = text + fText.size();
	const std::string& wanted = query.text;
	uint32 record = 0;
	for (const char* at = text; at < end;) {
		const char* hit = (const char*)memmem(at, end - at, wanted.data(), wanted.size());
		if (hit == NULL)
			break;
		size_t offset = hit - text;
		// Hits come in order, so the record is found by walking on.
		while (record + 1 < count && fStarts[record + 1] <= offset)
			record++;
		matches[record] = query.InDates(fTimes[record]);
		// One hit settles a record, so the search resumes at the next. With "ann" and "hi" in
		// record 0, record 1 starts at 7, and a hit at 4 moves on to 7.
		at = record + 1 < count ? text + fStarts[record + 1] : end;
	}
}

void
FindIndex::MatchAmong(const FindQuery& query, const std::vector<uint32>& records,
					  std::vector<uint8>& matches) const
{
	matches.assign(Count(), 0);
	for (uint32 record : records)
		matches[record] = Matches(record, query);
}

bool
FindIndex::Matches(uint32 record, const FindQuery& query) const
{
	if (record >= Count() || !query.InDates(fTimes[record]))
		return false;
	if (query.text.empty())
		return true;
	size_t start = fStarts[record];
	size_t end = record + 1 < Count() ? fStarts[record + 1] : fText.size();
	return memmem(fText.data() + start, end - start, query.text.data(), query.text.size()) != NULL;
}

/*
 * Reader threads claim files in order, fill each file's own LogDay and mark it ready; Take waits
 * for the day it is asked for and frees the one before. fMutex guards the counters and flags, and
 * one condition variable wakes both sides. With no threads, Take reads the file itself.
 */
#include "LogDays.h"

#include <string.h>
#include <unistd.h>

#include <algorithm>

#include "LogExport.h"
#include "LogFolderWalk.h"

namespace {

// Readers, and how many files they may read ahead of the output.
const long kMostReaders = 4;
const size_t kFilesAhead = 16;

// One reader's walk through the files it takes, with a query of its own (its scratch room).
class DayReader : public LogFolderWalk
{
public:
	explicit DayReader(const LogQuery& query) : fQuery(query), fDay(NULL) {}

	void Read(const entry_ref& file, LogDay& day)
	{
		fDay = &day;
		ReadFile(file);
		// The logger writes in order, so a file is mostly sorted already.
		auto earlier = [](const LogRecord& a, const LogRecord& b) { return a.when < b.when; };
		// The sort is stable, so records of equal time keep their stored order.
		if (!std::is_sorted(day.records.begin(), day.records.end(), earlier))
			std::stable_sort(day.records.begin(), day.records.end(), earlier);
	}

protected:
	bool Record(BMessage& record) override
	{
		if (fRecord.SetTo(record) && fQuery.Matches(fRecord))
			fDay->records.push_back(std::move(fRecord));
		return true;
	}

	void Unreadable(const entry_ref& entry, status_t why) override
	{
		if (why == B_NOT_ALLOWED || why == B_IS_A_DIRECTORY)
			fDay->problems.push_back(Shown(entry) + ": not a plain file, passed over");
		else
			fDay->problems.push_back(Shown(entry) + ": cannot be read: " + strerror(why));
	}

	void Damaged(const entry_ref& file, off_t start, off_t end) override
	{
		// The end is exclusive, so the last byte passed over is end - 1.
		fDay->problems.push_back(Shown(file) + ": bytes " + std::to_string(start) + " to " +
								 std::to_string(end - 1) + " hold no whole record, passed over");
	}

private:
	LogQuery fQuery;
	LogRecord fRecord;
	LogDay* fDay;
};

} // namespace

LogDays::LogDays(const std::vector<entry_ref>& files, const LogQuery& query)
	: fFiles(files), fQuery(query), fDays(files.size()), fReady(files.size(), false), fNext(0),
	  fTaken(0), fStop(false)
{
	long readers = std::min(std::max(sysconf(_SC_NPROCESSORS_ONLN), 1L), kMostReaders);
	// A single file gains nothing from reading ahead, so it starts no thread. If a spawn fails,
	// the readers already started do the work.
	for (long i = 0; i < readers && files.size() > 1; i++) {
		thread_id thread = spawn_thread(_Run, "parlora-log reader", B_NORMAL_PRIORITY, this);
		if (thread < 0)
			break;
		fThreads.push_back(thread);
		resume_thread(thread);
	}
}

LogDays::~LogDays()
{
	{
		// Set under the lock, so that a reader cannot miss it between testing its condition and
		// going to sleep.
		std::lock_guard<std::mutex> lock(fMutex);
		fStop = true;
	}
	fChanged.notify_all();
	for (thread_id thread : fThreads) {
		status_t result;
		// The readers use this object's members, so they must have ended before those are
		// destroyed.
		wait_for_thread(thread, &result);
	}
}

const LogDay&
LogDays::Take(size_t index)
{
	if (fThreads.empty()) {
		// No reader could be started: the file is read here.
		if (index > 0)
			fDays[index - 1] = LogDay();
		DayReader(fQuery).Read(fFiles[index], fDays[index]);
		return fDays[index];
	}
	std::unique_lock<std::mutex> lock(fMutex);
	if (index > 0)
		fDays[index - 1] = LogDay();
	// Moving fTaken on lets waiting readers go further ahead, hence the notification before the
	// wait.
	fTaken = index;
	fChanged.notify_all();
	fChanged.wait(lock, [&] { return fReady[index]; });
	// The reference stays good without the lock: the day's reader is done with it, and it is
	// cleared only by the next Take or the destructor.
	return fDays[index];
}

int32
LogDays::_Run(void* data)
{
	((LogDays*)data)->_Read();
	return 0;
}

void
LogDays::_Read()
{
	DayReader reader(fQuery);
	std::unique_lock<std::mutex> lock(fMutex);
	while (true) {
		// With fTaken at 0, files 0 to 15 may be claimed; Take(1) opens file 16.
		fChanged.wait(
			lock, [&] { return fStop || fNext >= fFiles.size() || fNext < fTaken + kFilesAhead; });
		if (fStop || fNext >= fFiles.size())
			return;
		// Claimed under the lock, so no two readers get the same file. The reading itself needs no
		// lock, because fDays never changes size and each slot has one writer.
		size_t index = fNext++;
		lock.unlock();
		reader.Read(fFiles[index], fDays[index]);
		lock.lock();
		// A vector<bool> packs its flags into shared words, so even separate elements must be set
		// under the lock.
		fReady[index] = true;
		fChanged.notify_all();
	}
}

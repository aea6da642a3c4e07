// Kernel-kit threads on POSIX threads. A spawned thread waits on its record until it is
// resumed; its id is the Linux thread id, so find_thread(NULL) answers for every thread.
#include <OS.h>

#include <errno.h>
#include <malloc.h>
#include <pthread.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "app/LayerThread.h"

namespace {

// The platform gives a team one heap that all its threads share. glibc gives threads arenas
// of their own, which grow a page at a time with a system call for each page; one heap for
// the process, grown with the main arena's padding, spares a thread that allocates much
// (a log window making a million rows) about a second. Set before any thread is made.
[[maybe_unused]] const int kOneHeap = mallopt(M_ARENA_MAX, 1);

enum class ThreadState { kSuspended, kRunning, kEnded };

struct ThreadRecord
{
	thread_func function = nullptr;
	void* data = nullptr;
	std::string name;
	thread_id id = -1;
	ThreadState state = ThreadState::kSuspended;
	status_t exitValue = B_OK;
	bool waited = false;
};

struct ThreadTable
{
	std::mutex lock;
	std::condition_variable changed;
	std::map<thread_id, std::shared_ptr<ThreadRecord>> threads;
};

ThreadTable&
Table()
{
	// Never destroyed: threads may still end while the process exits.
	static ThreadTable* table = new ThreadTable;
	return *table;
}

thread_local ThreadRecord* sCurrentRecord = nullptr;
// find_thread(NULL) is on every lock and post: ask the kernel once per thread.
thread_local thread_id sCurrentId = 0;

// Every send asks whether its target is in this process: ask the kernel once.
team_id sCurrentTeam = 0;

void
ForgetCachedId()
{
	sCurrentId = 0;
	sCurrentTeam = 0;
}

[[maybe_unused]] const int sAtFork = pthread_atfork(NULL, NULL, ForgetCachedId);

// Marks the record ended however the thread leaves (return or exit_thread()).
struct EndGuard
{
	std::shared_ptr<ThreadRecord> record;
	~EndGuard()
	{
		ThreadTable& table = Table();
		std::lock_guard<std::mutex> locker(table.lock);
		record->state = ThreadState::kEnded;
		table.changed.notify_all();
	}
};

void
ThreadStart(const std::shared_ptr<ThreadRecord>& record)
{
	ThreadTable& table = Table();
	{
		std::unique_lock<std::mutex> locker(table.lock);
		record->id = (thread_id)syscall(SYS_gettid);
		table.threads[record->id] = record;
		table.changed.notify_all();
		table.changed.wait(locker, [&] { return record->state != ThreadState::kSuspended; });
	}
	pthread_setname_np(pthread_self(), record->name.substr(0, 15).c_str());
	sCurrentRecord = record.get();
	EndGuard guard{record};
	record->exitValue = record->function(record->data);
}

} // namespace

thread_id
spawn_thread(thread_func function, const char* name, int32 priority, void* data)
{
	if (function == NULL)
		return B_BAD_VALUE;
	std::shared_ptr<ThreadRecord> record;
	try {
		record = std::make_shared<ThreadRecord>();
		record->name = name != NULL ? std::string(name).substr(0, B_OS_NAME_LENGTH - 1) : "";
	} catch (const std::bad_alloc&) {
		return B_NO_MEMORY;
	}
	record->function = function;
	record->data = data;
	status_t status =
		BPrivate::StartLayerThread(record->name.c_str(), [record] { ThreadStart(record); });
	if (status != B_OK)
		return status;
	ThreadTable& table = Table();
	std::unique_lock<std::mutex> locker(table.lock);
	table.changed.wait(locker, [&] { return record->id > 0; });
	return record->id;
}

status_t
resume_thread(thread_id thread)
{
	ThreadTable& table = Table();
	std::lock_guard<std::mutex> locker(table.lock);
	auto found = table.threads.find(thread);
	if (found == table.threads.end())
		return B_BAD_THREAD_ID;
	if (found->second->state != ThreadState::kSuspended)
		return B_BAD_THREAD_STATE;
	found->second->state = ThreadState::kRunning;
	table.changed.notify_all();
	return B_OK;
}

status_t
wait_for_thread(thread_id thread, status_t* exitValue)
{
	ThreadTable& table = Table();
	std::unique_lock<std::mutex> locker(table.lock);
	auto found = table.threads.find(thread);
	if (found == table.threads.end())
		return B_BAD_THREAD_ID;
	std::shared_ptr<ThreadRecord> record = found->second;
	if (record.get() == sCurrentRecord)
		return B_BAD_THREAD_ID;
	if (record->state == ThreadState::kSuspended) {
		record->state = ThreadState::kRunning;
		table.changed.notify_all();
	}
	table.changed.wait(locker, [&] { return record->state == ThreadState::kEnded; });
	if (exitValue != NULL)
		*exitValue = record->exitValue;
	table.threads.erase(thread);
	return B_OK;
}

void
exit_thread(status_t status)
{
	if (sCurrentRecord != nullptr)
		sCurrentRecord->exitValue = status;
	// Unwinds the stack, so the record's guard marks the thread ended.
	pthread_exit(nullptr);
}

thread_id
find_thread(const char* name)
{
	if (name == NULL) {
		if (sCurrentId == 0)
			sCurrentId = (thread_id)syscall(SYS_gettid);
		return sCurrentId;
	}
	ThreadTable& table = Table();
	std::lock_guard<std::mutex> locker(table.lock);
	for (const auto& [id, record] : table.threads) {
		if (record->state != ThreadState::kEnded && record->name == name)
			return id;
	}
	return B_NAME_NOT_FOUND;
}

status_t
rename_thread(thread_id thread, const char* newName)
{
	if (newName == NULL)
		return B_BAD_VALUE;
	ThreadTable& table = Table();
	std::lock_guard<std::mutex> locker(table.lock);
	auto found = table.threads.find(thread);
	if (found == table.threads.end())
		return B_BAD_THREAD_ID;
	found->second->name = std::string(newName).substr(0, B_OS_NAME_LENGTH - 1);
	return B_OK;
}

team_id
current_team()
{
	if (sCurrentTeam == 0)
		sCurrentTeam = (team_id)getpid();
	return sCurrentTeam;
}

static bigtime_t
Microseconds(clockid_t clock)
{
	timespec now;
	clock_gettime(clock, &now);
	return (bigtime_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

bigtime_t
system_time()
{
	return Microseconds(CLOCK_MONOTONIC);
}

bigtime_t
real_time_clock_usecs()
{
	return Microseconds(CLOCK_REALTIME);
}

status_t
snooze_until(bigtime_t time, int timeBase)
{
	if (timeBase != B_SYSTEM_TIMEBASE)
		return B_BAD_VALUE;
	timespec until;
	until.tv_sec = time / 1000000;
	until.tv_nsec = (time % 1000000) * 1000;
	while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) == EINTR) {
	}
	return B_OK;
}

status_t
snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	return snooze_until(system_time() + microseconds, B_SYSTEM_TIMEBASE);
}

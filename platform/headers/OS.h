// Threads and time, as the kernel kit offers them.
#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

#define B_OS_NAME_LENGTH 32

enum {
	B_LOW_PRIORITY = 5,
	B_NORMAL_PRIORITY = 10,
	B_DISPLAY_PRIORITY = 15,
	B_URGENT_DISPLAY_PRIORITY = 20,
	B_REAL_TIME_DISPLAY_PRIORITY = 100,
	B_URGENT_PRIORITY = 110,
	B_REAL_TIME_PRIORITY = 120
};

typedef int32 (*thread_func)(void* data);

// A new thread starts suspended; resume_thread starts it. Ids are > 0.
thread_id spawn_thread(thread_func function, const char* name, int32 priority, void* data);
status_t resume_thread(thread_id thread);
// Joins the thread (resuming it first when it is still suspended).
status_t wait_for_thread(thread_id thread, status_t* exitValue);
// Ends the calling thread; its waiter receives `status`.
void exit_thread(status_t status);
// The calling thread's id for NULL, else the id of a thread spawned with that name.
thread_id find_thread(const char* name);
status_t rename_thread(thread_id thread, const char* newName);

team_id current_team();

// Microseconds on a clock that never goes back.
bigtime_t system_time();
// Microseconds since 1970.
bigtime_t real_time_clock_usecs();
status_t snooze(bigtime_t microseconds);
status_t snooze_until(bigtime_t time, int timeBase);

#define B_SYSTEM_TIMEBASE 0

#endif // _OS_H

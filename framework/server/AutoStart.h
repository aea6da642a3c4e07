// The clients whose "auto_start" setting is on: the server launches them at its start.
#ifndef AUTO_START_H
#define AUTO_START_H

#include <OS.h>

class SettingsStore;

class AutoStarter
{
public:
	// Waits for the launches still going on.
	~AutoStarter();

	// Launches each such client, in a thread of its own: clients that start talk to the
	// server at once, so the server's loop must go on meanwhile.
	void Start(const SettingsStore& store);

private:
	thread_id fThread = -1;
};

#endif // AUTO_START_H

// A messenger names a target: a process (team), a looper in it (port) and a handler token.
// It is a plain value: copy it, compare it, send through it from any thread.
#ifndef _MESSENGER_H
#define _MESSENGER_H

#include <OS.h>
#include <SupportDefs.h>

class BHandler;
class BLooper;
class BMessage;

// The handler token that stands for "the looper's preferred handler".
#define B_PREFERRED_TOKEN (-2)
#define B_NULL_TOKEN (-1)

class BMessenger
{
public:
	BMessenger();
	BMessenger(const char* signature, team_id team = -1, status_t* result = NULL);
	BMessenger(const BHandler* handler, const BLooper* looper = NULL, status_t* result = NULL);
	BMessenger(const BMessenger& other);
	~BMessenger();

	BMessenger& operator=(const BMessenger& other);
	bool operator==(const BMessenger& other) const;
	bool operator!=(const BMessenger& other) const { return !(*this == other); }

	bool IsTargetLocal() const;
	BHandler* Target(BLooper** looper) const;
	bool LockTarget() const;
	status_t LockTargetWithTimeout(bigtime_t timeout) const;

	status_t SendMessage(uint32 command, BHandler* replyTo = NULL) const;
	status_t SendMessage(BMessage* message, BHandler* replyTo = NULL,
						 bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(BMessage* message, BMessenger replyTo,
						 bigtime_t timeout = B_INFINITE_TIMEOUT) const;
	status_t SendMessage(uint32 command, BMessage* reply) const;
	status_t SendMessage(BMessage* message, BMessage* reply,
						 bigtime_t deliveryTimeout = B_INFINITE_TIMEOUT,
						 bigtime_t replyTimeout = B_INFINITE_TIMEOUT) const;

	bool IsValid() const;
	team_id Team() const { return fTeam; }

	// The layer's own: the three numbers that name the target. A flattened messenger
	// ('MSNG', 24 bytes) is port, token, team, then 12 reserved bytes.
	port_id Port() const { return fPort; }
	int32 Token() const { return fHandlerToken; }
	void SetTo(team_id team, port_id port, int32 token);

private:
	status_t _Send(const BMessage* message, const BMessenger& replyTo, bigtime_t timeout,
				   bool waiting) const;

	team_id fTeam;
	port_id fPort;
	int32 fHandlerToken;
};

#endif // _MESSENGER_H

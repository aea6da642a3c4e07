#include "ServerLink.h"

#include <Entry.h>
#include <Message.h>
#include <OS.h>
#include <Roster.h>
#include <String.h>

#include <limits.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "ServerProtocol.h"

namespace IM {

// How long a client waits for a server it started to come up, and for any answer.
static const bigtime_t kLaunchWait = 10000000;
static const bigtime_t kPollInterval = 10000;
static const bigtime_t kDeliveryTimeout = 10000000;
static const bigtime_t kReplyTimeout = 60000000;

static const char* kServerProgram = "parlora-server";

// A boot folder whose MIME database has not yet seen the server (it registers itself when it
// runs): the server installed beside this program.
static status_t
LaunchInstalledServer()
{
	char self[PATH_MAX];
	ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
	if (length <= 0)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	std::string path(self, (size_t)length);
	path = path.substr(0, path.rfind('/') + 1) + kServerProgram;
	entry_ref ref;
	if (access(path.c_str(), X_OK) != 0 || get_ref_for_path(path.c_str(), &ref) != B_OK)
		return B_LAUNCH_FAILED_APP_NOT_FOUND;
	return be_roster->Launch(&ref);
}

status_t
GetServer(BMessenger* server, bool launch)
{
	*server = BMessenger(kServerSignature);
	if (server->IsValid())
		return B_OK;
	if (!launch)
		return B_NAME_NOT_FOUND;

	// The server is launched exclusively, so clients racing here start one server between
	// them; each of them just waits until it answers.
	status_t status = be_roster->Launch(kServerSignature);
	if (status == B_LAUNCH_FAILED_APP_NOT_FOUND)
		status = LaunchInstalledServer();
	if (status != B_OK && status != B_ALREADY_RUNNING)
		return status;
	bigtime_t deadline = system_time() + kLaunchWait;
	while (true) {
		*server = BMessenger(kServerSignature);
		if (server->IsValid())
			return B_OK;
		if (system_time() >= deadline)
			return B_TIMED_OUT;
		snooze(kPollInterval);
	}
}

static status_t
SendOnce(BMessage* request, BMessage* reply, bool launch, BString* error)
{
	BMessenger server;
	status_t status = GetServer(&server, launch);
	if (status == B_NAME_NOT_FOUND) {
		error->SetTo("the IM server is not running (start parlora-server first)");
		return status;
	}
	if (status != B_OK) {
		error->SetToFormat("cannot start the IM server: %s", strerror(status));
		return status;
	}
	// Posted events are answered once no listener's backlog is full, which takes as long
	// as the slowest listener does: a poster held back waits for as long as the server
	// runs, since its events are already taken and giving up would call them lost.
	bigtime_t replyTimeout = request->what == kPostEvents ? B_INFINITE_TIMEOUT : kReplyTimeout;
	status = server.SendMessage(request, reply, kDeliveryTimeout, replyTimeout);
	// What the transport says of a message larger than any between processes may be.
	if (status == B_BAD_VALUE) {
		error->SetToFormat("%zd bytes are too many to send to the IM server at once: %s",
						   (ssize_t)request->FlattenedSize(), strerror(status));
	} else if (status != B_OK)
		error->SetToFormat("cannot reach the IM server: %s", strerror(status));
	return status;
}

status_t
SendRequest(BMessage* request, BMessage* reply, bool launch, BString* error)
{
	BMessage answer;
	BString reason;
	status_t status = SendOnce(request, &answer, launch, &reason);
	// A server that was just quitting: start a new one once.
	if (status == B_BAD_PORT_ID && launch)
		status = SendOnce(request, &answer, launch, &reason);
	if (status == B_OK && answer.what != kReply) {
		status = B_BAD_REPLY;
		reason = "the IM server gave an answer that it should not give";
	}
	if (status == B_OK) {
		int32 result;
		status = answer.FindInt32(kResultField, &result) == B_OK ? result : B_BAD_REPLY;
		if (status != B_OK && answer.FindString(kErrorField, &reason) != B_OK)
			reason = strerror(status);
	}
	if (reply != NULL)
		*reply = answer;
	if (error != NULL)
		*error = reason;
	return status;
}

} // namespace IM

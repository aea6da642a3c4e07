// This process's socket in the runtime folder, <runtime folder>/<pid>.sock: a thread per
// accepted connection delivers its frames to the local queues, in order.
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "app/LayerThread.h"
#include "app/LeftOvers.h"
#include "app/LooperState.h"
#include "app/Tokens.h"
#include "app/Transport.h"
#include "app/transport/FrameCodec.h"
#include "app/transport/FrameDelivery.h"
#include "app/transport/TransportState.h"
#include "storage/BootVolume.h"

namespace BPrivate {

namespace {

// An accept loop out of descriptors waits this long before it tries again.
const bigtime_t kAcceptBackOff = 100000;

// Delivers the frames of a connection to the local queues until it ends. Everything it
// holds is given back before the connection is closed, so a peer that sees it closed sees
// a receiver done with it.
void
ReadConnection(int fd)
{
	FrameDelivery delivery;
	ReadFrames(
		fd, TransportState::Get().frameRoom, "incoming connection",
		[&](const FrameHeader& header, const char* data, AnswerOutbox& answers) {
			if (header.kind == kFrameMessage) {
				delivery.Add(header, data, answers);
				return;
			}
			if (header.kind != kFrameQueryPort && header.kind != kFrameSync)
				return;
			// Answered in order: every message before this frame is queued first.
			delivery.Deliver(answers);
			if (header.kind == kFrameQueryPort) {
				std::shared_ptr<LooperState> state = StateForPort(header.port);
				bool alive = state != nullptr && !state->Queue().IsClosed();
				answers.Add(kFramePortAnswer, header.port, header.token, alive ? 1 : 0);
			} else
				answers.Add(kFrameSyncAnswer, -1, header.token, 0);
		},
		[&](AnswerOutbox& answers) { delivery.Deliver(answers); });
}

// One connection accepted by the listener, from a process of the same user.
void
ServeConnection(int fd)
{
	ucred credentials;
	socklen_t length = sizeof(credentials);
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
		credentials.uid != getuid()) {
		fprintf(stderr, "be: refused a connection from another user\n");
		close(fd);
		return;
	}
	ReadConnection(fd);
	close(fd);
}

void
RemoveSocket()
{
	SocketListenerState& listener = TransportState::Get().listener;
	if (listener.listening && listener.owner == getpid())
		unlink(listener.path.c_str());
}

void
AcceptLoop(int fd)
{
	bool saidOutOfDescriptors = false;
	while (true) {
		int connection = accept4(fd, NULL, NULL, SOCK_CLOEXEC);
		if (connection < 0) {
			if (errno == EINTR || errno == ECONNABORTED)
				continue;
			// Out of descriptors (or memory): the connection waits in the backlog until
			// some are free again; trying at once would only spin.
			if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
				if (!saidOutOfDescriptors) {
					fprintf(stderr, "be: cannot accept a connection now, trying again: %s\n",
							strerror(be_status_from_errno(errno)));
				}
				saidOutOfDescriptors = true;
				snooze(kAcceptBackOff);
				continue;
			}
			return;
		}
		saidOutOfDescriptors = false;
		status_t status =
			StartLayerThread("connection", [connection] { ServeConnection(connection); });
		if (status != B_OK) {
			fprintf(stderr, "be: refused a connection: %s\n", strerror(status));
			close(connection);
		}
	}
}

} // namespace

std::string
SocketPath(team_id team)
{
	return RuntimeFolder() + "/" + std::to_string(team) + ".sock";
}

int
OpenUnixSocket(const std::string& path, sockaddr_un& address)
{
	address = {};
	address.sun_family = AF_UNIX;
	if (path.size() >= sizeof(address.sun_path)) {
		errno = ENAMETOOLONG;
		return -1;
	}
	strcpy(address.sun_path, path.c_str());
	return socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

status_t
StartListening()
{
	SocketListenerState& listener = TransportState::Get().listener;
	if (listener.listening && listener.owner == current_team())
		return B_OK;
	std::lock_guard<std::mutex> locker(listener.lock);
	if (listener.listening && listener.owner == getpid())
		return B_OK;
	std::string path = SocketPath(getpid());
	sockaddr_un address;
	int fd = OpenUnixSocket(path, address);
	if (fd < 0)
		return be_status_from_errno(errno);
	// A socket left by a dead process with our pid, and what other dead processes left.
	unlink(path.c_str());
	if (listener.owner < 0)
		RemoveLeftOvers(RuntimeFolder());
	if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
		listen(fd, 128) != 0) {
		status_t status = be_status_from_errno(errno);
		close(fd);
		return status;
	}
	chmod(path.c_str(), 0600);
	status_t status = StartLayerThread("accept loop", [fd] { AcceptLoop(fd); });
	if (status != B_OK) {
		unlink(path.c_str());
		close(fd);
		return status;
	}
	bool first = listener.owner < 0;
	listener.fd = fd;
	listener.path = path;
	listener.owner = getpid();
	listener.listening = true;
	if (first)
		atexit(RemoveSocket);
	return B_OK;
}

void
StopListening()
{
	SocketListenerState& listener = TransportState::Get().listener;
	std::lock_guard<std::mutex> locker(listener.lock);
	if (!listener.listening || listener.owner != getpid())
		return;
	unlink(listener.path.c_str());
	shutdown(listener.fd, SHUT_RDWR);
	listener.listening = false;
}

} // namespace BPrivate

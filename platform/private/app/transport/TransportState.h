// What the transport of one process holds: its outgoing connections, its socket listener and
// the room for large frames. One object per process, made at its first use and never
// destroyed: connection threads and the end of the process use it up to the last moment.
#ifndef _TRANSPORT_STATE_H
#define _TRANSPORT_STATE_H

#include <OS.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace BPrivate {

struct Peer;

// The bytes that the connections of this process hold for frames larger than their
// streaming buffer. A frame waits for its room here, so that many large frames arriving at
// once cannot take all memory; one frame always fits.
class FrameRoom
{
public:
	void Take(size_t bytes);
	void Give(size_t bytes);

private:
	std::mutex fLock;
	std::condition_variable fFreed;
	size_t fHeld = 0;
};

// This process's listening socket.
struct SocketListenerState
{
	std::mutex lock;
	std::atomic<bool> listening{false};
	int fd = -1;
	pid_t owner = -1;
	std::string path;
};

struct TransportState
{
	static TransportState& Get();

	// The outgoing connection of each peer, by team.
	std::mutex peersLock;
	std::map<team_id, std::shared_ptr<Peer>> peers;
	// The process whose end hands on what its peers still hold (a forked child is not it).
	pid_t flushOwner = -1;

	SocketListenerState listener;
	FrameRoom frameRoom;
};

} // namespace BPrivate

#endif // _TRANSPORT_STATE_H

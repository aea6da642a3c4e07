// The outgoing connection to another process: a writer thread sends what senders gathered,
// a reader thread takes the peer's answers.
#ifndef _PEER_CONNECTION_H
#define _PEER_CONNECTION_H

#include <OS.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace BPrivate {

struct Peer
{
	team_id team = -1;
	int fd = -1;
	std::mutex lock;
	std::condition_variable room;
	std::condition_variable work;
	std::condition_variable answers;
	std::string pending;
	// What the writer took from `pending`, sent up to `sent`. Kept here, under the lock, so
	// that the end of the process can hand on what is left (HandOver.h).
	std::string sending;
	size_t sent = 0;
	bool writing = false;
	bool handedOver = false;
	std::condition_variable writerOut;
	bool writerSleeping = false;
	bool broken = false;
	std::set<int32> deadPorts;
	std::map<int32, int32> queryAnswers; // query id -> 1 alive, 0 gone
	std::set<int32> watchedSlots;
	int32 nextQuery = 1;

	// The writer and the reader both hold the peer: the last one out closes the socket.
	~Peer();
};

// Sends a control frame that the peer answers under the same token, and waits for the
// answer. False when none came in time or the connection broke.
bool Ask(Peer& peer, uint32 kind, int32 port, bigtime_t timeout, int32* answer);

} // namespace BPrivate

#endif // _PEER_CONNECTION_H

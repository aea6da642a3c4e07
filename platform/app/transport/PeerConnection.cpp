// Outgoing connections, one per peer, each with a writer thread: senders append frames to
// a buffer and the writer sends whatever has gathered in one call, so a busy sender costs
// no syscall and no wakeup per message. A bounded buffer makes a sender wait, up to its
// timeout, while the receiver's queue (and so its socket) is full.
#include "app/transport/PeerConnection.h"

#include <Message.h>
#include <Messenger.h>

#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "app/LayerThread.h"
#include "app/MessagePrivate.h"
#include "app/Tokens.h"
#include "app/transport/FrameCodec.h"
#include "app/transport/HandOver.h"
#include "app/transport/TransportState.h"

namespace BPrivate {

namespace {

const size_t kMaxPendingBytes = 256 * 1024;
const bigtime_t kQueryTimeout = 2000000;

void
PeerBroke(const std::shared_ptr<Peer>& peer)
{
	std::set<int32> slots;
	{
		std::lock_guard<std::mutex> locker(peer->lock);
		if (peer->broken)
			return;
		peer->broken = true;
		slots.swap(peer->watchedSlots);
		peer->room.notify_all();
		peer->work.notify_all();
		peer->answers.notify_all();
	}
	{
		TransportState& state = TransportState::Get();
		std::lock_guard<std::mutex> locker(state.peersLock);
		auto found = state.peers.find(peer->team);
		if (found != state.peers.end() && found->second == peer)
			state.peers.erase(found);
	}
	// Whoever waits for a reply from the peer learns that none will come; a reply that came
	// just before the end (over the peer's own connection) is still taken.
	for (int32 port : slots) {
		std::shared_ptr<LooperState> state = StateForPort(port);
		if (state != nullptr)
			state->Queue().Seal();
	}
	shutdown(peer->fd, SHUT_RDWR);
}

// Sends what the writer took, a piece at a time, so that it can stop between pieces once
// the end of the process has taken the rest. False when the connection broke.
bool
SendTaken(Peer& peer)
{
	while (true) {
		const char* data;
		size_t size;
		{
			std::lock_guard<std::mutex> locker(peer.lock);
			if (peer.handedOver)
				return true;
			if (peer.sent == peer.sending.size())
				return true;
			data = peer.sending.data() + peer.sent;
			size = peer.sending.size() - peer.sent;
			peer.writing = true;
		}
		ssize_t written = send(peer.fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
		int error = errno;
		{
			std::lock_guard<std::mutex> locker(peer.lock);
			peer.writing = false;
			if (written > 0)
				peer.sent += written;
			peer.writerOut.notify_all();
		}
		if (written >= 0 || error == EINTR)
			continue;
		if (error != EAGAIN && error != EWOULDBLOCK)
			return false;
		pollfd ready = {peer.fd, POLLOUT, 0};
		poll(&ready, 1, 100);
	}
}

void
PeerWriter(std::shared_ptr<Peer> peer)
{
	while (true) {
		{
			std::unique_lock<std::mutex> locker(peer->lock);
			while (peer->pending.empty() && !peer->broken && !peer->handedOver) {
				peer->writerSleeping = true;
				peer->work.wait(locker);
				peer->writerSleeping = false;
			}
			if (peer->broken || peer->handedOver)
				break;
			peer->sending.clear();
			if (peer->sending.capacity() > 4 * kMaxPendingBytes)
				peer->sending.shrink_to_fit();
			peer->sending.swap(peer->pending);
			peer->sent = 0;
			peer->room.notify_all();
		}
		if (!SendTaken(*peer)) {
			PeerBroke(peer);
			break;
		}
	}
}

void
PeerReader(std::shared_ptr<Peer> peer)
{
	ReadFrames(peer->fd, TransportState::Get().frameRoom, "answer from a peer",
			   [&](const FrameHeader& header, const char*, AnswerOutbox&) {
				   std::lock_guard<std::mutex> locker(peer->lock);
				   if (header.kind == kFrameDeadPort)
					   peer->deadPorts.insert(header.port);
				   else if (header.kind == kFramePortAnswer) {
					   peer->queryAnswers[header.token] = header.flags != 0 ? 1 : 0;
					   if (header.flags == 0)
						   peer->deadPorts.insert(header.port);
					   peer->answers.notify_all();
				   } else if (header.kind == kFrameSyncAnswer) {
					   peer->queryAnswers[header.token] = 1;
					   peer->answers.notify_all();
				   }
			   });
	PeerBroke(peer);
}

// The connection to `team`, made when there is none: B_BAD_PORT_ID when the team does not
// listen, B_NO_MORE_THREADS when the connection's threads cannot be started.
status_t
GetPeer(team_id team, std::shared_ptr<Peer>* peer)
{
	TransportState& state = TransportState::Get();
	std::lock_guard<std::mutex> locker(state.peersLock);
	auto found = state.peers.find(team);
	if (found != state.peers.end()) {
		*peer = found->second;
		return B_OK;
	}

	sockaddr_un address;
	int fd = OpenUnixSocket(SocketPath(team), address);
	if (fd < 0)
		return B_BAD_PORT_ID;
	if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		close(fd);
		return B_BAD_PORT_ID;
	}
	auto made = std::make_shared<Peer>();
	made->team = team;
	made->fd = fd;
	status_t status = StartLayerThread("peer writer", [made] { PeerWriter(made); });
	if (status != B_OK)
		return status;
	status = StartLayerThread("peer reader", [made] { PeerReader(made); });
	if (status != B_OK) {
		// The writer ends at once; the last of the two out closes the socket.
		std::lock_guard<std::mutex> peerLocker(made->lock);
		made->broken = true;
		made->work.notify_all();
		return status;
	}
	if (state.flushOwner < 0) {
		state.flushOwner = getpid();
		atexit(FlushAtExit);
	}
	state.peers[team] = made;
	*peer = made;
	return B_OK;
}

bool
WaitFor(std::condition_variable& condition, std::unique_lock<std::mutex>& locker, bigtime_t timeout,
		const std::function<bool()>& ready)
{
	if (timeout == B_INFINITE_TIMEOUT) {
		condition.wait(locker, ready);
		return true;
	}
	return condition.wait_for(locker, std::chrono::microseconds(timeout), ready);
}

} // namespace

Peer::~Peer()
{
	if (fd >= 0)
		close(fd);
}

bool
Ask(Peer& peer, uint32 kind, int32 port, bigtime_t timeout, int32* answer)
{
	std::unique_lock<std::mutex> locker(peer.lock);
	if (peer.broken)
		return false;
	int32 query = peer.nextQuery++;
	FrameHeader header = MakeFrameHeader(kind, port, query, 0);
	peer.pending.append(reinterpret_cast<const char*>(&header), sizeof(header));
	if (peer.writerSleeping)
		peer.work.notify_one();
	WaitFor(peer.answers, locker, timeout,
			[&] { return peer.broken || peer.queryAnswers.count(query) > 0; });
	auto found = peer.queryAnswers.find(query);
	if (found == peer.queryAnswers.end())
		return false;
	*answer = found->second;
	peer.queryAnswers.erase(found);
	return true;
}

// The connection to `team` for a send with `replyTo`.
static status_t
PeerForSend(team_id team, const BMessenger& replyTo, std::shared_ptr<Peer>* peer)
{
	// Replies to this process need somewhere to arrive.
	if (replyTo.Port() >= 0 && replyTo.Team() == current_team()) {
		status_t listening = StartListening();
		if (listening != B_OK)
			return listening;
	}
	return GetPeer(team, peer);
}

// Waits, up to `timeout`, until the peer's buffer takes more frames for `port`.
static status_t
WaitForRoom(Peer& peer, std::unique_lock<std::mutex>& locker, int32 port, bigtime_t timeout)
{
	if (peer.broken || peer.deadPorts.count(port) > 0)
		return B_BAD_PORT_ID;
	if (peer.pending.size() < kMaxPendingBytes)
		return B_OK;
	if (timeout <= 0)
		return B_WOULD_BLOCK;
	bool room = WaitFor(peer.room, locker, timeout,
						[&] { return peer.broken || peer.pending.size() < kMaxPendingBytes; });
	if (peer.broken)
		return B_BAD_PORT_ID;
	return room ? B_OK : B_TIMED_OUT;
}

status_t
SendRemote(team_id team, int32 port, int32 token, const BMessage& message,
		   const BMessenger& replyTo, uint32 flags, bigtime_t timeout)
{
	// A message larger than a frame may be is refused here, as a port refuses one, rather
	// than sent for the receiver to drop with the connection.
	ssize_t size = message.FlattenedSize();
	if (size <= 0 || size > (ssize_t)kFrameMaxSize)
		return B_BAD_VALUE;
	std::shared_ptr<Peer> peer;
	status_t status = PeerForSend(team, replyTo, &peer);
	if (status != B_OK)
		return status;

	std::unique_lock<std::mutex> locker(peer->lock);
	status = WaitForRoom(*peer, locker, port, timeout);
	if (status == B_OK)
		status = AppendMessageFrame(peer->pending, port, token, message, size, replyTo, flags);
	if (status == B_OK && peer->writerSleeping)
		peer->work.notify_one();
	return status;
}

status_t
SendFlatRemote(team_id team, int32 port, int32 token, const FlatMessage* messages, size_t count,
			   const BMessenger& replyTo, bigtime_t timeout, size_t* sent)
{
	*sent = 0;
	std::shared_ptr<Peer> peer;
	status_t status = PeerForSend(team, replyTo, &peer);
	if (status != B_OK)
		return status;

	std::unique_lock<std::mutex> locker(peer->lock);
	status = WaitForRoom(*peer, locker, port, timeout);
	while (status == B_OK && *sent < count) {
		const FlatMessage& message = messages[*sent];
		if (message.size == 0 || message.size > kFrameMaxSize) {
			status = B_BAD_VALUE;
			break;
		}
		uint32 flags = IsFlattenedReply(message.data, message.size) ? kFrameFlagIsReply : 0;
		status = AppendFlatFrame(peer->pending, port, token, message, replyTo, flags);
		if (status == B_OK)
			++*sent;
		// The rest waits for room, as each would in a send of its own.
		if (peer->pending.size() >= kMaxPendingBytes)
			break;
	}
	if (*sent > 0 && peer->writerSleeping)
		peer->work.notify_one();
	return *sent > 0 ? B_OK : status;
}

status_t
WaitUntilDelivered(team_id team, bigtime_t timeout)
{
	std::shared_ptr<Peer> peer;
	status_t status = GetPeer(team, &peer);
	if (status != B_OK)
		return status;
	int32 answer;
	if (Ask(*peer, kFrameSync, -1, timeout, &answer))
		return B_OK;
	std::lock_guard<std::mutex> locker(peer->lock);
	return peer->broken ? B_BAD_PORT_ID : B_TIMED_OUT;
}

bool
IsRemotePortValid(team_id team, int32 port)
{
	std::shared_ptr<Peer> peer;
	if (GetPeer(team, &peer) != B_OK)
		return false;
	{
		std::lock_guard<std::mutex> locker(peer->lock);
		if (peer->broken || peer->deadPorts.count(port) > 0)
			return false;
	}
	int32 alive = 0;
	if (Ask(*peer, kFrameQueryPort, port, kQueryTimeout, &alive))
		return alive != 0;
	// No answer in time: the process is stopped or busy, not gone (its connection holds, and
	// a dead port or a broken connection is told as it happens), so its port still exists.
	std::lock_guard<std::mutex> locker(peer->lock);
	return !peer->broken && peer->deadPorts.count(port) == 0;
}

void
WatchPeerForSlot(team_id team, int32 slotPort)
{
	std::shared_ptr<Peer> peer;
	if (GetPeer(team, &peer) != B_OK)
		return;
	std::lock_guard<std::mutex> locker(peer->lock);
	if (!peer->broken)
		peer->watchedSlots.insert(slotPort);
}

void
UnwatchPeerForSlot(team_id team, int32 slotPort)
{
	TransportState& state = TransportState::Get();
	std::shared_ptr<Peer> peer;
	{
		std::lock_guard<std::mutex> locker(state.peersLock);
		auto found = state.peers.find(team);
		if (found == state.peers.end())
			return;
		peer = found->second;
	}
	std::lock_guard<std::mutex> locker(peer->lock);
	peer->watchedSlots.erase(slotPort);
}

} // namespace BPrivate

// Frames between processes over the runtime folder's Unix sockets. Each peer gets one
// outgoing connection with a writer thread: senders append frames to a buffer and the
// writer sends whatever has gathered in one call, so a busy sender costs no syscall and no
// wakeup per message. A bounded buffer makes a sender wait, up to its timeout, while the
// receiver's queue (and so its socket) is full. What a process sent outlives it, as what
// is written to a port does: a receiver that was not taking anything gets the rest later.
#include "app/Transport.h"

#include <Message.h>
#include <Messenger.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "app/MessagePrivate.h"
#include "app/Tokens.h"
#include "storage/BootVolume.h"

namespace BPrivate {

namespace {

const size_t kMaxPendingBytes = 256 * 1024;
// A connection's read buffer starts this small and grows up to the streaming size with use.
const size_t kFirstReadBuffer = 4 * 1024;
const size_t kStreamBuffer = 256 * 1024;
// The bytes of unfinished frames beyond the streaming buffers that one process holds at most.
const size_t kMaxHeldFrameBytes = 256 * 1024 * 1024;
// An accept loop out of descriptors waits this long before it tries again.
const bigtime_t kAcceptBackOff = 100000;
const bigtime_t kQueryTimeout = 2000000;

bool
WriteAll(int fd, const char* data, size_t size)
{
	while (size > 0) {
		ssize_t written = send(fd, data, size, MSG_NOSIGNAL);
		if (written < 0) {
			if (errno == EINTR)
				continue;
			return false;
		}
		data += written;
		size -= written;
	}
	return true;
}

FrameHeader
MakeHeader(uint32 kind, int32 port, int32 token, uint32 size)
{
	FrameHeader header = {};
	header.magic = kFrameMagic;
	header.size = size;
	header.kind = kind;
	header.port = port;
	header.token = token;
	header.replyTeam = -1;
	header.replyPort = -1;
	header.replyToken = B_NULL_TOKEN;
	return header;
}

// Appends the frame of a message of `size` flattened bytes to `out`; B_BAD_VALUE, with `out`
// as it was, when the message does not flatten.
status_t
AppendMessageFrame(std::string& out, int32 port, int32 token, const BMessage& message, size_t size,
				   const BMessenger& replyTo, uint32 flags)
{
	FrameHeader header = MakeHeader(kFrameMessage, port, token, (uint32)size);
	header.replyTeam = replyTo.Team();
	header.replyPort = replyTo.Port();
	header.replyToken = replyTo.Token();
	header.flags = flags;
	size_t start = out.size();
	out.resize(start + sizeof(header) + size);
	memcpy(out.data() + start, &header, sizeof(header));
	if (message.Flatten(out.data() + start + sizeof(header), size) != B_OK) {
		out.resize(start);
		return B_BAD_VALUE;
	}
	return B_OK;
}

void
SendControl(int fd, uint32 kind, int32 port, int32 token, uint32 flags)
{
	FrameHeader header = MakeHeader(kind, port, token, 0);
	header.flags = flags;
	WriteAll(fd, reinterpret_cast<const char*>(&header), sizeof(header));
}

// The bytes that the connections of this process hold for frames larger than their
// streaming buffer. A frame waits for its room here, so that many large frames arriving at
// once cannot take all memory; one frame always fits.
class FrameRoom
{
public:
	void Take(size_t bytes)
	{
		std::unique_lock<std::mutex> locker(fLock);
		fFreed.wait(locker, [&] { return fHeld == 0 || fHeld + bytes <= kMaxHeldFrameBytes; });
		fHeld += bytes;
	}

	void Give(size_t bytes)
	{
		{
			std::lock_guard<std::mutex> locker(fLock);
			fHeld -= bytes;
		}
		fFreed.notify_all();
	}

private:
	std::mutex fLock;
	std::condition_variable fFreed;
	size_t fHeld = 0;
};

FrameRoom&
TheFrameRoom()
{
	static FrameRoom* room = new FrameRoom;
	return *room;
}

// A connection's read buffer: small at first, grown while reads fill it up to a streaming
// size, and beyond that only for a frame that needs it (with room taken for it), given back
// once that frame is handled.
class ReadBuffer
{
public:
	~ReadBuffer() { _GiveBack(); }

	char* Data() { return fData.get(); }
	size_t Filled() const { return fFilled; }
	char* Free() { return fData.get() + fFilled; }
	size_t FreeSize() const { return fSize - fFilled; }

	void Added(size_t bytes)
	{
		fFilled += bytes;
		// A read that filled the buffer: the stream is busy, read more at once next time.
		if (fFilled == fSize && fSize < kStreamBuffer)
			_Resize(std::min(fSize * 2, kStreamBuffer));
	}

	// Makes room for a whole frame of `bytes` bytes at the buffer's start.
	void Reserve(size_t bytes)
	{
		if (bytes <= fSize)
			return;
		size_t beyond = bytes > kStreamBuffer ? bytes - kStreamBuffer : 0;
		if (beyond > fTaken) {
			TheFrameRoom().Take(beyond - fTaken);
			fTaken = beyond;
		}
		_Resize(bytes);
	}

	// Drops the first `bytes` bytes, which are handled.
	void Consumed(size_t bytes)
	{
		memmove(fData.get(), fData.get() + bytes, fFilled - bytes);
		fFilled -= bytes;
		if (fTaken > 0 && fFilled <= kStreamBuffer) {
			_Resize(kStreamBuffer);
			_GiveBack();
		}
	}

private:
	void _Resize(size_t size)
	{
		// Not zeroed: the bytes are read into before they are looked at.
		std::unique_ptr<char[]> data(new char[size]);
		memcpy(data.get(), fData.get(), fFilled);
		fData = std::move(data);
		fSize = size;
	}

	void _GiveBack()
	{
		if (fTaken > 0)
			TheFrameRoom().Give(fTaken);
		fTaken = 0;
	}

	std::unique_ptr<char[]> fData{new char[kFirstReadBuffer]};
	size_t fSize = kFirstReadBuffer;
	size_t fFilled = 0;
	size_t fTaken = 0; // room taken beyond the streaming size
};

// Splits a byte stream into frames; calls `handle` for each whole one. False when the
// stream cannot be trusted any more (bad magic or an impossible size).
template <typename Handler>
bool
ReadFrames(int fd, const char* who, Handler handle)
{
	ReadBuffer buffer;
	while (true) {
		ssize_t count = read(fd, buffer.Free(), buffer.FreeSize());
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0)
			return true;
		buffer.Added(count);
		size_t offset = 0;
		while (buffer.Filled() - offset >= sizeof(FrameHeader)) {
			FrameHeader header;
			memcpy(&header, buffer.Data() + offset, sizeof(header));
			if (header.magic != (uint32)kFrameMagic || header.size > (uint32)kFrameMaxSize) {
				fprintf(stderr, "be: %s: not a message frame, closing the connection\n", who);
				return false;
			}
			size_t frameSize = sizeof(header) + header.size;
			if (buffer.Filled() - offset < frameSize)
				break;
			handle(header, buffer.Data() + offset + sizeof(header));
			offset += frameSize;
		}
		buffer.Consumed(offset);
		if (buffer.Filled() >= sizeof(FrameHeader)) {
			FrameHeader header;
			memcpy(&header, buffer.Data(), sizeof(header));
			buffer.Reserve(sizeof(header) + header.size);
		}
	}
}

// An outgoing connection to another process.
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
	// that the end of the process can hand on what is left (see FlushAtExit).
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
	~Peer()
	{
		if (fd >= 0)
			close(fd);
	}
};

struct Peers
{
	std::mutex lock;
	std::map<team_id, std::shared_ptr<Peer>> peers;
};

Peers&
ThePeers()
{
	static Peers* peers = new Peers;
	return *peers;
}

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
		Peers& peers = ThePeers();
		std::lock_guard<std::mutex> locker(peers.lock);
		auto found = peers.peers.find(peer->team);
		if (found != peers.peers.end() && found->second == peer)
			peers.peers.erase(found);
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
	ReadFrames(peer->fd, "answer from a peer", [&](const FrameHeader& header, const char*) {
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

const bigtime_t kExitFlushTimeout = 2000000;
pid_t sFlushOwner = -1;

void FlushAtExit();

std::shared_ptr<Peer>
GetPeer(team_id team)
{
	Peers& peers = ThePeers();
	std::lock_guard<std::mutex> locker(peers.lock);
	auto found = peers.peers.find(team);
	if (found != peers.peers.end())
		return found->second;

	std::string path = SocketPath(team);
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	if (path.size() >= sizeof(address.sun_path))
		return nullptr;
	strcpy(address.sun_path, path.c_str());
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return nullptr;
	if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
		close(fd);
		return nullptr;
	}
	if (sFlushOwner < 0) {
		sFlushOwner = getpid();
		atexit(FlushAtExit);
	}
	auto peer = std::make_shared<Peer>();
	peer->team = team;
	peer->fd = fd;
	peers.peers[team] = peer;
	std::thread(PeerWriter, peer).detach();
	std::thread(PeerReader, peer).detach();
	return peer;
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

// Sends a control frame that the peer answers under the same token, and waits for the
// answer. False when none came in time or the connection broke.
bool
Ask(Peer& peer, uint32 kind, int32 port, bigtime_t timeout, int32* answer)
{
	std::unique_lock<std::mutex> locker(peer.lock);
	if (peer.broken)
		return false;
	int32 query = peer.nextQuery++;
	FrameHeader header = MakeHeader(kind, port, query, 0);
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

// Keeps sending, after this process has ended, what it could not send before: a child
// made for it alone writes the bytes to their connections until each receiver has taken
// them or is gone. Only system calls from the fork on: the process has other threads.
void
HandOver(const std::vector<std::pair<int, std::string>>& left)
{
	std::vector<int> keep;
	for (const auto& [fd, bytes] : left)
		keep.push_back(fd);
	std::sort(keep.begin(), keep.end());
	std::vector<size_t> sent(left.size(), 0);
	std::vector<pollfd> ready(left.size());
	long openMax = sysconf(_SC_OPEN_MAX);
	auto closeRange = [&](unsigned int first, unsigned int last) {
		if (close_range(first, last, 0) == 0)
			return;
		for (long fd = first; fd <= (long)last && fd < openMax; fd++)
			close((int)fd);
	};
	pid_t child = fork();
	if (child < 0) {
		fprintf(stderr, "be: messages to %zu processes not delivered at exit: %s\n", left.size(),
				strerror(errno));
	}
	if (child != 0)
		return;
	// Nothing else of the process stays open: a pipe it holds would not see its end.
	unsigned int from = 0;
	for (int fd : keep) {
		if ((unsigned int)fd > from)
			closeRange(from, fd - 1);
		from = fd + 1;
	}
	closeRange(from, ~0U);
	while (true) {
		nfds_t waiting = 0;
		for (size_t i = 0; i < left.size(); i++) {
			if (sent[i] < left[i].second.size())
				ready[waiting++] = {left[i].first, POLLOUT, 0};
		}
		if (waiting == 0)
			_exit(0);
		if (poll(ready.data(), waiting, -1) < 0 && errno != EINTR)
			_exit(1);
		for (size_t i = 0; i < left.size(); i++) {
			if (sent[i] == left[i].second.size())
				continue;
			ssize_t written = send(left[i].first, left[i].second.data() + sent[i],
								   left[i].second.size() - sent[i], MSG_NOSIGNAL | MSG_DONTWAIT);
			if (written > 0)
				sent[i] += written;
			else if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
				sent[i] = left[i].second.size();
		}
	}
}

// A process that sends and ends at once (a launcher, a tool, a reply just before the end)
// leaves what it sent in the receivers' queues, so nothing sent later from elsewhere
// overtakes it and a waiting sender sees its reply before the connection closes. A
// receiver that takes nothing for the while gets the rest later, as it would from a port
// whose sender has ended.
void
FlushAtExit()
{
	// A forked child has the parent's peers but none of their threads.
	if (getpid() != sFlushOwner)
		return;
	std::vector<std::shared_ptr<Peer>> all;
	{
		Peers& peers = ThePeers();
		std::lock_guard<std::mutex> locker(peers.lock);
		for (const auto& [team, peer] : peers.peers)
			all.push_back(peer);
	}
	bigtime_t deadline = system_time() + kExitFlushTimeout;
	std::vector<std::pair<int, std::string>> left;
	for (const std::shared_ptr<Peer>& peer : all) {
		int32 answer;
		if (Ask(*peer, kFrameSync, -1, std::max<bigtime_t>(deadline - system_time(), 0), &answer))
			continue;
		std::unique_lock<std::mutex> locker(peer->lock);
		if (peer->broken)
			continue;
		peer->handedOver = true;
		peer->work.notify_all();
		peer->writerOut.wait(locker, [&] { return !peer->writing; });
		std::string bytes =
			peer->sending.substr(std::min(peer->sent, peer->sending.size())) + peer->pending;
		if (!bytes.empty())
			left.emplace_back(peer->fd, std::move(bytes));
	}
	if (!left.empty())
		HandOver(left);
}

// One connection accepted by the listener: delivers its frames to the local queues.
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
	ReadFrames(fd, "incoming connection", [&](const FrameHeader& header, const char* data) {
		if (header.kind == kFrameQueryPort) {
			std::shared_ptr<LooperState> state = StateForPort(header.port);
			bool alive = state != nullptr && !state->Queue().IsClosed();
			SendControl(fd, kFramePortAnswer, header.port, header.token, alive ? 1 : 0);
			return;
		}
		if (header.kind == kFrameSync) {
			// Frames are handled in order: every message before this one is queued.
			SendControl(fd, kFrameSyncAnswer, -1, header.token, 0);
			return;
		}
		if (header.kind != kFrameMessage)
			return;
		BMessage* message = new BMessage;
		size_t used = 0;
		if (message->Unflatten(data, header.size, &used) != B_OK || used != header.size) {
			fprintf(stderr, "be: dropped a malformed message frame (%u bytes)\n", header.size);
			delete message;
			return;
		}
		BMessage::Private delivery(message);
		delivery.ClearDelivery();
		delivery.SetTarget(header.token, header.token == B_PREFERRED_TOKEN);
		if (header.replyPort >= 0)
			delivery.SetReplyTo(header.replyTeam, header.replyPort, header.replyToken);
		delivery.SetRemote(true);
		delivery.SetSourceWaiting((header.flags & kFrameFlagSourceWaiting) != 0);
		delivery.SetIsReply((header.flags & kFrameFlagIsReply) != 0);
		std::shared_ptr<LooperState> state = StateForPort(header.port);
		// Waiting for room here holds back the sender: that is its flow control.
		status_t status =
			state != nullptr ? state->Queue().Push(message, B_INFINITE_TIMEOUT) : B_BAD_PORT_ID;
		if (status != B_OK) {
			delete message;
			SendControl(fd, kFrameDeadPort, header.port, header.token, 0);
		}
	});
	close(fd);
}

struct Listener
{
	std::mutex lock;
	std::atomic<bool> listening{false};
	int fd = -1;
	pid_t owner = -1;
	std::string path;
};

Listener&
TheListener()
{
	static Listener* listener = new Listener;
	return *listener;
}

void
RemoveSocket()
{
	Listener& listener = TheListener();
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
		try {
			std::thread(ServeConnection, connection).detach();
		} catch (const std::system_error&) {
			fprintf(stderr, "be: refused a connection: %s\n", strerror(B_NO_MORE_THREADS));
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

std::string
EncodeMessageFrame(int32 port, int32 token, const BMessage& message, const BMessenger& replyTo,
				   uint32 flags)
{
	ssize_t size = message.FlattenedSize();
	std::string frame;
	if (size <= 0 || size > (ssize_t)kFrameMaxSize ||
		AppendMessageFrame(frame, port, token, message, size, replyTo, flags) != B_OK)
		return std::string();
	return frame;
}

status_t
StartListening()
{
	Listener& listener = TheListener();
	if (listener.listening && listener.owner == getpid())
		return B_OK;
	std::lock_guard<std::mutex> locker(listener.lock);
	if (listener.listening && listener.owner == getpid())
		return B_OK;
	std::string path = SocketPath(getpid());
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	if (path.size() >= sizeof(address.sun_path))
		return B_NAME_TOO_LONG;
	strcpy(address.sun_path, path.c_str());
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return be_status_from_errno(errno);
	// A socket left by a dead process with our pid.
	unlink(path.c_str());
	if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
		listen(fd, 128) != 0) {
		status_t status = be_status_from_errno(errno);
		close(fd);
		return status;
	}
	chmod(path.c_str(), 0600);
	bool first = listener.owner < 0;
	listener.fd = fd;
	listener.path = path;
	listener.owner = getpid();
	listener.listening = true;
	if (first)
		atexit(RemoveSocket);
	std::thread(AcceptLoop, fd).detach();
	return B_OK;
}

void
StopListening()
{
	Listener& listener = TheListener();
	std::lock_guard<std::mutex> locker(listener.lock);
	if (!listener.listening || listener.owner != getpid())
		return;
	unlink(listener.path.c_str());
	shutdown(listener.fd, SHUT_RDWR);
	listener.listening = false;
}

status_t
SendRemote(team_id team, int32 port, int32 token, const BMessage& message,
		   const BMessenger& replyTo, uint32 flags, bigtime_t timeout)
{
	// Replies to this process need somewhere to arrive.
	if (replyTo.Port() >= 0 && replyTo.Team() == getpid())
		StartListening();
	// A message larger than a frame may be is refused here, as a port refuses one, rather
	// than sent for the receiver to drop with the connection.
	ssize_t size = message.FlattenedSize();
	if (size <= 0 || size > (ssize_t)kFrameMaxSize)
		return B_BAD_VALUE;
	std::shared_ptr<Peer> peer = GetPeer(team);
	if (peer == nullptr)
		return B_BAD_PORT_ID;

	std::unique_lock<std::mutex> locker(peer->lock);
	if (peer->broken || peer->deadPorts.count(port) > 0)
		return B_BAD_PORT_ID;
	if (peer->pending.size() >= kMaxPendingBytes) {
		if (timeout <= 0)
			return B_WOULD_BLOCK;
		bool room = WaitFor(peer->room, locker, timeout, [&] {
			return peer->broken || peer->pending.size() < kMaxPendingBytes;
		});
		if (peer->broken)
			return B_BAD_PORT_ID;
		if (!room)
			return B_TIMED_OUT;
	}
	if (AppendMessageFrame(peer->pending, port, token, message, size, replyTo, flags) != B_OK)
		return B_BAD_VALUE;
	if (peer->writerSleeping)
		peer->work.notify_one();
	return B_OK;
}

status_t
WaitUntilDelivered(team_id team, bigtime_t timeout)
{
	std::shared_ptr<Peer> peer = GetPeer(team);
	if (peer == nullptr)
		return B_BAD_PORT_ID;
	int32 answer;
	if (Ask(*peer, kFrameSync, -1, timeout, &answer))
		return B_OK;
	std::lock_guard<std::mutex> locker(peer->lock);
	return peer->broken ? B_BAD_PORT_ID : B_TIMED_OUT;
}

bool
IsRemotePortValid(team_id team, int32 port)
{
	std::shared_ptr<Peer> peer = GetPeer(team);
	if (peer == nullptr)
		return false;
	{
		std::lock_guard<std::mutex> locker(peer->lock);
		if (peer->broken || peer->deadPorts.count(port) > 0)
			return false;
	}
	int32 alive = 0;
	return Ask(*peer, kFrameQueryPort, port, kQueryTimeout, &alive) && alive != 0;
}

void
WatchPeerForSlot(team_id team, int32 slotPort)
{
	std::shared_ptr<Peer> peer = GetPeer(team);
	if (peer == nullptr)
		return;
	std::lock_guard<std::mutex> locker(peer->lock);
	if (!peer->broken)
		peer->watchedSlots.insert(slotPort);
}

void
UnwatchPeerForSlot(team_id team, int32 slotPort)
{
	Peers& peers = ThePeers();
	std::shared_ptr<Peer> peer;
	{
		std::lock_guard<std::mutex> locker(peers.lock);
		auto found = peers.peers.find(team);
		if (found == peers.peers.end())
			return;
		peer = found->second;
	}
	std::lock_guard<std::mutex> locker(peer->lock);
	peer->watchedSlots.erase(slotPort);
}

} // namespace BPrivate

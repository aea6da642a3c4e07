#include "app/transport/HandOver.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/Transport.h"
#include "app/transport/PeerConnection.h"
#include "app/transport/TransportState.h"

namespace BPrivate {

namespace {

const bigtime_t kExitFlushTimeout = 2000000;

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

} // namespace

// A process that sends and ends at once (a launcher, a tool, a reply just before the end)
// leaves what it sent in the receivers' queues, so nothing sent later from elsewhere
// overtakes it and a waiting sender sees its reply before the connection closes. A
// receiver that takes nothing for the while gets the rest later, as it would from a port
// whose sender has ended.
void
FlushAtExit()
{
	// A forked child has the parent's peers but none of their threads.
	TransportState& state = TransportState::Get();
	if (getpid() != state.flushOwner)
		return;
	std::vector<std::shared_ptr<Peer>> all;
	{
		std::lock_guard<std::mutex> locker(state.peersLock);
		for (const auto& [team, peer] : state.peers)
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

} // namespace BPrivate

// Drives the transport's reading of frames from a connection: the input is a script of
// frames (messages, bytes that may be no message, large messages, port queries, syncs,
// messages to a dead port, frames of unknown kinds, a broken header, a cut-off end) written
// in pieces on two connections at once, each to a looper of its own. Every whole message
// frame whose bytes unflatten must arrive exactly once, in order; every query and sync must
// be answered in order, a sync only once all messages before it are queued; a broken header
// must end its own connection and nothing else; and the reader must never stall.
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <TypeConstants.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/MessagePrivate.h"
#include "app/Transport.h"
#include "app/transport/FrameCodec.h"
#include "FuzzBootFolder.h"

using BPrivate::FrameHeader;

namespace {

const uint32 kMarker = 'mark';
// Far more than any script needs: a reader that takes this long has stalled.
const auto kDeadline = std::chrono::seconds(8);
// Large messages in one input, in all: beyond a connection's streaming buffer, within reason.
const size_t kMaxLargeBytes = 3 * 1024 * 1024;
const int32 kDeadPort = 0x7ffffff0;

// Where a violation is told: the standard error the fuzzer started with, which stays open
// when -close_fd_mask=2 silences what the layer says of each broken frame.
int sReportFd = 2;

[[noreturn]] void
Violated(const char* what)
{
	dprintf(sReportFd, "fuzz_frame_reader: %s\n", what);
	abort();
}

// A message in the form both sides compare: delivery forgotten, flattened.
std::string
Canonical(const BMessage& message)
{
	BMessage copy(message);
	BMessage::Private(copy).ClearDelivery();
	std::string flat(copy.FlattenedSize(), '\0');
	if (copy.Flatten(flat.data(), flat.size()) != B_OK)
		Violated("a delivered message does not flatten");
	return flat;
}

// Stands in for an application's looper: keeps what it is sent, and how many messages had
// come when each marker came.
class Collector : public BLooper
{
public:
	Collector() : BLooper("collector") { Run(); }

	bool QuitRequested() override { return false; }

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (message->what == kMarker && !message->IsSourceRemote()) {
			fMarks.push_back(fReceived.size());
			fChanged.notify_all();
		} else
			fReceived.push_back(Canonical(*message));
	}

	void Mark()
	{
		if (BMessenger(this).SendMessage(kMarker) != B_OK)
			Violated("cannot post to the collector");
	}

	// Waits for the markers posted so far; the received messages and the counts at each.
	bool Take(size_t marks, std::vector<std::string>* received, std::vector<size_t>* counts)
	{
		std::unique_lock<std::mutex> lock(fMutex);
		if (!fChanged.wait_for(lock, kDeadline, [&] { return fMarks.size() >= marks; }))
			return false;
		received->swap(fReceived);
		counts->swap(fMarks);
		fReceived.clear();
		fMarks.clear();
		return true;
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	std::vector<std::string> fReceived;
	std::vector<size_t> fMarks;
};

// A boot folder of its own for the process's socket, removed when the fuzzer ends.
struct Area
{
	Collector* collectors[2];

	Area()
	{
		fuzz::MakeBootFolder("frame-reader");
		if (BPrivate::StartListening() != B_OK)
			Violated("cannot listen");
		collectors[0] = new Collector;
		collectors[1] = new Collector;
	}
};

struct Answer
{
	uint32 kind;
	int32 port;
	int32 token;
	uint32 flags;
};

// What one connection is to carry and what must come of it.
struct Script
{
	int32 port;						 // its collector's
	std::vector<std::string> pieces; // written one after another
	std::vector<std::string> expected;
	std::vector<Answer> answers;
	// For each sync, in order: the messages that must be queued when it is answered.
	std::deque<size_t> syncs;
	bool broken = false; // ends in a header that is no frame's
	bool ended = false;	 // nothing more may be added
	int32 nextToken = 1;

	void Add(const std::string& bytes)
	{
		if (pieces.empty())
			pieces.emplace_back();
		pieces.back() += bytes;
	}
	void Split() { pieces.emplace_back(); }
};

// Reads the fuzzer's bytes.
struct Input
{
	const uint8_t* data;
	size_t size;

	bool Empty() const { return size == 0; }
	uint8_t Byte()
	{
		if (size == 0)
			return 0;
		size--;
		return *data++;
	}
	uint32 Number(int bytes)
	{
		uint32 value = 0;
		for (int i = 0; i < bytes; i++)
			value = value << 8 | Byte();
		return value;
	}
	std::string Bytes(size_t count)
	{
		count = std::min(count, size);
		std::string bytes((const char*)data, count);
		data += count;
		size -= count;
		return bytes;
	}
};

std::string
HeaderBytes(uint32 kind, int32 port, int32 token, uint32 size, uint32 flags)
{
	FrameHeader header = BPrivate::MakeFrameHeader(kind, port, token, size);
	header.flags = flags;
	return std::string((const char*)&header, sizeof(header));
}

// A message frame for the script's looper with these bytes; expected when they unflatten
// whole, as the receiver takes them.
void
AddMessageFrame(Script& script, const std::string& body, uint32 flags)
{
	script.Add(
		HeaderBytes(BPrivate::kFrameMessage, script.port, B_PREFERRED_TOKEN, body.size(),
					flags & (BPrivate::kFrameFlagSourceWaiting | BPrivate::kFrameFlagIsReply)));
	script.Add(body);
	BMessage message;
	size_t used = 0;
	if (message.Unflatten(body.data(), body.size(), &used) == B_OK && used == body.size())
		script.expected.push_back(Canonical(message));
}

std::string
Flattened(const BMessage& message)
{
	std::string flat(message.FlattenedSize(), '\0');
	if (message.Flatten(flat.data(), flat.size()) != B_OK)
		Violated("cannot flatten a message of the script");
	return flat;
}

void
AddStep(Script& script, Input& input, size_t& largeBytes)
{
	uint8_t step = input.Byte();
	switch (step % 10) {
	case 0: { // a sound message
		BMessage message(input.Number(4));
		message.AddInt32("index", (int32)script.expected.size());
		message.AddString("text", input.Bytes(input.Byte()).c_str());
		AddMessageFrame(script, Flattened(message), step >> 4);
		break;
	}
	case 1: // bytes that may or may not be a message
		AddMessageFrame(script, input.Bytes(input.Number(2) % 2048), step >> 4);
		break;
	case 2: { // a message larger than the streaming buffer
		size_t bytes = 200 * 1024 + input.Number(2) * 16;
		if (largeBytes + bytes > kMaxLargeBytes)
			break;
		largeBytes += bytes;
		BMessage message('LARG');
		std::string filler(bytes, (char)input.Byte());
		message.AddData("filler", B_RAW_TYPE, filler.data(), (ssize_t)filler.size());
		AddMessageFrame(script, Flattened(message), 0);
		break;
	}
	case 3: { // is the port alive?
		bool alive = (step & 0x10) != 0;
		int32 port = alive ? script.port : kDeadPort;
		int32 token = script.nextToken++;
		script.Add(HeaderBytes(BPrivate::kFrameQueryPort, port, token, 0, 0));
		script.answers.push_back({BPrivate::kFramePortAnswer, port, token, alive ? 1u : 0u});
		break;
	}
	case 4: { // a sync
		int32 token = script.nextToken++;
		script.Add(HeaderBytes(BPrivate::kFrameSync, -1, token, 0, 0));
		script.answers.push_back({BPrivate::kFrameSyncAnswer, -1, token, 0});
		script.syncs.push_back(script.expected.size());
		break;
	}
	case 5: { // a sound message to a port that is not there
		int32 token = script.nextToken++;
		std::string body = Flattened(BMessage('DEAD'));
		script.Add(
			HeaderBytes(BPrivate::kFrameMessage, kDeadPort, token, body.size(), step >> 4 & 1));
		script.Add(body);
		script.answers.push_back({BPrivate::kFrameDeadPort, kDeadPort, token, 0});
		break;
	}
	case 6: { // a frame of a kind the receiver does not take
		static const uint32 kIgnored[] = {0,
										  BPrivate::kFramePortAnswer,
										  BPrivate::kFrameDeadPort,
										  BPrivate::kFrameSyncAnswer,
										  7,
										  0xffffffff};
		uint32 kind = kIgnored[(step >> 4) % 6];
		std::string body = input.Bytes(input.Byte());
		script.Add(HeaderBytes(kind, script.port, script.nextToken++, body.size(), 0));
		script.Add(body);
		break;
	}
	case 7: { // a header that is no frame's: the connection ends here
		std::string header = HeaderBytes(BPrivate::kFrameMessage, script.port, 0, 0, 0);
		if (step & 0x10)
			header[input.Byte() % 4] ^= (char)(input.Byte() | 1); // the magic
		else {
			uint32 size = BPrivate::kFrameMaxSize + 1 + input.Number(2);
			memcpy(&header[offsetof(FrameHeader, size)], &size, sizeof(size));
		}
		script.Add(header);
		script.broken = script.ended = true;
		break;
	}
	case 8: // the next bytes in a write of their own
		script.Split();
		break;
	case 9: { // the end comes inside a frame
		uint32 declared = input.Number(2);
		std::string frame =
			HeaderBytes(BPrivate::kFrameMessage, script.port, B_PREFERRED_TOKEN, declared, 0);
		frame += input.Bytes(input.Byte());
		size_t limit = std::min(frame.size(), sizeof(FrameHeader) + declared - 1);
		script.Add(frame.substr(0, 1 + input.Number(2) % limit));
		script.ended = true;
		break;
	}
	}
}

int
Connect()
{
	std::string path = BPrivate::SocketPath(getpid());
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0 || connect(fd, (sockaddr*)&address, sizeof(address)) != 0)
		Violated("cannot connect to the process's own socket");
	return fd;
}

// Writes the pieces, then ends the writing side; stops early once the receiver has gone.
void
WritePieces(int fd, const std::vector<std::string>& pieces)
{
	for (const std::string& piece : pieces) {
		size_t written = 0;
		while (written < piece.size()) {
			ssize_t count = send(fd, piece.data() + written, piece.size() - written, MSG_NOSIGNAL);
			if (count < 0 && errno == EINTR)
				continue;
			if (count <= 0) {
				shutdown(fd, SHUT_WR);
				return;
			}
			written += count;
		}
		std::this_thread::yield();
	}
	shutdown(fd, SHUT_WR);
}

// One connection as its peer sees it: the answers that came so far, unread bytes, the end.
struct Connection
{
	Script* script = NULL;
	Collector* collector = NULL;
	int fd = -1;
	std::string unread;
	size_t answered = 0;
	size_t marks = 0;
	bool closed = false;

	// Reads what is there; checks each whole answer against the next one due.
	void Read()
	{
		char buffer[4096];
		ssize_t count = read(fd, buffer, sizeof(buffer));
		if (count < 0 && errno == EINTR)
			return;
		if (count <= 0) {
			// A receiver that closes with our bytes unread resets the connection.
			if (count < 0 && !(errno == ECONNRESET && script->broken))
				Violated("reading the answers failed");
			closed = true;
			if (!unread.empty())
				Violated("the receiver sent part of a frame");
			if (answered != script->answers.size())
				Violated("the connection ended before every answer came");
			return;
		}
		unread.append(buffer, count);
		while (unread.size() >= sizeof(FrameHeader)) {
			FrameHeader header;
			memcpy(&header, unread.data(), sizeof(header));
			unread.erase(0, sizeof(header));
			if (header.magic != (uint32)BPrivate::kFrameMagic || header.size != 0)
				Violated("an answer is no control frame");
			if (answered == script->answers.size())
				Violated("an answer that nothing asked for");
			const Answer& due = script->answers[answered++];
			if (header.kind != due.kind || header.token != due.token ||
				(due.kind != BPrivate::kFrameSyncAnswer && header.port != due.port) ||
				(due.kind == BPrivate::kFramePortAnswer && header.flags != due.flags))
				Violated("an answer out of order or wrong");
			if (header.kind == BPrivate::kFrameSyncAnswer) {
				collector->Mark();
				marks++;
			}
		}
	}
};

size_t
OpenDescriptors()
{
	size_t count = 0;
	for (auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
		(void)entry;
		count++;
	}
	return count;
}

} // namespace

extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
	sReportFd = fcntl(2, F_DUPFD_CLOEXEC, 3);
	if (sReportFd < 0)
		sReportFd = 2;
	return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static Area area;
	static size_t descriptors = OpenDescriptors();

	Script scripts[2];
	for (int i = 0; i < 2; i++)
		scripts[i].port = BMessenger(area.collectors[i]).Port();
	Input input = {data, size};
	size_t largeBytes = 0;
	while (!input.Empty()) {
		Script& script = scripts[input.Byte() & 1];
		if (!script.ended)
			AddStep(script, input, largeBytes);
	}

	Connection connections[2];
	std::vector<std::thread> writers;
	for (int i = 0; i < 2; i++) {
		connections[i].script = &scripts[i];
		connections[i].collector = area.collectors[i];
		connections[i].fd = Connect();
		writers.emplace_back(WritePieces, connections[i].fd, std::cref(scripts[i].pieces));
	}
	auto deadline = std::chrono::steady_clock::now() + kDeadline;
	while (!connections[0].closed || !connections[1].closed) {
		pollfd ready[2];
		for (int i = 0; i < 2; i++)
			ready[i] = {connections[i].closed ? -1 : connections[i].fd, POLLIN, 0};
		if (poll(ready, 2, 100) < 0 && errno != EINTR)
			Violated("poll failed");
		for (int i = 0; i < 2; i++) {
			if (ready[i].revents != 0)
				connections[i].Read();
		}
		if (std::chrono::steady_clock::now() > deadline)
			Violated("a connection's reader stalled");
	}
	for (std::thread& writer : writers)
		writer.join();

	// The receiver closed both connections, so whatever they delivered is queued.
	for (int i = 0; i < 2; i++) {
		Connection& connection = connections[i];
		close(connection.fd);
		connection.collector->Mark();
		std::vector<std::string> received;
		std::vector<size_t> counts;
		if (!connection.collector->Take(connection.marks + 1, &received, &counts))
			Violated("a looper never got the messages of a closed connection");
		if (received != scripts[i].expected)
			Violated("the messages that arrived are not those sent whole, once, in order");
		for (size_t sync = 0; sync < connection.marks; sync++) {
			if (counts[sync] < scripts[i].syncs[sync])
				Violated("a sync was answered before the messages ahead of it were queued");
		}
	}
	if (OpenDescriptors() > descriptors + 8)
		Violated("connections leave descriptors behind");
	return 0;
}

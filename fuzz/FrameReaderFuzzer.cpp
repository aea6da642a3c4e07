// The transport's frame reading from a connection, on arbitrary bytes: the first two bytes
// choose how the rest is cut into writes, the rest is what the peer sends before it closes.
// Every whole frame with a sound header arrives once, in order, byte for byte; the first
// unsound header ends the connection (the reader says false) and nothing after it arrives;
// the reader always comes to the end (a stall shows as libFuzzer's timeout).
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "app/Transport.h"
#include "app/transport/FrameCodec.h"
#include "app/transport/TransportState.h"

namespace {

struct Frame
{
	std::string header;
	std::string body;
	bool operator==(const Frame&) const = default;
};

// What the reader must hand on, read off the bytes by the frame layout alone; `sound` is
// false when a header that cannot be a frame comes before the end.
std::vector<Frame>
ExpectedFrames(const std::string& stream, bool* sound)
{
	std::vector<Frame> frames;
	*sound = true;
	size_t at = 0;
	while (stream.size() - at >= sizeof(BPrivate::FrameHeader)) {
		BPrivate::FrameHeader header;
		memcpy(&header, stream.data() + at, sizeof(header));
		if (header.magic != (uint32)BPrivate::kFrameMagic ||
			header.size > (uint32)BPrivate::kFrameMaxSize) {
			*sound = false;
			break;
		}
		if (stream.size() - at - sizeof(header) < header.size)
			break;
		frames.push_back(
			{stream.substr(at, sizeof(header)), stream.substr(at + sizeof(header), header.size)});
		at += sizeof(header) + header.size;
	}
	return frames;
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	if (size < 2)
		return 0;
	size_t piece = 1 + ((size_t)data[0] << 8 | data[1]) % 8192;
	std::string stream(reinterpret_cast<const char*>(data + 2), size - 2);

	int ends[2];
	if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
		return 0;
	std::thread peer([&] {
		for (size_t at = 0; at < stream.size(); at += piece) {
			if (!BPrivate::WriteAll(ends[1], stream.data() + at,
									std::min(piece, stream.size() - at)))
				break;
		}
		close(ends[1]);
	});
	std::vector<Frame> arrived;
	bool trusted = BPrivate::ReadFrames(
		ends[0], BPrivate::TransportState::Get().frameRoom, "fuzzed connection",
		[&](const BPrivate::FrameHeader& header, const char* body) {
			arrived.push_back({std::string(reinterpret_cast<const char*>(&header), sizeof(header)),
							   std::string(body, header.size)});
		});
	// A reader that stops early leaves the peer's writes nowhere to go.
	close(ends[0]);
	peer.join();

	bool sound;
	std::vector<Frame> expected = ExpectedFrames(stream, &sound);
	if (trusted != sound || arrived != expected)
		__builtin_trap();
	return 0;
}

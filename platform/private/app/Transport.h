// Messages between processes, the front of the transport wing (app/transport/): each
// process listens on <runtime folder>/<pid>.sock (SocketListener.cpp) and keeps one outgoing
// connection per peer (PeerConnection.cpp); what those still hold when the process ends is
// handed on (HandOver.cpp). A frame (FrameCodec.cpp) is a fixed header (target port and
// handler token, the reply messenger, flags) followed by the flattened message. One object
// holds the process's part of it all (TransportState.h).
#ifndef _TRANSPORT_H
#define _TRANSPORT_H

#include <OS.h>

#include <sys/un.h>

#include <string>

class BMessage;
class BMessenger;

namespace BPrivate {

enum {
	kFrameMagic = 'BeF1',
	kFrameMessage = 1,
	kFrameQueryPort = 2, // is the port alive? answered with kFramePortAnswer
	kFramePortAnswer = 3,
	kFrameDeadPort = 4, // the receiver dropped a message for a port it does not have
	kFrameSync = 5,		// answered with kFrameSyncAnswer once every earlier frame is queued
	kFrameSyncAnswer = 6,
	kFrameMaxSize = 64 * 1024 * 1024,
	kFrameFlagSourceWaiting = 0x1,
	kFrameFlagIsReply = 0x2
};

struct FrameHeader
{
	uint32 magic;
	uint32 size; // bytes after the header
	uint32 kind;
	int32 port;
	int32 token;
	int32 replyTeam;
	int32 replyPort;
	int32 replyToken;
	uint32 flags;
	uint32 reserved;
};

// The frame for a message to (port, token) with its reply messenger and frame flags.
std::string EncodeMessageFrame(int32 port, int32 token, const BMessage& message,
							   const BMessenger& replyTo, uint32 flags);

std::string SocketPath(team_id team);
// A stream socket, not yet connected or bound, and the address of the socket file `path`;
// -1 with errno set (ENAMETOOLONG where the path does not fit an address).
int OpenUnixSocket(const std::string& path, sockaddr_un& address);

// Starts listening on this process's socket if it does not yet; B_OK when listening.
status_t StartListening();
void StopListening();

// Sends a message to a port of another process, with its reply messenger and frame flags.
// Errors as for a local queue: B_WOULD_BLOCK, B_TIMED_OUT, B_BAD_PORT_ID (peer or port gone).
status_t SendRemote(team_id team, int32 port, int32 token, const BMessage& message,
					const BMessenger& replyTo, uint32 flags, bigtime_t timeout);
// A message as BMessage::Flatten wrote it.
struct FlatMessage
{
	const char* data;
	size_t size;
};

// Sends messages flattened already to `target`, in order, each as
// target.SendMessage(&message, replyTo, timeout) sends the message it flattens, with one wake-up
// of the connection's writer for them all: the IM server hands the same bytes to many clients.
// Takes them while the connection has room, waiting up to `timeout` for room for the first.
// B_OK when it took at least the first (`*sent` counts those taken), else why not, as for
// SendMessage.
status_t SendFlattened(const BMessenger& target, const FlatMessage* messages, size_t count,
					   const BMessenger& replyTo, bigtime_t timeout, size_t* sent);
// SendFlattened to a port of another process.
status_t SendFlatRemote(team_id team, int32 port, int32 token, const FlatMessage* messages,
						size_t count, const BMessenger& replyTo, bigtime_t timeout, size_t* sent);
// Waits until everything sent so far to the team is in its queues, as a message written to
// a port is on the platform. B_BAD_PORT_ID when the peer is gone, B_TIMED_OUT.
status_t WaitUntilDelivered(team_id team, bigtime_t timeout);
// Whether the peer runs and still has this port.
bool IsRemotePortValid(team_id team, int32 port);
// Reply slots waiting on a peer are closed when its connection breaks.
void WatchPeerForSlot(team_id team, int32 slotPort);
void UnwatchPeerForSlot(team_id team, int32 slotPort);

} // namespace BPrivate

#endif // _TRANSPORT_H

// The message frames read off one incoming connection, handed to their loopers' queues a
// run at a time: a run of frames to one port costs one lookup of the port, one lock of its
// queue and at most one wake-up of its looper, and the messages are read into the looper's
// spares, so that the looper frees nothing that this thread allocated.
#ifndef _FRAME_DELIVERY_H
#define _FRAME_DELIVERY_H

#include <OS.h>

#include <memory>
#include <vector>

#include "app/Transport.h"

class BMessage;

namespace BPrivate {

class AnswerOutbox;
class LooperState;

class FrameDelivery
{
public:
	FrameDelivery() = default;
	~FrameDelivery();

	// Reads a message frame into the run; a frame to another port first delivers the run.
	void Add(const FrameHeader& header, const char* data, AnswerOutbox& answers);
	// Hands the run to its queue, waiting for room as long as it takes: that holds back the
	// sender, its flow control. A message its port does not take is answered as dropped.
	void Deliver(AnswerOutbox& answers);

private:
	FrameDelivery(const FrameDelivery&) = delete;
	FrameDelivery& operator=(const FrameDelivery&) = delete;

	BMessage* _NewMessage();

	int32 fPort = -1;
	std::shared_ptr<LooperState> fState; // of fPort while the run lasts
	std::vector<BMessage*> fRun;
	std::vector<int32> fTokens; // of the run's messages, for their answers
	std::vector<BMessage*> fSpares;
};

} // namespace BPrivate

#endif // _FRAME_DELIVERY_H

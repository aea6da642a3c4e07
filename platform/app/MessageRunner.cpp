// One timer thread per process serves every runner: it sleeps until the earliest due
// delivery, sends without waiting for room, tries again shortly when the target's queue is
// full, and ends a runner whose target is gone.
#include <MessageRunner.h>

#include <Message.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>

#include "app/LayerThread.h"

namespace {

struct Runner
{
	BMessenger target;
	BMessenger replyTo;
	BMessage message;
	bigtime_t interval;
	int32 count; // negative: forever
	bigtime_t next;
	bool removed = false; // its BMessageRunner is gone: no delivery follows
};

// A delivery that finds the target's queue full waits this long (at most an interval) for
// room, rather than being lost: a runner counted once would otherwise never arrive.
static const bigtime_t kFullQueueRetry = 1000;

class RunnerService
{
public:
	static RunnerService& Default()
	{
		// Never destroyed: its thread may still run while the process exits.
		static RunnerService* service = new RunnerService;
		return *service;
	}

	// The runner's token, or B_NO_MORE_THREADS when the timer thread cannot be started.
	int32 Add(const Runner& runner)
	{
		std::lock_guard<std::mutex> locker(fLock);
		if (!fStarted) {
			status_t status = BPrivate::StartLayerThread("message runner", [this] { _Serve(); });
			if (status != B_OK)
				return status;
			fStarted = true;
		}
		int32 token = fNextToken++;
		fRunners[token] = std::make_shared<Runner>(runner);
		fChanged.notify_one();
		return token;
	}

	// Returns once no delivery of this runner is under way, so none follows.
	void Remove(int32 token)
	{
		std::unique_lock<std::mutex> locker(fLock);
		auto found = fRunners.find(token);
		if (found != fRunners.end())
			found->second->removed = true;
		if (fDeliveringRunner != nullptr && fDelivering == token)
			fDeliveringRunner->removed = true;
		fRunners.erase(token);
		fDelivered.wait(locker, [&] { return fDelivering != token; });
	}

	template <typename Change> status_t Update(int32 token, Change change)
	{
		std::lock_guard<std::mutex> locker(fLock);
		auto found = fRunners.find(token);
		if (found == fRunners.end())
			return B_BAD_VALUE;
		change(*found->second);
		fChanged.notify_one();
		return B_OK;
	}

private:
	void _Serve()
	{
		std::unique_lock<std::mutex> locker(fLock);
		while (true) {
			auto due = fRunners.end();
			for (auto it = fRunners.begin(); it != fRunners.end(); ++it) {
				if (due == fRunners.end() || it->second->next < due->second->next)
					due = it;
			}
			if (due == fRunners.end()) {
				fChanged.wait(locker);
				continue;
			}
			bigtime_t wait = due->second->next - system_time();
			if (wait > 0) {
				fChanged.wait_for(locker, std::chrono::microseconds(wait));
				continue;
			}
			int32 token = due->first;
			std::shared_ptr<Runner> runner = due->second;
			if (runner->count > 0)
				runner->count--;
			runner->next += runner->interval;
			bool last = runner->count == 0;
			if (last)
				fRunners.erase(due);
			fDelivering = token;
			fDeliveringRunner = runner;
			locker.unlock();
			status_t status = runner->target.SendMessage(&runner->message, runner->replyTo, 0);
			locker.lock();
			fDelivering = 0;
			fDeliveringRunner = nullptr;
			fDelivered.notify_all();
			if (status == B_BAD_PORT_ID)
				fRunners.erase(token);
			else if (status == B_WOULD_BLOCK && !runner->removed) {
				if (runner->count >= 0)
					runner->count++;
				runner->next = system_time() + std::min(runner->interval, kFullQueueRetry);
				fRunners[token] = runner;
			}
		}
	}

	std::mutex fLock;
	std::condition_variable fChanged;
	std::condition_variable fDelivered;
	std::map<int32, std::shared_ptr<Runner>> fRunners;
	int32 fNextToken = 1;
	int32 fDelivering = 0;
	std::shared_ptr<Runner> fDeliveringRunner;
	bool fStarted = false;
};

} // namespace

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
							   int32 count)
	: fToken(B_NO_INIT)
{
	_Start(target, message, interval, count, BMessenger());
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage* message, bigtime_t interval,
							   int32 count, BMessenger replyTo)
	: fToken(B_NO_INIT)
{
	_Start(target, message, interval, count, replyTo);
}

BMessageRunner::BMessageRunner(BMessenger target, const BMessage& message, bigtime_t interval,
							   int32 count)
	: fToken(B_NO_INIT)
{
	_Start(target, &message, interval, count, BMessenger());
}

BMessageRunner::~BMessageRunner()
{
	if (fToken > 0)
		RunnerService::Default().Remove(fToken);
}

void
BMessageRunner::_Start(BMessenger target, const BMessage* message, bigtime_t interval, int32 count,
					   BMessenger replyTo)
{
	if (message == NULL || count == 0 || interval <= 0 || !target.IsValid()) {
		fToken = B_BAD_VALUE;
		return;
	}
	Runner runner{target, replyTo, *message, interval, count, system_time() + interval};
	fToken = RunnerService::Default().Add(runner);
}

status_t
BMessageRunner::SetInterval(bigtime_t interval)
{
	if (fToken <= 0)
		return B_NO_INIT;
	if (interval <= 0)
		return B_BAD_VALUE;
	return RunnerService::Default().Update(fToken, [&](Runner& runner) {
		runner.interval = interval;
		runner.next = system_time() + interval;
	});
}

status_t
BMessageRunner::SetCount(int32 count)
{
	if (fToken <= 0)
		return B_NO_INIT;
	if (count == 0)
		return B_BAD_VALUE;
	return RunnerService::Default().Update(fToken, [&](Runner& runner) { runner.count = count; });
}

status_t
BMessageRunner::GetInfo(bigtime_t* interval, int32* count) const
{
	if (fToken <= 0)
		return B_NO_INIT;
	return RunnerService::Default().Update(fToken, [&](Runner& runner) {
		if (interval != NULL)
			*interval = runner.interval;
		if (count != NULL)
			*count = runner.count;
	});
}

status_t
BMessageRunner::StartSending(BMessenger target, const BMessage* message, bigtime_t interval,
							 int32 count)
{
	return StartSending(target, message, interval, count, BMessenger());
}

status_t
BMessageRunner::StartSending(BMessenger target, const BMessage* message, bigtime_t interval,
							 int32 count, BMessenger replyTo)
{
	// Runs until its count is used up or its target is gone; nobody deletes it.
	if (message == NULL || count == 0 || interval <= 0 || !target.IsValid())
		return B_BAD_VALUE;
	Runner runner{target, replyTo, *message, interval, count, system_time() + interval};
	int32 token = RunnerService::Default().Add(runner);
	return token > 0 ? B_OK : token;
}

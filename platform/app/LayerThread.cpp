#include "app/LayerThread.h"

#include <pthread.h>
#include <string.h>

#include <new>

namespace BPrivate {

namespace {

struct Start
{
	Start(const char* threadName, std::function<void()>&& threadBody) : body(std::move(threadBody))
	{
		strncpy(name, threadName != NULL ? threadName : "", sizeof(name) - 1);
	}

	char name[16] = {};
	std::function<void()> body;
};

void*
Run(void* argument)
{
	Start* start = static_cast<Start*>(argument);
	pthread_setname_np(pthread_self(), start->name);
	std::function<void()> body = std::move(start->body);
	delete start;
	body();
	return nullptr;
}

} // namespace

status_t
StartLayerThread(const char* name, std::function<void()> body)
{
	Start* start = new (std::nothrow) Start(name, std::move(body));
	if (start == nullptr)
		return B_NO_MEMORY;
	pthread_attr_t attributes;
	if (pthread_attr_init(&attributes) != 0) {
		delete start;
		return B_NO_MEMORY;
	}
	pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
	pthread_t thread;
	int error = pthread_create(&thread, &attributes, Run, start);
	pthread_attr_destroy(&attributes);
	if (error != 0) {
		delete start;
		return B_NO_MORE_THREADS;
	}
	return B_OK;
}

} // namespace BPrivate

/*
 * Keeps one process-wide list of looper and window pairs behind a mutex, so that windows can be
 * registered, counted and fetched by index from different threads.
 */
#include "app/WindowList.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace BPrivate {

namespace {

struct WindowList
{
	std::mutex lock;
	std::vector<std::pair<BLooper*, BWindow*>> windows;
};

WindowList&
TheList()
{
	// Allocated on first use and never deleted, so calls made while static objects are destroyed
	// at exit still find a list.
	static WindowList* list = new WindowList;
	return *list;
}

} // namespace

void
RegisterWindow(BLooper* looper, BWindow* window)
{
	WindowList& list = TheList();
	std::lock_guard<std::mutex> locker(list.lock);
	list.windows.emplace_back(looper, window);
}

void
UnregisterWindow(BLooper* looper)
{
	WindowList& list = TheList();
	std::lock_guard<std::mutex> locker(list.lock);
	std::erase_if(list.windows, [&](const auto& entry) { return entry.first == looper; });
}

int32
CountWindows()
{
	WindowList& list = TheList();
	std::lock_guard<std::mutex> locker(list.lock);
	return (int32)list.windows.size();
}

BWindow*
WindowAt(int32 index)
{
	WindowList& list = TheList();
	std::lock_guard<std::mutex> locker(list.lock);
	// The list may have shrunk since the caller counted it: with two windows left, index 2 gives
	// NULL.
	if (index < 0 || index >= (int32)list.windows.size())
		return NULL;
	return list.windows[index].second;
}

BLooper*
WindowLooperAt(int32 index)
{
	WindowList& list = TheList();
	std::lock_guard<std::mutex> locker(list.lock);
	if (index < 0 || index >= (int32)list.windows.size())
		return NULL;
	return list.windows[index].first;
}

} // namespace BPrivate

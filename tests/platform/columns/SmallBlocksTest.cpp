// The slots of the column list kit's rows and fields across threads: what one thread frees
// serves the others once it ends.
#include <gtest/gtest.h>

#include <SupportDefs.h>

#include <string.h>

#include <set>
#include <thread>
#include <vector>

#include "columns/SmallBlocks.h"

using BPrivate::AllocateSmall;
using BPrivate::FreeSmall;

namespace {

// The test is alone in its process: the slots of this size are its own.
const size_t kSize = 64;
const int kCount = 10000;

bool
Sanitized()
{
#if defined(__SANITIZE_ADDRESS__)
	return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
	return true;
#endif
#endif
	return false;
}

} // namespace

TEST(SmallBlocksTest, SlotsFreedByAThreadThatEndedServeTheNext)
{
	std::vector<void*> made;
	std::thread([&] {
		for (int i = 0; i < kCount; i++) {
			made.push_back(AllocateSmall(kSize));
			ASSERT_NE(nullptr, made.back());
			// Written whole: a slot that overlapped another would spoil it.
			memset(made.back(), i & 0xff, kSize);
		}
	}).join();
	for (int i = 0; i < kCount; i++)
		ASSERT_EQ(uint8(i & 0xff), ((uint8*)made[i])[kSize - 1]) << "slot " << i;
	// Freed by another thread than the one that made them, which then ends.
	std::thread([&] {
		for (void* block : made)
			FreeSmall(block, kSize);
	}).join();
	std::vector<void*> again;
	std::thread([&] {
		for (int i = 0; i < kCount; i++)
			again.push_back(AllocateSmall(kSize));
	}).join();
	if (!Sanitized()) {
		std::set<void*> freed(made.begin(), made.end());
		for (void* block : again)
			EXPECT_EQ(1u, freed.count(block));
	}
	for (void* block : again)
		FreeSmall(block, kSize);
}

// String fields' texts (see FieldTexts.h). A text that comes again soon after it came, among
// the short ones, goes into a block with a count of its holders; a table of recent texts
// finds it for the next field. The rest, most message texts, are held once each.
#include "columns/FieldTexts.h"

#include <string.h>

#include <atomic>
#include <mutex>
#include <new>

#include "columns/SmallBlocks.h"

namespace BPrivate {

namespace {

// Longer texts are seldom the same in many rows.
const size_t kLongestShared = 64;
const size_t kRecentTexts = 256;
// The lowest bit of a hold on a shared text; blocks are at least 8-aligned.
const FieldText kShared = 1;

struct SharedText
{
	std::atomic<uint32_t> holders;
	uint32_t length;
	// The text and its NUL follow.
	char* Text() { return reinterpret_cast<char*>(this + 1); }
};

// A place of the table of recent texts: the shared text there, and the hash of the last text
// that came there without finding it, which is shared when it comes again.
struct RecentText
{
	SharedText* shared = NULL;
	uint64_t lastMissed = 0;
};

RecentText sRecent[kRecentTexts];
std::mutex sRecentLock;

uint64_t
Hash(const char* text, size_t length)
{
	uint64_t hash = 0xcbf29ce484222325ull;
	for (size_t i = 0; i < length; i++)
		hash = (hash ^ (unsigned char)text[i]) * 0x100000001b3ull;
	return hash;
}

void
Release(SharedText* shared)
{
	if (shared->holders.fetch_sub(1, std::memory_order_acq_rel) == 1)
		FreeSmall(shared, sizeof(SharedText) + shared->length + 1);
}

FieldText
Own(const char* text, size_t length)
{
	char* block = (char*)AllocateSmall(length + 1);
	if (block == NULL)
		return 0;
	memcpy(block, text, length + 1);
	return reinterpret_cast<FieldText>(block);
}

} // namespace

FieldText
HoldFieldText(const char* text)
{
	if (text == NULL || text[0] == '\0')
		return 0;
	size_t length = strlen(text);
	if (length > kLongestShared)
		return Own(text, length);

	uint64_t hash = Hash(text, length);
	RecentText& recent = sRecent[hash % kRecentTexts];
	SharedText* replaced = NULL;
	SharedText* shared = NULL;
	{
		std::lock_guard<std::mutex> lock(sRecentLock);
		shared = recent.shared;
		if (shared != NULL && shared->length == length &&
			memcmp(shared->Text(), text, length) == 0) {
			shared->holders.fetch_add(1, std::memory_order_relaxed);
			return reinterpret_cast<FieldText>(shared) | kShared;
		}
		if (recent.lastMissed != hash) {
			recent.lastMissed = hash;
			shared = NULL;
		} else {
			shared = (SharedText*)AllocateSmall(sizeof(SharedText) + length + 1);
			if (shared != NULL) {
				// The field's hold and the table's.
				new (shared) SharedText{{2}, uint32_t(length)};
				memcpy(shared->Text(), text, length + 1);
				replaced = recent.shared;
				recent.shared = shared;
			}
		}
	}
	if (replaced != NULL)
		Release(replaced);
	if (shared == NULL)
		return Own(text, length);
	return reinterpret_cast<FieldText>(shared) | kShared;
}

void
ReleaseFieldText(FieldText text)
{
	if (text == 0)
		return;
	if ((text & kShared) != 0)
		Release(reinterpret_cast<SharedText*>(text & ~kShared));
	else {
		char* block = reinterpret_cast<char*>(text);
		FreeSmall(block, strlen(block) + 1);
	}
}

const char*
FieldTextString(FieldText text)
{
	if (text == 0)
		return "";
	if ((text & kShared) != 0)
		return reinterpret_cast<SharedText*>(text & ~kShared)->Text();
	return reinterpret_cast<const char*>(text);
}

} // namespace BPrivate

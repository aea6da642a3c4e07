// Feeds arbitrary bytes to the viewer's loading thread as a day file in a contact's log
// folder, loaded into a looper's messenger as into a window's. The records that arrive must
// be exactly the event records that a reading of the same bytes finds: each record that
// reads whole, and after one that does not, the next place where a record reads whole and
// so does the one after it (or the bytes end there).
#include <Directory.h>
#include <Entry.h>
#include <File.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <TypeConstants.h>

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "FuzzBootFolder.h"
#include "IMEvents.h"
#include "LogFollower.h"
#include "LogLoading.h"
#include "LogStoreLayout.h"
#include "SameContent.h"

namespace {

const uint32 kDone = 'done';

// Stands in for the window: keeps the records it is sent until a closing kDone; the walk's
// word on each file's end and its own end are the follower's.
class Collector : public BLooper
{
public:
	Collector() : BLooper("collector") { Run(); }

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> lock(fMutex);
		if (message->what == kDone) {
			fDone = true;
			fChanged.notify_all();
		} else if (message->what != kLogFileLoaded && message->what != kLogLoadEnded)
			fReceived.push_back(*message);
	}

	std::vector<BMessage> Take()
	{
		BMessenger(this).SendMessage(kDone);
		std::unique_lock<std::mutex> lock(fMutex);
		fChanged.wait(lock, [this] { return fDone; });
		fDone = false;
		std::vector<BMessage> received;
		received.swap(fReceived);
		return received;
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	bool fDone = false;
	std::vector<BMessage> fReceived;
};

// A boot folder of its own with one contact, removed when the fuzzer ends.
struct Store
{
	std::string boot;
	std::string dayFile;
	entry_ref person;
	Collector* collector;

	Store()
	{
		boot = fuzz::MakeBootFolder("log-loading");
		std::string logs = boot + "/home/Logs/IM/binlog/fuzz";
		std::filesystem::create_directories(logs);
		dayFile = logs + "/20260101.binlog";
		std::string people = boot + "/people";
		std::filesystem::create_directories(people);
		BFile file((people + "/Fuzz").c_str(), B_READ_WRITE | B_CREATE_FILE);
		file.WriteAttr(kLogFolderAttribute, B_STRING_TYPE, 0, "fuzz", 4);
		if (get_ref_for_path((people + "/Fuzz").c_str(), &person) != B_OK)
			abort();
		collector = new Collector();
	}
};

// The records the bytes hold, read by the rule above.
std::vector<BMessage>
RecordsOf(const uint8_t* data, size_t size)
{
	auto readsAt = [&](size_t place, BMessage* record, size_t* used) {
		return place < size &&
			   record->Unflatten((const char*)data + place, size - place, used) == B_OK;
	};
	std::vector<BMessage> records;
	size_t place = 0;
	while (place < size) {
		BMessage record;
		size_t used;
		if (readsAt(place, &record, &used)) {
			if (record.what == kIMEvent)
				records.push_back(record);
			place += used;
			continue;
		}
		size_t next = place + 1;
		for (; next < size; next++) {
			BMessage candidate, following;
			size_t length, followingLength;
			if (readsAt(next, &candidate, &length) &&
				(next + length == size || readsAt(next + length, &following, &followingLength)))
				break;
		}
		place = next;
	}
	return records;
}

} // namespace

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static Store store;
	FILE* file = fopen(store.dayFile.c_str(), "wb");
	if (file == NULL || fwrite(data, 1, size, file) != size || fclose(file) != 0)
		abort();

	if (LoadLog(store.person, BMessenger(store.collector)) != 0)
		__builtin_trap();
	std::vector<BMessage> received = store.collector->Take();
	std::vector<BMessage> expected = RecordsOf(data, size);
	if (received.size() != expected.size())
		__builtin_trap();
	for (size_t i = 0; i < received.size(); i++) {
		if (!test::SameContent(received[i], expected[i]))
			__builtin_trap();
	}
	return 0;
}

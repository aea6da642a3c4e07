#include "LogLoading.h"

#include <Message.h>
#include <String.h>

#include "IMEvents.h"
#include "LogFolderWalk.h"

namespace {

class WindowLoad : public LogFolderWalk
{
public:
	explicit WindowLoad(const BMessenger& window) : fWindow(window) {}

protected:
	bool Record(BMessage& record) override
	{
		if (record.what != kIMEvent)
			return fWindow.IsValid();
		return fWindow.SendMessage(&record, (BHandler*)NULL, B_INFINITE_TIMEOUT) == B_OK;
	}

	bool GoOn() override { return fWindow.IsValid(); }

private:
	BMessenger fWindow;
};

} // namespace

int32
LoadLog(const entry_ref& person, const BMessenger& window)
{
	BString folder = ContactLogFolder(person);
	if (folder.IsEmpty())
		return -1;
	WindowLoad load(window);
	return load.Walk(folder.String()) == B_OK ? 0 : -1;
}

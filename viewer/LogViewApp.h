// The log viewer's application: it takes People files, checks each one and opens a log window
// for every contact that has a log.
#ifndef LOG_VIEW_APP_H
#define LOG_VIEW_APP_H

#include <Application.h>
#include <Entry.h>

inline constexpr const char* kViewerSignature = "application/x-vnd.Quendra.skimbrel";

class LogViewApp : public BApplication
{
public:
	LogViewApp();
	virtual ~LogViewApp();

	virtual void RefsReceived(BMessage* message);
};

// The file manager's add-on entry: hands the selected files ("refs" of message) to the
// viewer, launched by its signature (or running already).
extern "C" void process_refs(entry_ref dirRef, BMessage* message, void*);

#endif // LOG_VIEW_APP_H

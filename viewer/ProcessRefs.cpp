// The entry that the file manager calls for its add-ons; built into the program and into
// its add-on module.
#include <AppDefs.h>
#include <Message.h>
#include <Roster.h>

#include "LogViewApp.h"

extern "C" __attribute__((visibility("default"))) void
process_refs(entry_ref dirRef, BMessage* message, void*)
{
	message->what = B_REFS_RECEIVED;
	message->AddRef("dir_ref", &dirRef);
	be_roster->Launch(kViewerSignature, message, NULL);
}

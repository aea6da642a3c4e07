// The event that parlora-post's command line describes.
#ifndef POST_FORMS_H
#define POST_FORMS_H

#include <Message.h>
#include <String.h>

// Builds the event of one form ("message", "sent", "status", "error", "raw") from its
// options; `error` says what is wrong with them.
status_t BuildEvent(const char* form, int argc, const char* const* argv, BMessage* event,
					BString* error);

// A ref to the file at `path`, which must exist.
status_t RefForPath(const char* path, entry_ref* ref, BString* error);

#endif // POST_FORMS_H

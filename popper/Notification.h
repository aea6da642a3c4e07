// How an IM event becomes the text of a notification, by the user's two templates.
#ifndef NOTIFICATION_H
#define NOTIFICATION_H

#include <String.h>

#include "InfoView.h"

class BMessage;

// The message as a notification shows it in "$shortmsg$": its first line, marked with "..."
// when more follows, and at most 30 bytes, the last three "..." when it was cut. A cut never
// falls inside a UTF-8 character.
BString ShortenMessage(const BString& message);

// The text of the notification of an 'IMme' or 'IMer' message and the kind of its entry; an
// empty text when the event makes no notification. The contact's details come from the
// People file the event names; without one, each is unknown.
// The template's placeholders are filled in one pass, so the values put in (a message, a
// status, a name) show as they came; an error report's text is shown as it came.
BString NotificationText(const BMessage& event, const BString& statusText,
						 const BString& messageText, InfoView::info_type* kind);

#endif // NOTIFICATION_H

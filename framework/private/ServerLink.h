// Reaching the IM server from a client or a tool.
#ifndef _IM_SERVER_LINK_H
#define _IM_SERVER_LINK_H

#include <Messenger.h>

class BMessage;
class BString;

namespace IM {

// A messenger to the running server. With `launch`, a server that is not running is
// started through the roster and waited for (a few seconds at most).
status_t GetServer(BMessenger* server, bool launch);

// Sends `request` and waits for the server's answer: its result, and on failure in `error`
// (when given) why, in words for the user. `reply` may be NULL.
status_t SendRequest(BMessage* request, BMessage* reply, bool launch, BString* error = NULL);

} // namespace IM

#endif // _IM_SERVER_LINK_H

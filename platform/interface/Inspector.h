// The inspection service of an application with windows (see InspectProtocol.h).
#ifndef _BE_INSPECTOR_H
#define _BE_INSPECTOR_H

#include <Messenger.h>

namespace BPrivate {

// A window made itself known under its display handle; the first one starts the service.
void InspectorAddWindow(int32 handle, const BMessenger& window);
void InspectorRemoveWindow(int32 handle);

} // namespace BPrivate

#endif // _BE_INSPECTOR_H

// What the framework speaks: the codes, kinds and fields of the events the IM server posts to
// its listeners, and the names of the client settings and template rows that it reads.
#ifndef _IM_DEFS_H
#define _IM_DEFS_H

#include <SupportDefs.h>

namespace IM {

// Message codes (the message's what).
enum {
	kEvent = 'IMme',			// an IM event; its kind is in kKindField
	kEventNewc = 'newc',		// a second event code, passed on like kEvent
	kErrorReport = 'IMer',		// an error report from the framework
	kSettingsChanged = 'IMs0',	// the client's settings changed: read them again
	kSettingsTemplate = 'IMst', // a client settings template
};

// Event kinds (the int32 field kKindField).
enum {
	kMessageSent = 3,
	kMessageReceived = 4,
	kStatusChanged = 5,
};

// Fields of an event.
inline constexpr const char* kKindField = "im_what";		 // int32, the event kind
inline constexpr const char* kContactField = "contact";		 // entry_ref, the People file
inline constexpr const char* kProtocolField = "protocol";	 // string
inline constexpr const char* kIdField = "id";				 // string, id on that protocol
inline constexpr const char* kMessageField = "message";		 // string (kinds 3, 4)
inline constexpr const char* kStatusField = "status";		 // string (kind 5)
inline constexpr const char* kOldStatusField = "old_status"; // string (kind 5)
// int64, given to each event by the IM server, larger for each later event. An event handed
// again after a restart has the same one. Readers of stored events ignore it.
inline constexpr const char* kSerialField = "im_serial";

// Fields of an error report (kErrorReport), which may also carry kKindField.
inline constexpr const char* kErrorTextField = "error"; // string, the error text
// kMessageField of an error report: the event message whose handling failed.

// A settings template (kSettingsTemplate) holds one message kTemplateRowField per setting.
inline constexpr const char* kTemplateRowField = "setting";
inline constexpr const char* kRowNameField = "name";			   // string
inline constexpr const char* kRowDescriptionField = "description"; // string
inline constexpr const char* kRowTypeField = "type";			   // int32 type code
inline constexpr const char* kRowDefaultField = "default";		   // the value a client starts with

// Settings every client stores; the server starts the application kAppSignatureSetting
// names at login when kAutoStartSetting is true.
inline constexpr const char* kAutoStartSetting = "auto_start"; // bool
inline constexpr const char* kAppSignatureSetting = "app_sig"; // string

} // namespace IM

#endif // _IM_DEFS_H

// The messages that the IM server posts to its listening clients: codes, kinds, field names.
#ifndef IM_EVENTS_H
#define IM_EVENTS_H

#include <SupportDefs.h>

// Message codes (the message's what).
enum {
	kIMEvent = 'IMme',			  // an IM event; its kind is in kIMWhatField
	kIMEventNewc = 'newc',		  // a second event code, logged like kIMEvent
	kIMError = 'IMer',			  // an error report from the framework
	kIMSettingsChanged = 'IMs0',  // the client's settings changed: read them again
	kIMSettingsTemplate = 'IMst', // a client settings template (only ever sent)
};

// Event kinds (the int32 field kIMWhatField).
enum {
	kIMMessageSent = 3,
	kIMMessageReceived = 4,
	kIMStatusChanged = 5,
	// Kinds whose failures the popper does not report.
	kIMUnreportedErrorKind1 = 13,
	kIMUnreportedErrorKind2 = 14,
};

// Fields of an event.
inline constexpr const char* kIMWhatField = "im_what";		   // int32, the event kind
inline constexpr const char* kIMContactField = "contact";	   // entry_ref, the People file
inline constexpr const char* kIMProtocolField = "protocol";	   // string
inline constexpr const char* kIMIdField = "id";				   // string, id on that protocol
inline constexpr const char* kIMMessageField = "message";	   // string (kinds 3, 4)
inline constexpr const char* kIMStatusField = "status";		   // string (kind 5)
inline constexpr const char* kIMOldStatusField = "old_status"; // string (kind 5)
// int32 seconds since the epoch; added by the logger when it stores an event.
inline constexpr const char* kIMTimeField = "time_t";

// Fields of an error report (kIMError); it may also carry kIMWhatField.
inline constexpr const char* kIMErrorField = "error"; // string, the error text
// kIMMessageField of an error report: the event message whose handling failed.

#endif // IM_EVENTS_H

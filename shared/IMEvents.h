// The IM vocabulary under the names the programs use: the codes, kinds and fields of the events
// the IM server posts to its listening clients and of the clients' settings. What the
// framework speaks comes from its IMDefs.h; the rest is the programs' own.
#ifndef IM_EVENTS_H
#define IM_EVENTS_H

#include <IMDefs.h>

// Message codes (the message's what).
enum {
	kIMEvent = IM::kEvent,						 // an IM event; its kind is in kIMWhatField
	kIMEventNewc = IM::kEventNewc,				 // a second event code, logged like kIMEvent
	kIMError = IM::kErrorReport,				 // an error report from the framework
	kIMSettingsChanged = IM::kSettingsChanged,	 // the client's settings changed: read them again
	kIMSettingsTemplate = IM::kSettingsTemplate, // a client settings template (only ever sent)
};

// Event kinds (the int32 field kIMWhatField).
enum {
	kIMMessageSent = IM::kMessageSent,
	kIMMessageReceived = IM::kMessageReceived,
	kIMStatusChanged = IM::kStatusChanged,
	// Kinds whose failures the popper does not report.
	kIMUnreportedErrorKind1 = 13,
	kIMUnreportedErrorKind2 = 14,
};

// Fields of an event.
inline constexpr const char* kIMWhatField = IM::kKindField;			  // int32, the event kind
inline constexpr const char* kIMContactField = IM::kContactField;	  // entry_ref, the People file
inline constexpr const char* kIMProtocolField = IM::kProtocolField;	  // string
inline constexpr const char* kIMIdField = IM::kIdField;				  // string, id on that protocol
inline constexpr const char* kIMMessageField = IM::kMessageField;	  // string (kinds 3, 4)
inline constexpr const char* kIMStatusField = IM::kStatusField;		  // string (kind 5)
inline constexpr const char* kIMOldStatusField = IM::kOldStatusField; // string (kind 5)
// int32 seconds since the epoch; added by the logger when it stores an event.
inline constexpr const char* kIMTimeField = "time_t";
// int64, the IM server's serial of the event: the logger keeps it in its records to know the
// events it has stored. Readers ignore it.
inline constexpr const char* kIMSerialField = IM::kSerialField;

// Fields of an error report (kIMError); it may also carry kIMWhatField.
inline constexpr const char* kIMErrorField = IM::kErrorTextField; // string, the error text
// kIMMessageField of an error report: the event message whose handling failed.

// Client settings: those every client stores, then the popper's texts.
inline constexpr const char* kIMAutoStartSetting = IM::kAutoStartSetting;		// bool
inline constexpr const char* kIMAppSignatureSetting = IM::kAppSignatureSetting; // string
inline constexpr const char* kIMStatusTextSetting = "status_text";				// string
inline constexpr const char* kIMMessageTextSetting = "msg_text";				// string
// The popper's do-not-disturb (bool) and how long its entries stay (int32 seconds).
inline constexpr const char* kIMPausedSetting = "paused";
inline constexpr const char* kIMTimeoutSetting = "timeout";

#endif // IM_EVENTS_H

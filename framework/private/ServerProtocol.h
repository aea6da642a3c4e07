// What the client library and the tools say to the IM server, and what it answers. Every
// request gets a kReply with kResultField (a status) and, on failure, kErrorField.
#ifndef _IM_SERVER_PROTOCOL_H
#define _IM_SERVER_PROTOCOL_H

#include <SupportDefs.h>

namespace IM {

inline constexpr const char* kServerSignature = "application/x-vnd.Parlora-server";

enum {
	// kTargetField; with kClientField, the client listens by that name: the server keeps
	// each event for it until it is acknowledged, and a later target of the same name gets
	// what is left.
	kStartListening = 'PLsl',
	// kTargetField; with kKeepField true, the events of a client that listens by name are
	// still kept for its next target.
	kStopListening = 'PLul',
	// kTargetField, kHandledField: every event up to that serial is handled. Not answered.
	kAcknowledge = 'PLak',
	kPostEvents = 'PLev',	// kEventField, one message per event, delivered in order
	kSaveTemplate = 'PLst', // kClientField, kTemplateField
	kLoadTemplate = 'PLlt', // kClientField; reply: kTemplateField
	kSaveSettings = 'PLss', // kClientField, kSettingsField
	kLoadSettings = 'PLls', // kClientField; reply: kSettingsField
	// kClientField, kNameField, kValueField (text, typed by the template); the client's
	// application is told with kSettingsChanged (IMDefs.h).
	kSetSetting = 'PLsv',
	kListClients = 'PLlc', // reply: kClientField, one per client with stored settings or template
	kReply = 'PLrp',
	// Sent, with an answer awaited, to a target of a client that listens by name before the
	// events kept for it: the target drops it unhandled, and the answer says that it runs.
	kListenerProbe = 'PLpr',
};

inline constexpr const char* kResultField = "result"; // int32 status
inline constexpr const char* kErrorField = "error";	  // string, why it failed
inline constexpr const char* kIndexField = "index";	  // int32, the refused event
inline constexpr const char* kTargetField = "target"; // messenger
inline constexpr const char* kEventField = "event";	  // message
inline constexpr const char* kClientField = "client";
inline constexpr const char* kTemplateField = "template";
inline constexpr const char* kSettingsField = "settings";
inline constexpr const char* kNameField = "name";
inline constexpr const char* kValueField = "value";
inline constexpr const char* kKeepField = "keep";	   // bool
inline constexpr const char* kHandledField = "serial"; // int64

} // namespace IM

#endif // _IM_SERVER_PROTOCOL_H

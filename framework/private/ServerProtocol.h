// What the client library and the tools say to the IM server, and what it answers. Every
// request gets a kReply with kResultField (a status) and, on failure, kErrorField.
#ifndef _IM_SERVER_PROTOCOL_H
#define _IM_SERVER_PROTOCOL_H

#include <SupportDefs.h>

namespace IM {

inline constexpr const char* kServerSignature = "application/x-vnd.Parlora-server";

enum {
	kStartListening = 'PLsl', // kTargetField
	kStopListening = 'PLul',  // kTargetField
	kPostEvents = 'PLev',	  // kEventField, one message per event, delivered in order
	kSaveTemplate = 'PLst',	  // kClientField, kTemplateField
	kLoadTemplate = 'PLlt',	  // kClientField; reply: kTemplateField
	kSaveSettings = 'PLss',	  // kClientField, kSettingsField
	kLoadSettings = 'PLls',	  // kClientField; reply: kSettingsField
	// kClientField, kNameField, kValueField (text, typed by the template); the client's
	// application is told with kSettingsChanged (IMDefs.h).
	kSetSetting = 'PLsv',
	kListClients = 'PLlc', // reply: kClientField, one per client with stored settings or template
	kReply = 'PLrp',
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

} // namespace IM

#endif // _IM_SERVER_PROTOCOL_H

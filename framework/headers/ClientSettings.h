// The framework's store of client settings: one template and one set of values per client
// name, kept by the IM server (which is started when it is not running).
#ifndef _IM_CLIENT_SETTINGS_H
#define _IM_CLIENT_SETTINGS_H

#include <SupportDefs.h>

class BMessage;

// Publishes the client's settings template ('IMst', one "setting" message per value).
status_t im_save_client_template(const char* client, const BMessage* settingsTemplate);
// Replaces `settings` with the stored values; B_ENTRY_NOT_FOUND (and an empty message)
// when nothing was ever stored.
status_t im_load_client_settings(const char* client, BMessage* settings);
status_t im_save_client_settings(const char* client, const BMessage* settings);

#endif // _IM_CLIENT_SETTINGS_H

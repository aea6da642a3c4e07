// What every client of the IM server publishes and stores: a settings template that starts
// with "auto_start" and "app_sig", and those two values when none are stored yet.
#ifndef CLIENT_TEMPLATE_H
#define CLIENT_TEMPLATE_H

#include <Message.h>

#include <initializer_list>

// A template row: the setting `name`, described, of `type`, as yet without a default.
BMessage TemplateRow(const char* name, const char* description, type_code type);

// The template of a client: "auto_start" and "app_sig" (each with the default bool true),
// then the client's own `rows`.
BMessage ClientSettingsTemplate(std::initializer_list<BMessage> rows = {});

// Adds "app_sig" = `signature` and "auto_start" = true where `settings` lacks them; what is
// there stays as it is.
void FillClientDefaults(BMessage* settings, const char* signature);

#endif // CLIENT_TEMPLATE_H

/*
 * Builds settings templates as nested BMessages, one sub-message per setting under a single
 * repeated field, and fills gaps in stored settings. A caller makes a row with TemplateRow, adds
 * its default, then hands the finished rows to ClientSettingsTemplate, which copies them in.
 */
#include "ClientTemplate.h"

#include <TypeConstants.h>

#include "IMEvents.h"

BMessage
TemplateRow(const char* name, const char* description, type_code type)
{
	BMessage row;
	row.AddString(IM::kRowNameField, name);
	row.AddString(IM::kRowDescriptionField, description);
	row.AddInt32(IM::kRowTypeField, type);
	return row;
}

BMessage
ClientSettingsTemplate(std::initializer_list<BMessage> rows)
{
	BMessage autoStart = TemplateRow(kIMAutoStartSetting, "Auto-start", B_BOOL_TYPE);
	autoStart.AddBool(IM::kRowDefaultField, true);
	// The signature's default is the bool true, not a string: what the clients have always
	// published.
	BMessage appSignature =
		TemplateRow(kIMAppSignatureSetting, "Application signature", B_STRING_TYPE);
	appSignature.AddBool(IM::kRowDefaultField, true);

	BMessage settingsTemplate(kIMSettingsTemplate);
	settingsTemplate.AddMessage(IM::kTemplateRowField, &autoStart);
	settingsTemplate.AddMessage(IM::kTemplateRowField, &appSignature);
	// Values of a repeated field keep the order they were added in, so the client's rows start at
	// index 2.
	for (const BMessage& row : rows)
		settingsTemplate.AddMessage(IM::kTemplateRowField, &row);
	return settingsTemplate;
}

void
FillClientDefaults(BMessage* settings, const char* signature)
{
	const char* storedSignature;
	// AddString on a field that exists appends a second value instead of replacing the first,
	// hence the lookup.
	if (settings->FindString(kIMAppSignatureSetting, 0, &storedSignature) != B_OK)
		settings->AddString(kIMAppSignatureSetting, signature);
	bool autoStart;
	if (settings->FindBool(kIMAutoStartSetting, &autoStart) != B_OK)
		settings->AddBool(kIMAutoStartSetting, true);
}

// IM_Flarecast: the notification popper. Publishes its settings template, then lets its one
// window show the IM server's events by the Deskbar until the application quits.
#include <Application.h>
#include <Message.h>
#include <TypeConstants.h>

#include <signal.h>

#include "ClientTemplate.h"
#include "IMClient.h"
#include "IMEvents.h"
#include "InfoWindow.h"
#include "tools/CommandLine.h"

static const char* kUsage =
	"usage: IM_Flarecast\n"
	"\n"
	"The notification popper of the Parlora IM framework: status changes, received messages\n"
	"and errors become short notices, stacked in a small window by the Deskbar, each gone\n"
	"after 5 seconds or a click; a click with the secondary button opens the contact's log.\n"
	"Its two texts are templates kept in its settings (parlora-settings get Flarecast),\n"
	"beside \"paused\" (do not disturb) and \"timeout\" (seconds). Only one runs at a time.\n";

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("IM_Flarecast", kUsage);
	if (int status = line.Answer(argc, argv); status >= 0)
		return status;
	// The templates printed at start are only for whoever started the popper: once nobody
	// reads its output any more, the write fails and the popper runs on.
	signal(SIGPIPE, SIG_IGN);

	BApplication* app = new BApplication(kFlarecastSignature);

	BMessage statusText = TemplateRow(kIMStatusTextSetting, "Status change text", B_STRING_TYPE);
	statusText.AddString(IM::kRowDefaultField, "$nickname$ is now $status$");
	BMessage messageText =
		TemplateRow(kIMMessageTextSetting, "Message received text", B_STRING_TYPE);
	messageText.AddString(IM::kRowDefaultField, "$nickname$ says $shortmsg$");
	BMessage paused = TemplateRow(kIMPausedSetting, "Do not disturb", B_BOOL_TYPE);
	paused.AddBool(IM::kRowDefaultField, false);
	BMessage timeout = TemplateRow(kIMTimeoutSetting, "Seconds a notice is shown", B_INT32_TYPE);
	timeout.AddInt32(IM::kRowDefaultField, kDefaultTimeout);
	BMessage settingsTemplate = ClientSettingsTemplate({statusText, messageText, paused, timeout});
	im_save_client_template(kFlarecastClientName, &settingsTemplate);

	// The window runs its own loop and is destroyed by the platform when it quits.
	new InfoWindow();

	app->Run();

	delete app;
	return 0;
}

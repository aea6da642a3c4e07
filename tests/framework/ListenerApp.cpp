// parlora-test-listener: a client of the IM server for the tests. It listens through an
// IM::Manager and writes what it receives, one line per message, to a file:
//
//   parlora-test-listener [--out FILE] [--name NAME] [--window] [--expect N] [--client C]
//
// --out defaults to $PARLORA_TEST_LISTENER_OUT (so that a copy started by the roster
// writes where the test reads). --window listens through a looper of its own, as the
// popper listens through its window. --expect N writes no line per event but checks that
// the events' int32 "seq" run 0..N-1 and writes one summary line when N have come.
// --client C listens by the client name C and tells the server of each event once its line
// is written.
//
// Control events ('IMme' with "name" = NAME and "command", the only codes the server passes
// on being the IM events): "stop" calls StopListening, "quit"
// locks and quits the manager, "request-quit" calls StopListening and posts the manager
// B_QUIT_REQUESTED, "exit" ends the program. Each writes "<command> done".
#include <Application.h>
#include <Entry.h>
#include <Looper.h>
#include <Message.h>
#include <String.h>

#include <Manager.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "IMDefs.h"
#include "ServerProtocol.h"

static const char* kSignature = "application/x-vnd.Parlora-test-listener";
static const uint32 kControl = 'IMme';
static const char* kCommandField = "command";

static FILE* sOut = stdout;
static const char* sName = "listener";
static int64 sExpect = -1;
static const char* sClient = NULL;

// One line for a message: its code, then its fields in order, but for the serial that the
// server gives every event.
static BString
Describe(const BMessage& message)
{
	uint32 what = message.what;
	BString line;
	line << (char)(what >> 24) << (char)(what >> 16) << (char)(what >> 8) << (char)what;
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		if (strcmp(name, IM::kSerialField) == 0)
			continue;
		for (int32 index = 0; index < count; index++) {
			line << " " << name << "=";
			int32 number;
			bool flag;
			const char* text;
			entry_ref ref;
			BMessage nested;
			if (message.FindInt32(name, index, &number) == B_OK)
				line << (int)number;
			else if (message.FindBool(name, index, &flag) == B_OK)
				line << (flag ? "true" : "false");
			else if (message.FindString(name, index, &text) == B_OK)
				line << text;
			else if (message.FindRef(name, index, &ref) == B_OK)
				line << (ref.name != NULL ? ref.name : "");
			else if (message.FindMessage(name, index, &nested) == B_OK)
				line << "{" << Describe(nested) << "}";
			else
				line << "?";
		}
	}
	return line;
}

static void
WriteLine(const char* prefix, const BString& line)
{
	fprintf(sOut, "%s%s\n", prefix, line.String());
	fflush(sOut);
}

// Where the events arrive: the application itself, or a looper of its own.
class Receiver
{
public:
	Receiver() : fCount(0), fFault(false) {}

	void Receive(BMessage* message, IM::Manager* manager)
	{
		if (message->what == IM::kListenerProbe)
			return;
		_Receive(message, manager);
		if (sClient != NULL)
			manager->Handled(message);
	}

private:
	void _Receive(BMessage* message, IM::Manager* manager)
	{
		if (message->what == kControl && message->HasString(kCommandField)) {
			_Control(message, manager);
			return;
		}
		if (sExpect < 0) {
			WriteLine("", Describe(*message));
			return;
		}
		int32 seq = -1;
		if (!fFault && (message->FindInt32("seq", &seq) != B_OK || seq != fCount)) {
			fFault = true;
			fFaultText.SetToFormat("event %lld has seq %d", (long long)fCount, (int)seq);
		}
		if (++fCount == sExpect) {
			if (fFault)
				WriteLine("", BString("received ") << (int)fCount << ", " << fFaultText);
			else
				WriteLine("", BString("received ") << (int)fCount << " in order");
			be_app->PostMessage(B_QUIT_REQUESTED);
		}
	}

	void _Control(BMessage* message, IM::Manager* manager)
	{
		const char* name;
		const char* command;
		if (message->FindString("name", &name) != B_OK || strcmp(name, sName) != 0 ||
			message->FindString(kCommandField, &command) != B_OK)
			return;
		if (strcmp(command, "stop") == 0)
			manager->StopListening();
		else if (strcmp(command, "quit") == 0) {
			if (manager->Lock())
				manager->Quit();
		} else if (strcmp(command, "request-quit") == 0) {
			manager->StopListening();
			BMessenger(manager).SendMessage(B_QUIT_REQUESTED);
		} else if (strcmp(command, "exit") == 0)
			be_app->PostMessage(B_QUIT_REQUESTED);
		else
			return;
		WriteLine("", BString(command) << " done");
	}

	int64 fCount;
	bool fFault;
	BString fFaultText;
};

class ListenerLooper : public BLooper
{
public:
	ListenerLooper() : BLooper("listener window"), fManager(NULL) {}

	void SetManager(IM::Manager* manager) { fManager = manager; }

	virtual void MessageReceived(BMessage* message) { fReceiver.Receive(message, fManager); }

private:
	IM::Manager* fManager;
	Receiver fReceiver;
};

class ListenerApp : public BApplication
{
public:
	ListenerApp(bool window) : BApplication(kSignature), fLooper(NULL), fManager(NULL)
	{
		if (window) {
			fLooper = new ListenerLooper();
			fLooper->Run();
			fManager = new IM::Manager(BMessenger(fLooper));
			fLooper->SetManager(fManager);
		} else
			fManager = new IM::Manager(BMessenger(this));
		status_t status =
			sClient != NULL ? fManager->StartListening(sClient) : fManager->StartListening();
		WriteLine("", status == B_OK ? BString("listening")
									 : BString("cannot listen: ") << strerror(status));
	}

	virtual ~ListenerApp()
	{
		if (fManager->Lock())
			fManager->Quit();
		if (fLooper != NULL && fLooper->Lock())
			fLooper->Quit();
	}

	virtual void MessageReceived(BMessage* message)
	{
		// The platform's own messages start with '_'.
		if ((message->what >> 24) == '_' || message->what == B_SILENT_RELAUNCH) {
			BApplication::MessageReceived(message);
			return;
		}
		if (fLooper != NULL) {
			if (message->what != IM::kListenerProbe)
				WriteLine("app ", Describe(*message));
		} else
			fReceiver.Receive(message, fManager);
	}

private:
	ListenerLooper* fLooper;
	IM::Manager* fManager;
	Receiver fReceiver;
};

int
main(int argc, char** argv)
{
	const char* out = getenv("PARLORA_TEST_LISTENER_OUT");
	bool window = false;
	for (int i = 1; i < argc; i++) {
		if (strcmp(argv[i], "--out") == 0 && i + 1 < argc)
			out = argv[++i];
		else if (strcmp(argv[i], "--name") == 0 && i + 1 < argc)
			sName = argv[++i];
		else if (strcmp(argv[i], "--expect") == 0 && i + 1 < argc)
			sExpect = atoll(argv[++i]);
		else if (strcmp(argv[i], "--window") == 0)
			window = true;
		else if (strcmp(argv[i], "--client") == 0 && i + 1 < argc)
			sClient = argv[++i];
		else {
			fprintf(stderr, "parlora-test-listener: unexpected argument %s\n", argv[i]);
			return 1;
		}
	}
	if (out != NULL && (sOut = fopen(out, "a")) == NULL) {
		perror(out);
		return 1;
	}
	ListenerApp app(window);
	app.Run();
	return 0;
}

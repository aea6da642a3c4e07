// A small application for the tests of messages between processes and of launching.
// It logs every message it gets (one line: the code, then details) to the file named by
// $BE_TEST_PEER_LOG, and answers:
//   'ECHO'  reply with the same fields plus "team"
//   'SEQ '  counts; an "index" out of order is remembered
//   'DONE'  reply with "count" and "in_order"
//   'SEND'  sends 'PING' to the messenger in "target" and replies with the status
//   'HANG'  logged, then never returns (for a peer that dies while a sender waits, or a
//           stuck application)
//   'BYE '  replies, then ends at once: exit() when "exit" is true, else quits
//   'QUIT'  quits
#include <Application.h>
#include <Entry.h>
#include <Message.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace {

class PeerApp : public BApplication
{
public:
	PeerApp(const char* signature) : BApplication(signature) {}

	void ReadyToRun() override { _Log("_RTR", ""); }

	void ArgvReceived(int32 argc, char** argv) override
	{
		std::string details;
		for (int32 i = 1; i < argc; i++)
			details += std::string(" ") + argv[i];
		_Log("_ARG", details.c_str());
	}

	void RefsReceived(BMessage* message) override
	{
		std::string details;
		entry_ref ref;
		for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++)
			details += std::string(" ") + ref.name;
		_Log("_RRC", details.c_str());
	}

	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
		case 'ECHO': {
			BMessage reply(*message);
			reply.what = 'ECHR';
			reply.AddInt32("team", getpid());
			message->SendReply(&reply);
			break;
		}
		case 'SEQ ': {
			int32 index = -1;
			message->FindInt32("index", &index);
			if (index != fCount)
				fInOrder = false;
			fCount++;
			break;
		}
		case 'DONE': {
			BMessage reply('DONR');
			reply.AddInt32("count", fCount);
			reply.AddBool("in_order", fInOrder);
			message->SendReply(&reply);
			break;
		}
		case 'SEND': {
			BMessenger target;
			message->FindMessenger("target", &target);
			BMessage reply('SNDR');
			reply.AddInt32("status", target.SendMessage('PING'));
			message->SendReply(&reply);
			break;
		}
		case 'BYE ': {
			BMessage reply('BYER');
			message->SendReply(&reply);
			if (message->GetBool("exit", false))
				exit(0);
			Quit();
			break;
		}
		case 'HANG':
			_Log("HANG", "");
			while (true)
				snooze(1000000);
		case 'QUIT':
			Quit();
			break;
		default: {
			char code[5] = {(char)(message->what >> 24), (char)(message->what >> 16),
							(char)(message->what >> 8), (char)message->what, 0};
			_Log(code, "");
			BApplication::MessageReceived(message);
			break;
		}
		}
	}

private:
	void _Log(const char* code, const char* details)
	{
		const char* path = getenv("BE_TEST_PEER_LOG");
		if (path == NULL)
			return;
		FILE* file = fopen(path, "a");
		if (file == NULL)
			return;
		fprintf(file, "%d %s%s\n", getpid(), code, details);
		fclose(file);
	}

	int32 fCount = 0;
	bool fInOrder = true;
};

} // namespace

#ifndef PEER_SIGNATURE
#define PEER_SIGNATURE "application/x-vnd.test-peer"
#endif

int
main(int argc, char** argv)
{
	PeerApp app(PEER_SIGNATURE);
	app.Run();
	return 0;
}

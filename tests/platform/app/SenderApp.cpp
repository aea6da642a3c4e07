// Sends numbered 'SEQ ' messages to a messenger and ends at once, the way a launcher or a
// tool does:
//   be-test-sender return|exit|tool COUNT TEAM PORT TOKEN
// "return" deletes its BApplication and returns from main, "exit" calls exit() with the
// application still there, "tool" never makes one.
#include <Application.h>
#include <Message.h>
#include <Messenger.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

int
main(int argc, char** argv)
{
	if (argc != 6) {
		fprintf(stderr, "usage: %s return|exit|tool COUNT TEAM PORT TOKEN\n", argv[0]);
		return 2;
	}
	const char* mode = argv[1];
	int32 count = atoi(argv[2]);
	BMessenger target;
	target.SetTo(atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));

	BApplication* app = NULL;
	if (strcmp(mode, "tool") != 0)
		app = new BApplication("application/x-vnd.test-sender");
	for (int32 i = 0; i < count; i++) {
		BMessage message('SEQ ');
		message.AddInt32("index", i);
		// Enough bytes that the frames fill the outgoing buffer several times.
		message.AddString("padding", std::string(i % 500, 'x').c_str());
		status_t status = target.SendMessage(&message);
		if (status != B_OK) {
			fprintf(stderr, "message %d: %s\n", (int)i, strerror(status));
			return 1;
		}
	}
	if (strcmp(mode, "exit") == 0)
		exit(0);
	delete app;
	return 0;
}

// parlora-server: the IM server, a background application.
#include "ParloraServer.h"

int
main()
{
	ParloraServer server;
	server.Run();
	return 0;
}

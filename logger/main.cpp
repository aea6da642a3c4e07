#include "logger.h"

int
main()
{
	LoggerApp app;
	app.Run();
	return 0;
}

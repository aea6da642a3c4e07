#include "LogViewApp.h"

int
main()
{
	LogViewApp* app = new LogViewApp();
	app->Run();
	delete app;
	return 0;
}

// The headless back end: windows live in memory only, on a virtual screen of $BE_SCREEN
// ("WIDTHxHEIGHT", default 1280x800). Focus and stacking are kept by the base, which honours
// avoidFocus, avoidFront and the workspaces; the traits of decoration and of the desktop
// (titled, resizable, dialog, utility, inTaskBar) have nothing to show in memory.
#include "interface/Display.h"

#include <stdio.h>
#include <stdlib.h>

namespace BPrivate {

class HeadlessDisplay : public Display
{
public:
	HeadlessDisplay()
	{
		const char* size = getenv("BE_SCREEN");
		if (size != NULL && !ParseScreenSize(size, fWidth, fHeight)) {
			fprintf(stderr, "BE_SCREEN=%s is not WIDTHxHEIGHT; using 1280x800\n", size);
			fWidth = 1280;
			fHeight = 800;
		}
	}

	const char* Name() const override { return "headless"; }
	DisplayRect ScreenFrame() override { return DisplayRect{0, 0, fWidth - 1, fHeight - 1}; }

private:
	int32 fWidth = 1280;
	int32 fHeight = 800;
};

Display*
CreateHeadlessDisplay()
{
	return new HeadlessDisplay;
}

} // namespace BPrivate

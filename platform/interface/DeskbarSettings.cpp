// Reading and writing the layer's Deskbar settings file.
#include "interface/DeskbarSettings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "storage/BootVolume.h"

namespace BPrivate {

namespace {

// The index of a name is the numeric value of its deskbar_location: parsing casts the index to the
// enum and naming indexes with the enum. Reordering the names would change what existing files
// mean.
const char* const kLocationNames[] = {"top",	   "bottom",	  "left-top",
									  "right-top", "left-bottom", "right-bottom"};

} // namespace

std::string
DeskbarSettingsPath()
{
	return HostPath("/boot/home/config/settings/deskbar_settings");
}

// Without a file the loop does not run, and the defaults come back with present false. Lines with
// an unknown key or unusable values are skipped and keep what was set before; when a key repeats,
// the last usable line wins.
DeskbarSettings
ReadDeskbarSettings()
{
	DeskbarSettings settings;
	std::ifstream file(DeskbarSettingsPath());
	settings.present = file.is_open();
	std::string line;
	while (std::getline(file, line)) {
		std::istringstream words(line);
		std::string key;
		words >> key;
		if (key == "location") {
			std::string value;
			deskbar_location location;
			if (words >> value && ParseDeskbarLocation(value.c_str(), location))
				settings.location = location;
		} else if (key == "expanded") {
			int value;
			if (words >> value)
				settings.expanded = value != 0;
		} else if (key == "frame") {
			float left, top, right, bottom;
			// A frame counts only with four numbers in order: "frame 0 0 100 20" is taken, while
			// "frame 100 0 0 20" is ignored and leaves hasFrame as it was.
			if (words >> left >> top >> right >> bottom && left <= right && top <= bottom) {
				settings.frame = BRect(left, top, right, bottom);
				settings.hasFrame = true;
			}
		}
	}
	return settings;
}

status_t
WriteDeskbarSettings(const DeskbarSettings& settings)
{
	std::string path = DeskbarSettingsPath();
	std::error_code error;
	// A directory that could not be made shows up at the open below, which then returns
	// B_PERMISSION_DENIED.
	std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
	// Written beside and renamed, so a reader never sees half a file.
	std::string temporary = path + ".new";
	{
		std::ofstream file(temporary, std::ios::trunc);
		if (!file)
			return B_PERMISSION_DENIED;
		file << "location " << DeskbarLocationName(settings.location) << "\n";
		file << "expanded " << (settings.expanded ? 1 : 0) << "\n";
		if (settings.hasFrame) {
			file << "frame " << settings.frame.left << " " << settings.frame.top << " "
				 << settings.frame.right << " " << settings.frame.bottom << "\n";
		}
		// Flushing before the rename reports a failed write while the old settings file is still
		// in place. The end of the block then closes the stream.
		if (!file.flush())
			return B_IO_ERROR;
	}
	if (rename(temporary.c_str(), path.c_str()) != 0)
		return B_IO_ERROR;
	return B_OK;
}

// Edges are inclusive, hence the ones added and subtracted. With area.bottom at 767 and a strip 20
// high, the top would be 748, and rows 748 to 767 make 20.
BRect
DefaultDeskbarFrame(deskbar_location location, BRect area)
{
	switch (location) {
	case B_DESKBAR_TOP:
		return BRect(area.left, area.top, area.right, area.top + kDeskbarStripHeight - 1);
	case B_DESKBAR_BOTTOM:
		return BRect(area.left, area.bottom - kDeskbarStripHeight + 1, area.right, area.bottom);
	case B_DESKBAR_LEFT_TOP:
		return BRect(area.left, area.top, area.left + kDeskbarWidth - 1,
					 area.top + kDeskbarHeight - 1);
	case B_DESKBAR_LEFT_BOTTOM:
		return BRect(area.left, area.bottom - kDeskbarHeight + 1, area.left + kDeskbarWidth - 1,
					 area.bottom);
	case B_DESKBAR_RIGHT_BOTTOM:
		return BRect(area.right - kDeskbarWidth + 1, area.bottom - kDeskbarHeight + 1, area.right,
					 area.bottom);
	case B_DESKBAR_RIGHT_TOP:
	default:
		return BRect(area.right - kDeskbarWidth + 1, area.top, area.right,
					 area.top + kDeskbarHeight - 1);
	}
}

// Takes a name in either case or its number, so "RIGHT-TOP" and "3" give the same location. When
// it returns false, location is untouched.
bool
ParseDeskbarLocation(const char* text, deskbar_location& location)
{
	if (text == NULL)
		return false;
	for (int32 i = 0; i < 6; i++) {
		if (strcasecmp(text, kLocationNames[i]) == 0) {
			location = deskbar_location(i);
			return true;
		}
	}
	char* end;
	long number = strtol(text, &end, 10);
	// The first test catches text without digits, the second trailing characters as in "3x".
	if (end == text || *end != '\0' || number < 0 || number > 5)
		return false;
	location = deskbar_location(number);
	return true;
}

const char*
DeskbarLocationName(deskbar_location location)
{
	// Values outside the table get the name of the default corner instead of indexing past its
	// ends.
	if (location < 0 || location > 5)
		return "right-top";
	return kLocationNames[location];
}

} // namespace BPrivate

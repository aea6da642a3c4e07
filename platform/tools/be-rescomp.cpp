// be-rescomp: turns an application's resource file into a C++ source that puts the
// resources into the executable's "be_resources" section, and registers a built
// application in the MIME database. Used by the build (cmake/BeResources.cmake).
//
// The resource file, one statement per line ('#' starts a comment):
//   signature application/x-vnd.example
//   flags exclusive background        (single, multiple, exclusive, background, argv_only)
//   type text/plain                   (a supported type; repeat the line for more)
//   large_icon data/example-32.png    (32x32 PNG, relative to --root)
//   mini_icon data/example-16.png     (16x16 PNG)
//
// The third form turns named icon pairs (DIR/NAME-32.png and DIR/NAME-16.png) into a source
// that defines, for the prefix P: `const char* const PNames[]` (ending with NULL),
// `const unsigned char PLarge[][1024]` and `const unsigned char PMini[][256]`, in B_CMAP8.
#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <MimeType.h>
#include <Roster.h>

#include <stdio.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/AppRegistration.h"
#include "app/AppResources.h"
#include "interface/PngFile.h"
#include "tools/CommandLine.h"

namespace {

// Converts resource descriptions and PNG icons into C++ source, or registers and unregisters a
// built executable. For a resource file, ParseResources fills an AppResources, with ReadIcon
// turning the images into palette indexes, and WriteSource flattens the result into a byte array.
// For named icons, WriteIconSource reads all pairs and writes three tables. These helpers return
// false with a text in error, which main prints before it ends with status 1. Both writers open
// the output only once their data is complete, so bad input does not truncate an earlier output
// file.
const char* kUsage =
	"usage: be-rescomp [--root DIR] -o OUTPUT.cpp RESOURCE_FILE\n"
	"       be-rescomp --register EXECUTABLE\n"
	"       be-rescomp --unregister EXECUTABLE\n"
	"       be-rescomp --icons PREFIX --root DIR -o OUTPUT.cpp NAME...\n"
	"The first form writes a C++ source that carries the application's resources\n"
	"(signature, launch flags, supported types, 32x32 and 16x16 icons in B_CMAP8);\n"
	"the second tells the MIME database about a built application, the third takes back\n"
	"what the second told of that executable; the last writes a C++ source with the\n"
	"named icons DIR/NAME-32.png and DIR/NAME-16.png in B_CMAP8.\n";

// The B_CMAP8 index for a colour: the exact entry, else the map's nearest.
uint8
IndexFor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	// The palette has no partial transparency, so alpha is cut in the middle: 127 becomes
	// transparent, 128 opaque.
	if (alpha < 128)
		return B_TRANSPARENT_MAGIC_CMAP8;
	const color_map* map = system_colors();
	// Index 255 is left out because it is the transparent value; an opaque pixel must not match
	// it.
	for (int32 i = 0; i < 255; i++) {
		const rgb_color& entry = map->color_list[i];
		if (entry.red == red && entry.green == green && entry.blue == blue)
			return (uint8)i;
	}
	// The map is indexed with the top five bits of each channel. Red 255, green 128, blue 0 give
	// 31, 16 and 0, so the index is 31744 + 512 + 0 = 32256. Colours that differ only in their low
	// three bits share a slot, which is why the exact search comes first.
	return map->index_map[((red >> 3) << 10) | ((green >> 3) << 5) | (blue >> 3)];
}

bool
ReadIcon(const std::string& path, int32 size, std::vector<uint8>& icon, std::string& error)
{
	BPrivate::DisplayImage image;
	std::string reason;
	if (BPrivate::ReadPng(path, image, &reason) != B_OK) {
		error = path + ": " + reason;
		return false;
	}
	// The generated icon tables have fixed rows of 1024 and 256 bytes, one byte per pixel, so an
	// image of another size is refused and not scaled.
	if (image.width != size || image.height != size) {
		error = path + ": the icon must be " + std::to_string(size) + "x" + std::to_string(size) +
				" pixels, not " + std::to_string(image.width) + "x" + std::to_string(image.height);
		return false;
	}
	icon.resize(image.pixels.size());
	for (size_t i = 0; i < image.pixels.size(); i++) {
		uint32 pixel = image.pixels[i];
		// A pixel holds alpha in its top byte, then red, green and blue: 0xff336699 is opaque with
		// red 0x33, green 0x66 and blue 0x99.
		icon[i] = IndexFor((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff, pixel >> 24);
	}
	return true;
}

bool
ParseFlags(std::istringstream& words, uint32& flags, std::string& error)
{
	// Every flags line starts again from single launch, so a second line replaces the first, and a
	// line without words means single launch.
	flags = B_SINGLE_LAUNCH;
	std::string word;
	while (words >> word) {
		// The three launch modes share the bits of B_LAUNCH_MASK, so the old mode is cleared
		// before the new one is set: "exclusive multiple" ends as multiple. The other two flags
		// only add their bits and combine with any mode.
		if (word == "single")
			flags = (flags & ~B_LAUNCH_MASK) | B_SINGLE_LAUNCH;
		else if (word == "multiple")
			flags = (flags & ~B_LAUNCH_MASK) | B_MULTIPLE_LAUNCH;
		else if (word == "exclusive")
			flags = (flags & ~B_LAUNCH_MASK) | B_EXCLUSIVE_LAUNCH;
		else if (word == "background")
			flags |= B_BACKGROUND_APP;
		else if (word == "argv_only")
			flags |= B_ARGV_ONLY;
		else {
			error = "unknown flag \"" + word + "\"";
			return false;
		}
	}
	return true;
}

bool
ParseResources(const std::string& path, const std::string& root, BPrivate::AppResources& resources,
			   std::string& error)
{
	std::ifstream file(path);
	if (!file) {
		error = path + ": cannot read it";
		return false;
	}
	std::string line;
	// Blank and comment lines are counted too, so the number in an error message matches the line
	// in an editor.
	for (int number = 1; std::getline(file, line); number++) {
		std::string where = path + ":" + std::to_string(number) + ": ";
		// The cut is made wherever a '#' stands, even inside a word, so no value can contain one.
		size_t comment = line.find('#');
		if (comment != std::string::npos)
			line.erase(comment);
		std::istringstream words(line);
		std::string key, value;
		if (!(words >> key))
			continue;
		// Handled ahead of the checks below, which demand exactly one value, because flags takes
		// any number of words.
		if (key == "flags") {
			if (!ParseFlags(words, resources.flags, error)) {
				error = where + error;
				return false;
			}
			resources.hasFlags = true;
			continue;
		}
		if (!(words >> value)) {
			error = where + "\"" + key + "\" needs a value";
			return false;
		}
		std::string rest;
		// Words are split at white space and there is no quoting, so an icon path with a space in
		// it ends up here.
		if (words >> rest) {
			error = where + "one value only after \"" + key + "\"";
			return false;
		}
		if (key == "signature" || key == "type") {
			if (!BMimeType::IsValid(value.c_str())) {
				error = where + "\"" + value + "\" is no valid MIME type";
				return false;
			}
			// A later signature replaces an earlier one, while types pile up in file order,
			// duplicates included.
			if (key == "signature")
				resources.signature = value;
			else
				resources.supportedTypes.push_back(value);
		} else if (key == "large_icon" || key == "mini_icon") {
			// value holds at least one character after the successful read above, so value[0]
			// exists. Absolute paths are used as they are, others are taken relative to root.
			std::string image = value[0] == '/' ? value : root + "/" + value;
			bool large = key == "large_icon";
			if (!ReadIcon(image, large ? 32 : 16, large ? resources.largeIcon : resources.miniIcon,
						  error)) {
				error = where + error;
				return false;
			}
		} else {
			error = where + "unknown statement \"" + key + "\"";
			return false;
		}
	}
	// Checked after the loop because statements may come in any order. The 12 characters of
	// "application/" are compared without regard to case; "text/plain" is a valid MIME type but
	// fails here.
	if (resources.signature.empty() ||
		strncasecmp(resources.signature.c_str(), "application/", 12)) {
		error = path + ": needs a signature \"application/...\"";
		return false;
	}
	return true;
}

bool
WriteSource(const std::string& path, const BPrivate::AppResources& resources, std::string& error)
{
	BMessage message;
	BPrivate::ResourcesToMessage(resources, &message);
	ssize_t size = message.FlattenedSize();
	// The size can be an error code, so a negative one must not reach the string's constructor;
	// the test below then reports it.
	std::string blob(size > 0 ? size : 0, '\0');
	if (size <= 0 || message.Flatten(blob.data(), size) != B_OK) {
		error = "cannot flatten the resources";
		return false;
	}
	std::ostringstream source;
	// Nothing in the generated source refers to the array, so "used" is needed to stop the
	// compiler from dropping it.
	source << "// Generated by be-rescomp from the application's resource file.\n"
		   << "__attribute__((section(\"" BE_RESOURCES_SECTION "\"), used, aligned(8)))\n"
		   << "static const unsigned char kResources[" << blob.size() << "] = {";
	// The cast to uint8 comes first because char may be signed: byte 0xff would otherwise print as
	// 4294967295 instead of 255.
	for (size_t i = 0; i < blob.size(); i++)
		source << (i % 16 == 0 ? "\n\t" : " ") << (unsigned)(uint8)blob[i] << ",";
	source << "\n};\n";
	std::ofstream file(path, std::ios::trunc);
	file << source.str();
	// A failed open leaves the stream in a failed state, so this one test catches open and write
	// errors alike.
	if (!file.flush()) {
		error = path + ": cannot write it";
		return false;
	}
	return true;
}

// Writes one row of a two-dimensional array, sixteen numbers to a line. The comma after the
// closing brace lets rows follow each other directly.
void
WriteBytes(std::ostream& source, const std::vector<uint8>& bytes)
{
	source << "{";
	for (size_t i = 0; i < bytes.size(); i++)
		source << (i % 16 == 0 ? "\n\t\t" : " ") << (unsigned)bytes[i] << ",";
	source << "\n\t},\n";
}

bool
WriteIconSource(const std::string& path, const std::string& prefix, const std::string& root,
				const std::vector<std::string>& names, std::string& error)
{
	// The three lists grow together, so index i means the same icon in each. Only the names get a
	// closing nullptr, by which a reader can find the end of all three.
	std::ostringstream nameList, large, mini;
	for (const std::string& name : names) {
		std::vector<uint8> largeIcon, miniIcon;
		if (!ReadIcon(root + "/" + name + "-32.png", 32, largeIcon, error) ||
			!ReadIcon(root + "/" + name + "-16.png", 16, miniIcon, error)) {
			return false;
		}
		nameList << "\t\"" << name << "\",\n";
		large << "\t";
		WriteBytes(large, largeIcon);
		mini << "\t";
		WriteBytes(mini, miniIcon);
	}
	std::ofstream file(path, std::ios::trunc);
	// A const object at namespace scope is local to its source file in C++; "extern" makes the
	// tables visible to others.
	file << "// Generated by be-rescomp from the icons in " << root << ".\n"
		 << "extern const char* const " << prefix << "Names[] = {\n"
		 << nameList.str() << "\tnullptr,\n};\n"
		 << "extern const unsigned char " << prefix << "Large[][1024] = {\n"
		 << large.str() << "};\n"
		 << "extern const unsigned char " << prefix << "Mini[][256] = {\n"
		 << mini.str() << "};\n";
	if (!file.flush()) {
		error = path + ": cannot write it";
		return false;
	}
	return true;
}

} // namespace

int
main(int argc, char** argv)
{
	BPrivate::CommandLine line("be-rescomp", kUsage);
	const char *rootOption, *outputOption, *registerOption, *unregisterOption, *iconOption;
	line.AddValue("--root", &rootOption);
	line.AddValue("-o", &outputOption);
	line.AddValue("--register", &registerOption);
	line.AddValue("--unregister", &unregisterOption);
	line.AddValue("--icons", &iconOption);
	if (int status = line.Parse(argc, argv); status >= 0)
		return status;
	std::string root = rootOption != NULL ? rootOption : ".";
	std::string output = outputOption != NULL ? outputOption : "";
	std::string registerPath = registerOption != NULL ? registerOption : "";
	std::string iconPrefix = iconOption != NULL ? iconOption : "";
	std::string input;
	std::vector<std::string> iconNames;
	// With an icon prefix every operand is an icon name; otherwise a single operand is allowed,
	// the resource file. An empty prefix counts as none.
	if (!iconPrefix.empty())
		iconNames.assign(line.Operands().begin(), line.Operands().end());
	else if (line.Operands().size() > 1)
		return line.Error(std::string("unexpected argument \"") + line.Operands()[1] + "\"");
	else if (!line.Operands().empty())
		input = line.Operands()[0];
	// The forms are tried in a fixed order, so --register wins over --unregister, and both win
	// over --icons and a resource file.
	if (!registerPath.empty()) {
		status_t status = BPrivate::RegisterApplication(registerPath.c_str());
		if (status != B_OK) {
			fprintf(stderr, "be-rescomp: cannot register %s: %s\n", registerPath.c_str(),
					be_strerror(status));
			return 1;
		}
		return 0;
	}
	if (unregisterOption != NULL) {
		status_t status = BPrivate::UnregisterApplication(unregisterOption);
		if (status != B_OK) {
			fprintf(stderr, "be-rescomp: cannot unregister %s: %s\n", unregisterOption,
					be_strerror(status));
			return 1;
		}
		return 0;
	}
	std::string error;
	if (!iconPrefix.empty()) {
		if (output.empty() || iconNames.empty())
			return line.Usage();
		if (!WriteIconSource(output, iconPrefix, root, iconNames, error)) {
			fprintf(stderr, "be-rescomp: %s\n", error.c_str());
			return 1;
		}
		return 0;
	}
	if (input.empty() || output.empty())
		return line.Usage();
	BPrivate::AppResources resources;
	// WriteSource runs only if parsing succeeded; whichever step fails has filled error.
	if (!ParseResources(input, root, resources, error) || !WriteSource(output, resources, error)) {
		fprintf(stderr, "be-rescomp: %s\n", error.c_str());
		return 1;
	}
	return 0;
}

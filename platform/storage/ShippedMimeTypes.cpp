// Installs the MIME types the desktop ships (data/mime/shipped-types, built in).
#include "storage/MimeDatabase.h"

#include <Message.h>
#include <MimeType.h>
#include <Node.h>
#include <TypeConstants.h>

#include <stdlib.h>
#include <string.h>

#include <sstream>
#include <string>
#include <vector>

extern const char kShippedMimeTypesText[];

namespace BPrivate {

namespace {

// Strips blanks and tabs at both ends: "  a b " has start 2 and end 4 and gives "a b". Text of
// blanks alone gives an empty string.
std::string
Trimmed(const std::string& text)
{
	size_t start = text.find_first_not_of(" \t");
	if (start == std::string::npos)
		return std::string();
	size_t end = text.find_last_not_of(" \t");
	return text.substr(start, end - start + 1);
}

// An empty field between two bars is kept, but nothing follows a closing bar: "a||b" gives three
// fields, "a|b|" two.
std::vector<std::string>
Fields(const std::string& text)
{
	std::vector<std::string> fields;
	std::stringstream stream(text);
	std::string field;
	while (std::getline(stream, field, '|'))
		fields.push_back(Trimmed(field));
	return fields;
}

// The fields are name, public name, four-character type, width, alignment and flags. A call adds
// one item under each name in the message, so the same index describes one attribute throughout.
status_t
AddAttribute(BMessage& info, const std::string& line)
{
	std::vector<std::string> fields = Fields(line);
	if (fields.size() != 6 || fields[2].size() != 4)
		return B_BAD_DATA;
	const std::string& code = fields[2];
	// The first character goes into the highest byte: "CSTR" becomes 0x43535452. The uint8 casts
	// keep characters above 127 from being sign-extended.
	type_code type = (type_code)(uint8)code[0] << 24 | (type_code)(uint8)code[1] << 16 |
					 (type_code)(uint8)code[2] << 8 | (type_code)(uint8)code[3];
	// Words other than "right" and "center" give 0.
	int32 alignment = fields[4] == "right" ? 1 : fields[4] == "center" ? 2 : 0;
	const std::string& flags = fields[5];
	info.AddString("attr:name", fields[0].c_str());
	info.AddString("attr:public_name", fields[1].c_str());
	info.AddInt32("attr:type", type);
	info.AddBool("attr:viewable", flags.find("viewable") != std::string::npos);
	info.AddBool("attr:editable", flags.find("editable") != std::string::npos);
	info.AddBool("attr:extra", flags.find("extra") != std::string::npos);
	info.AddInt32("attr:width", atoi(fields[3].c_str()));
	info.AddInt32("attr:alignment", alignment);
	info.AddBool("attr:public", flags.find("public") != std::string::npos);
	return B_OK;
}

} // namespace

// Parses the whole text before writing, so malformed text installs nothing. A failure while
// writing returns at once and leaves the types before it in place.
status_t
InstallShippedMimeTypes(const std::string& folder)
{
	// Written straight into the new folder: BMimeType would look for the database itself.
	struct Shipped
	{
		std::string type;
		std::string shortDescription;
		std::string longDescription;
		BMessage info;
	};
	std::vector<Shipped> types;
	std::stringstream text(kShippedMimeTypesText);
	std::string line;
	while (std::getline(text, line)) {
		line = Trimmed(line);
		if (line.empty() || line[0] == '#')
			continue;
		// The key ends at the first blank; a line without one is a key with an empty value.
		size_t space = line.find(' ');
		std::string key = line.substr(0, space);
		std::string value = space == std::string::npos ? "" : Trimmed(line.substr(space));
		if (key == "type") {
			types.emplace_back();
			types.back().type = value;
			continue;
		}
		// Lines describe the latest type above them, so one before the first type is an error.
		if (types.empty())
			return B_BAD_DATA;
		Shipped& current = types.back();
		if (key == "short")
			current.shortDescription = value;
		else if (key == "long")
			current.longDescription = value;
		else if (key != "attr" || AddAttribute(current.info, value) != B_OK)
			return B_BAD_DATA;
	}

	for (Shipped& shipped : types) {
		status_t status = InstallMimeType(folder, shipped.type.c_str());
		if (status != B_OK)
			return status;
		BNode node;
		status = OpenHostNode(MimeTypeNodePath(folder, shipped.type.c_str()), node);
		if (status != B_OK)
			return status;
		// Holds a byte count or a negative error; the later writes are skipped once it is
		// negative.
		ssize_t written = B_OK;
		if (!shipped.shortDescription.empty()) {
			// The size includes the closing NUL, so it is stored with the text.
			written = node.WriteAttr(kMimeShortDescriptionAttr, B_STRING_TYPE, 0,
									 shipped.shortDescription.c_str(),
									 shipped.shortDescription.size() + 1);
		}
		if (written >= 0 && !shipped.longDescription.empty()) {
			written =
				node.WriteAttr(kMimeLongDescriptionAttr, B_STRING_TYPE, 0,
							   shipped.longDescription.c_str(), shipped.longDescription.size() + 1);
		}
		if (written >= 0 && !shipped.info.IsEmpty()) {
			ssize_t size = shipped.info.FlattenedSize();
			// A negative size is an error code, which must not reach the vector as a huge length.
			std::vector<char> flat(size > 0 ? size : 0);
			written = size < 0 ? size : shipped.info.Flatten(flat.data(), size);
			if (written >= 0)
				written = node.WriteAttr(kMimeAttrInfoAttr, B_MESSAGE_TYPE, 0, flat.data(), size);
		}
		if (written < 0)
			return written;
	}
	return B_OK;
}

} // namespace BPrivate

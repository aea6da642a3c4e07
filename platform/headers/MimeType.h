// BMimeType: a MIME type string, and what the MIME database keeps for it.
#ifndef _MIME_TYPE_H
#define _MIME_TYPE_H

#include <StorageDefs.h>

#include <string>

class BBitmap;
class BMessage;
class BNode;
struct entry_ref;

enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16,
};

enum app_verb {
	B_OPEN = 0,
};

extern const char* B_APP_MIME_TYPE;
extern const char* B_FILE_MIME_TYPE;
extern const char* B_DIRECTORY_MIME_TYPE;
extern const char* B_META_MIME_TYPE;

class BMimeType
{
public:
	BMimeType();
	BMimeType(const char* type);
	virtual ~BMimeType();

	status_t SetTo(const char* type);
	void Unset();
	// B_OK, B_NO_INIT, or B_BAD_VALUE for a string that is no valid type.
	status_t InitCheck() const;

	// The string as given (case kept); null when not set up.
	const char* Type() const;
	bool IsValid() const;
	static bool IsValid(const char* type);
	bool IsSupertypeOnly() const;
	status_t GetSupertype(BMimeType* supertype) const;

	// Comparisons ignore case.
	bool operator==(const BMimeType& other) const;
	bool operator==(const char* type) const;
	bool operator!=(const BMimeType& other) const { return !(*this == other); }
	bool operator!=(const char* type) const { return !(*this == type); }

	// The database. Setters install the type when it is not installed yet.
	status_t Install();
	status_t Delete();
	bool IsInstalled() const;

	status_t GetShortDescription(char* description) const;
	status_t SetShortDescription(const char* description);
	status_t GetLongDescription(char* description) const;
	status_t SetLongDescription(const char* description);

	status_t GetPreferredApp(char* signature, app_verb verb = B_OPEN) const;
	status_t SetPreferredApp(const char* signature, app_verb verb = B_OPEN);
	status_t GetAppHint(entry_ref* ref) const;
	status_t SetAppHint(const entry_ref* ref);

	// what = 233, "type", and the parallel "attr:..." arrays; a type without any, or not
	// installed, gives just those two.
	status_t GetAttrInfo(BMessage* info) const;
	// Descriptions that another process stored since GetAttrInfo are kept; B_FILE_EXISTS,
	// and nothing stored, when it described a name that these append.
	status_t SetAttrInfo(const BMessage* info);

	// An application's supported types, as strings in "types".
	status_t GetSupportedTypes(BMessage* types) const;
	status_t SetSupportedTypes(const BMessage* types);

	// B_CMAP8 icons, 16x16 (256 bytes) or 32x32 (1024 bytes); a null icon removes it.
	// These two come with the interface kit (libbe_interface).
	status_t GetIcon(BBitmap* icon, icon_size which) const;
	status_t SetIcon(const BBitmap* icon, icon_size which);
	// The layer's own: the icon as its raw bytes, which * which of them.
	status_t GetIconBits(uint8* bits, icon_size which) const;
	status_t SetIconBits(const uint8* bits, icon_size which);

	// "super_types", or "types" (of one supertype, or of all).
	static status_t GetInstalledSupertypes(BMessage* supertypes);
	static status_t GetInstalledTypes(BMessage* types);
	static status_t GetInstalledTypes(const char* supertype, BMessage* types);

private:
	// The MIME database's folder, for a type that is set up.
	status_t DatabaseFolder(std::string& folder) const;
	// The node of this type in the database.
	status_t OpenTypeNode(BNode& node) const;
	status_t ReadAttribute(const char* name, type_code type, std::string& value) const;
	status_t WriteAttribute(const char* name, type_code type, const void* data, size_t length);
	status_t RemoveAttribute(const char* name);
	status_t GetString(const char* name, type_code type, char* buffer, size_t size) const;
	status_t SetString(const char* name, type_code type, const char* value);
	status_t GetMessage(const char* name, BMessage* message) const;
	status_t SetMessage(const char* name, const BMessage* message);

	std::string fType;
	status_t fStatus;
	// The attribute descriptions as GetAttrInfo last read them, flattened: SetAttrInfo
	// keeps what others stored meanwhile.
	mutable std::string fAttrInfoRead;
};

#endif // _MIME_TYPE_H

// A contact: the person a People file stands for.
#ifndef _IM_CONTACT_H
#define _IM_CONTACT_H

#include <Entry.h>
#include <Node.h>

class BEntry;

namespace IM {

class Contact
{
public:
	Contact(const BEntry& entry);
	~Contact();

	status_t InitCheck() const;

	// Each copies the value, cut to `size` bytes with its terminating NUL, into `buffer`;
	// an error (and an empty buffer) when the People file has no such value.
	status_t GetName(char* buffer, int size) const;
	status_t GetNickname(char* buffer, int size) const;
	status_t GetEmail(char* buffer, int size) const;

private:
	status_t _ReadString(const char* attribute, char* buffer, int size) const;

	BNode fNode;
};

} // namespace IM

#endif // _IM_CONTACT_H

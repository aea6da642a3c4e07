/*
 * Reads a contact's name, nickname and email from string attributes of its file, through one node
 * opened at construction and a shared bounded read.
 */
#include "Contact.h"

#include <Entry.h>
#include <TypeConstants.h>

#include <string.h>

namespace IM {

Contact::Contact(const BEntry& entry) : fNode(&entry) {}

Contact::~Contact() {}

status_t
Contact::InitCheck() const
{
	return fNode.InitCheck();
}

status_t
Contact::GetName(char* buffer, int size) const
{
	return _ReadString("META:name", buffer, size);
}

status_t
Contact::GetNickname(char* buffer, int size) const
{
	return _ReadString("META:nickname", buffer, size);
}

status_t
Contact::GetEmail(char* buffer, int size) const
{
	return _ReadString("META:email", buffer, size);
}

status_t
Contact::_ReadString(const char* attribute, char* buffer, int size) const
{
	if (buffer == NULL || size <= 0)
		return B_BAD_VALUE;
	// From here on a failure leaves the caller an empty string.
	buffer[0] = '\0';
	status_t status = fNode.InitCheck();
	if (status != B_OK)
		return status;

	attr_info info;
	status = fNode.GetAttrInfo(attribute, &info);
	if (status != B_OK)
		return status;
	if (info.type != B_STRING_TYPE)
		return B_BAD_TYPE;

	// One byte is kept for the terminator: with size 8, a 20-byte attribute gives 7 bytes and
	// still B_OK, a 3-byte one gives 3.
	size_t length = (size_t)size - 1;
	if ((off_t)length > info.size)
		length = (size_t)info.size;
	ssize_t read = fNode.ReadAttr(attribute, B_STRING_TYPE, 0, buffer, length);
	if (read < 0)
		return (status_t)read;
	buffer[read] = '\0';
	return B_OK;
}

} // namespace IM

// On the platform the errno values are its status codes, so the C library's strerror knows
// them. The layer defines strerror itself: every program linked with libbe gets the
// platform's text for a status code, and Linux errno values keep the C library's texts.
#include <Errors.h>

#include <string.h>

char*
strerror(int error) noexcept
{
	if (error <= 0)
		return const_cast<char*>(be_strerror(error));
	static thread_local char buffer[256];
	return strerror_r(error, buffer, sizeof(buffer));
}

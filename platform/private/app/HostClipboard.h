// The window system's clipboard, as a display back end offers it to the "system" clipboard.
#ifndef _BE_HOST_CLIPBOARD_H
#define _BE_HOST_CLIPBOARD_H

#include <string>

namespace BPrivate {

class HostClipboard
{
public:
	virtual ~HostClipboard() {}
	virtual bool SetClipboardText(const std::string& text) = 0;
	virtual bool GetClipboardText(std::string& text) = 0;
};

// Set by a back end that shows windows on a window system, for the process's lifetime.
void SetHostClipboard(HostClipboard* clipboard);
HostClipboard* GetHostClipboard();

} // namespace BPrivate

#endif // _BE_HOST_CLIPBOARD_H

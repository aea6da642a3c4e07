// Puts text on the system clipboard, as "text/plain".
#ifndef CLIPBOARD_TEXT_H
#define CLIPBOARD_TEXT_H

#include <Clipboard.h>
#include <String.h>
#include <TypeConstants.h>

inline void
PutOnClipboard(const BString& text)
{
	if (!be_clipboard->Lock())
		return;
	be_clipboard->Clear();
	be_clipboard->Data()->AddData("text/plain", B_MIME_TYPE, text.String(), text.Length());
	be_clipboard->Commit();
	be_clipboard->Unlock();
}

#endif // CLIPBOARD_TEXT_H

// One notification on screen: its text line by line on a background that tells its kind.
// Its time (five seconds unless set) after it is attached, or when it is clicked, it asks its
// window to remove it; a click with the secondary button also asks for the contact's log.
#ifndef INFO_VIEW_H
#define INFO_VIEW_H

#include <Entry.h>
#include <String.h>
#include <View.h>

#include <vector>

class BMessageRunner;
class InputFilter;

// An entry's removal request to its window, and an entry's click report to itself.
inline constexpr uint32 kRemoveViewRequest = 'ReVi';
// The pointer field of a removal request that names the entry.
inline constexpr const char* kRemoveViewField = "view";
// The int64 field that tells the entry apart from a later one made at the same address:
// a request is only ever for the entry that sent it.
inline constexpr const char* kRemoveSerialField = "serial";
// The bool field of a removal request after a click with the secondary button: the window
// opens the contact's log as it removes the entry.
inline constexpr const char* kRemoveOpenLogField = "open_log";

class InfoView : public BView
{
public:
	enum info_type { INFO_STATUS = 0, INFO_MESSAGE = 1, INFO_ERROR = 2 };

	InfoView(info_type type, const char* text);
	virtual ~InfoView();

	virtual void MessageReceived(BMessage* message);
	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void GetPreferredSize(float* width, float* height);

	void SetText(const char* text);
	// How long the entry stays once attached; set before it is.
	void SetLifetime(bigtime_t lifetime) { fLifetime = lifetime; }
	// The People file the notification is about.
	void SetContact(const entry_ref& contact) { fContact = contact; }
	const entry_ref& Contact() const { return fContact; }
	info_type Kind() const { return fKind; }

	// Unique within the process, never reused.
	int64 Serial() const { return fSerial; }

private:
	// A text's lines as an entry shows them in a font, the widest one's width and the
	// font's line height.
	struct FittedText
	{
		std::vector<BString> lines;
		float width;
		float lineHeight;
	};

	InfoView(info_type type, FittedText text);
	static FittedText _Fit(const char* text, const BFont& font);
	float _LineHeight() const;
	// The removal request that names this entry.
	BMessage _RemovalRequest() const;

	BMessageRunner* fRunner;
	InputFilter* fFilter;
	std::vector<BString> fLines;
	// The widest line's width; measured once, since the lines and the font never change.
	float fTextWidth;
	int64 fSerial;
	info_type fKind;
	bigtime_t fLifetime;
	entry_ref fContact;
};

#endif // INFO_VIEW_H

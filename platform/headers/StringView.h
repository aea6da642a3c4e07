// A view that shows one line of text.
#ifndef _STRING_VIEW_H
#define _STRING_VIEW_H

#include <String.h>
#include <View.h>

// Keeps its own BString of the text and an alignment, which Draw and the other BView hooks can use
// at any later time.
class BStringView : public BView
{
public:
	BStringView(BRect frame, const char* name, const char* text,
				uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP, uint32 flags = B_WILL_DRAW);
	virtual ~BStringView();

	void SetText(const char* text);
	// Points into fText, so fetch it again after SetText.
	const char* Text() const { return fText.String(); }
	void SetAlignment(alignment flag);
	alignment Alignment() const { return fAlignment; }

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void GetPreferredSize(float* width, float* height);
	virtual const char* InspectText() const;

private:
	BString fText;
	alignment fAlignment;
};

#endif // _STRING_VIEW_H

// The frame of the notification window: a light blue band with the title at the top and a
// black outline around the entries; while entries wait for room, a last line that says how
// many.
#ifndef BORDER_VIEW_H
#define BORDER_VIEW_H

#include <String.h>
#include <View.h>

class BorderView : public BView
{
public:
	BorderView(BRect frame, const char* title);
	virtual ~BorderView();

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float width, float height);
	// The room the frame takes around the entries: 10 wide, 30 high.
	virtual void GetPreferredSize(float* width, float* height);

	// How many entries wait and how many were dropped from the waiting line: while any
	// wait, the frame's last line says so ("3 more", "1000 more, 12 dropped").
	void SetWaiting(int32 waiting, int64 dropped);
	// The room that line takes below the entries when it is shown.
	float WaitingLineHeight() const;
	// How wide the entries must be for the title and the waiting line to show whole.
	float TextWidth() const;
	// Marks the whole frame for drawing right after its window changed size, so that the
	// outline and the waiting line move in the update that shows the new size; the frame
	// event of that size, which comes later, then finds nothing left to do.
	void SizeChanged();

private:
	BString fTitle;
	BString fFooter;
	// What SizeChanged marked, until the frame event of that size comes.
	BRect fMarkedBounds;
};

#endif // BORDER_VIEW_H

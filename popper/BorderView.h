// The frame of the notification window: a light blue band with the title at the top and a
// black outline around the entries.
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

private:
	BString fTitle;
};

#endif // BORDER_VIEW_H

// The log window's find bar, along its bottom edge: the text to find and "N of M", the rows
// shown of all. Its field sends kFindChanged to the window at every change.
#ifndef FIND_BAR_H
#define FIND_BAR_H

#include <View.h>

class BStringView;
class BTextControl;

const uint32 kFindChanged = 'LFch';

class FindBar : public BView
{
public:
	static float Height();

	// frame's width; the bar takes its own height at the bottom of it.
	FindBar(BRect frame);

	const char* Text() const;
	void SetCount(int32 shown, int32 total);
	virtual void MakeFocus(bool focus = true);

private:
	BTextControl* fField;
	BStringView* fCount;
};

#endif // FIND_BAR_H

// A view: a rectangle of a window that draws itself and takes the mouse and keys over it.
// Views form a tree; a view tree also draws without a window, into a buffer of its own.
#ifndef _VIEW_H
#define _VIEW_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <memory>
#include <vector>

class BBitmap;
class BMessage;
class BWindow;
namespace BPrivate {
struct PixelRect;
class ViewAccess;
class ViewData;
class ViewHost;
} // namespace BPrivate

class BView : public BHandler
{
public:
	// The low 16 bits of resizingMode are the resizing mode; flags are the view flags.
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	// Deletes the children.
	virtual ~BView();

	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();

	// The default turns mouse and key messages into the hooks below.
	virtual void MessageReceived(BMessage* message);

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void Pulse();
	virtual void WindowActivated(bool active);
	// Only with B_FRAME_EVENTS, and later, from the window's thread.
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);

	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const;

	// The default gives the current bounds' width and height.
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	// The layer's own: the text the view shows, for the inspection tool; NULL for none.
	virtual const char* InspectText() const;
	// The layer's own: lines about a topic ("columns", "rows" of a column list) for the
	// inspection tool, added to the reply as "line"; B_BAD_TYPE for a topic the view lacks.
	virtual status_t InspectLines(const char* topic, const BMessage* request,
								  BMessage* reply) const;

	// The tree. A child passes to its parent; RemoveChild hands it back undeleted.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const { return (int32)fChildren.size(); }
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* Parent() const { return fParent; }
	// This view or a view below it with the name.
	BView* FindView(const char* name) const;
	BWindow* Window() const { return fWindow; }

	virtual void SetFlags(uint32 flags);
	uint32 Flags() const { return fFlags; }
	virtual void SetResizingMode(uint32 mode);
	uint32 ResizingMode() const { return fResizingMode; }

	virtual void Show();
	virtual void Hide();
	// Hidden by its own Hide or because an ancestor is.
	bool IsHidden() const;
	bool IsHidden(const BView* lookingFrom) const;

	// Frame in the parent's coordinates, bounds in the view's own (the origin scrolls).
	BRect Frame() const { return fFrame; }
	BRect Bounds() const;
	void MoveBy(float dx, float dy);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeTo(BSize size) { ResizeTo(size.width, size.height); }
	void ScrollBy(float dx, float dy);
	void ScrollTo(float x, float y);
	virtual void ScrollTo(BPoint where);

	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertToParent(BRect* rect) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BRect* rect) const;
	BRect ConvertFromParent(BRect rect) const;
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	// The pointer in view coordinates and the buttons held.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);

	// The drawing state.
	virtual void SetHighColor(rgb_color color);
	void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color HighColor() const;
	virtual void SetLowColor(rgb_color color);
	void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color LowColor() const;
	// The colour the view is erased with before Draw; B_TRANSPARENT_COLOR for none.
	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ViewColor() const;
	virtual void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
	void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
	virtual void SetPenSize(float size);
	float PenSize() const;
	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y);
	void MovePenBy(float x, float y);
	BPoint PenLocation() const;
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	void PushState();
	void PopState();

	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;

	// Marks an area (view coordinates) for the next update.
	void Invalidate(BRect invalRect);
	void Invalidate();

	void FillRect(BRect rect, pattern fill = B_SOLID_HIGH);
	void StrokeRect(BRect rect, pattern stroke = B_SOLID_HIGH);
	// Both ends are drawn; the pen moves to the end.
	void StrokeLine(BPoint toPoint, pattern stroke = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, pattern stroke = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, pattern fill = B_SOLID_HIGH);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, pattern stroke = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern fill = B_SOLID_HIGH);
	void FillEllipse(BPoint center, float xRadius, float yRadius, pattern fill = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, pattern stroke = B_SOLID_HIGH);
	void StrokeEllipse(BPoint center, float xRadius, float yRadius, pattern stroke = B_SOLID_HIGH);

	// Draws at the pen, or with the baseline starting at the point; the pen moves past it.
	void DrawString(const char* string);
	void DrawString(const char* string, BPoint location);
	void DrawString(const char* string, int32 length);
	void DrawString(const char* string, int32 length, BPoint location);

	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect viewRect);
	void DrawBitmap(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect bitmapRect, BRect viewRect);

	// Drawing reaches the buffer at once; nothing to wait for.
	void Sync() const {}
	void Flush() const {}

private:
	BView(const BView&) = delete;
	BView& operator=(const BView&) = delete;

	friend class BWindow;
	friend class BPrivate::ViewAccess;

	BView* _Root();
	void _Attach(BPrivate::ViewHost* host);
	void _Detach(bool runHooks);
	void _ParentResized(float dx, float dy);
	void _SetFrame(BRect frame);
	void _InvalidateInParent(BRect parentRect);
	void _InvalidateInWindow(BRect windowRect);
	BPoint _WindowOffset() const;
	// Runs a drawing call on a BPrivate::Painter: during Draw into the update, otherwise
	// straight into the window's buffer.
	// Returns the pixels touched, in window coordinates.
	template <typename Paint> BPrivate::PixelRect _Paint(const Paint& paint);
	void _RecordText(const char* string, int32 length, BPoint location, float advance);

	BView* fParent;
	std::vector<BView*> fChildren;
	BRect fFrame;
	BPoint fOrigin;
	uint32 fResizingMode;
	uint32 fFlags;
	int32 fHideLevel;
	BWindow* fWindow;
	BPrivate::ViewHost* fHost;
	std::unique_ptr<BPrivate::ViewData> fData;
};

#endif // _VIEW_H

// The frame side of media values: what media queries of a document shown in an in-process frame
// are answered with, read from the frame, its view, its page and the page's settings each time
// they are asked (the style layer's live media values call FillMediaValuesFromFrame through the
// filler installed by InstallFrameMediaValues).
//
//   engine::InstallFrameMediaValues();    // with the frame layer's other hooks
//   // @media (min-width: 500px) now sees the frame's view width over its page zoom
//
// The viewport is the view's layout size in CSS pixels: divided by the frame's page zoom, so a
// zoom of 2 halves the width a query sees. The pixel ratio is the page's device scale factor
// times that zoom. From the settings: the four values copied as they are, the default font size
// that ems in queries convert with (0 keeps the usual 16), the presentation mode when not 0, and
// the media type override when not empty (else the view's media type, "screen"). The device and
// screen fields come from the screen the page's embedder describes (PageClient::GetScreenInfo):
// its size (in device pixels when the settings ask for them), its depth as colour or monochrome
// bits, its shape and its colour gamut; a screen the embedder cannot describe answers as the
// defaults do (no size, 24 colour bits).
// Main thread; the frame, its view and its page are read, never kept.

#ifndef ENGINE_FRAME_PAGE_FRAME_MEDIA_VALUES_H_
#define ENGINE_FRAME_PAGE_FRAME_MEDIA_VALUES_H_

#include "engine/css/media/cached_media_values.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class InProcessFrame;

// The frame's layout viewport in CSS pixels (0 without a view).
double FrameMediaViewportWidth(const InProcessFrame& frame);
double FrameMediaViewportHeight(const InProcessFrame& frame);
// The screen's size as device-width and device-height report it: the embedder's screen size,
// times its device scale factor (rounded) when the settings want device pixels; 0 unknown.
int32_t FrameMediaDeviceWidth(const InProcessFrame& frame);
int32_t FrameMediaDeviceHeight(const InProcessFrame& frame);
// The screen's depth when it is not monochrome (else 0), and when it is (else 0).
int32_t FrameMediaColorBits(const InProcessFrame& frame);
int32_t FrameMediaMonochromeBits(const InProcessFrame& frame);
// The screen's shape and colour gamut as their features report them (the defaults, 1 and 0,
// when the embedder cannot tell).
int32_t FrameMediaScreenField(const InProcessFrame& frame);
int32_t FrameMediaScreenDerived(const InProcessFrame& frame);
// The media type queries match: the settings' override when set and not empty, else the view's.
RefString FrameMediaType(const InProcessFrame& frame);

// Fills the frame's fields of `data` for `document`; false (defaults left) when the document has
// no frame or its frame no view.
bool FillMediaValuesFromFrame(const Document& document, MediaValuesData* data);

// Installs FillMediaValuesFromFrame as the style layer's filler for this thread, or removes it.
void InstallFrameMediaValues();
void UninstallFrameMediaValues();

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_FRAME_MEDIA_VALUES_H_

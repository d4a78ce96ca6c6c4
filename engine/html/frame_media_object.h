// FrameMediaObject: the window's styleMedia object, which tells the media type of the window's
// frame view and whether a media query list matches the frame now.
//
//   FrameMediaObject* media = window->GetStyleMember();
//   media->MediaType();                                  // "screen" while a view shows it
//   media->MatchesMediaText(text);                       // "(min-width: 100px)" and the like
//
// Made on first request by its window and kept by it; it reads the window's document at each
// question, so a window without a document (or without a frame view) answers with the empty type
// and matches nothing. Collected; main thread only.

#ifndef ENGINE_HTML_FRAME_MEDIA_OBJECT_H_
#define ENGINE_HTML_FRAME_MEDIA_OBJECT_H_

#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace engine {

class WindowObject;

class FrameMediaObject final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  explicit FrameMediaObject(WindowObject* window) : window_(window) {}

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // The media type of the frame's view; the empty string without a frame view.
  RefString MediaType() const;
  // Whether any query of the media query list `text` matches the frame's environment; false
  // without a frame view and for a list with no query.
  bool MatchesMediaText(const RefString& text) const;

 private:
  WindowObject* window_;
};

}  // namespace engine

#endif  // ENGINE_HTML_FRAME_MEDIA_OBJECT_H_

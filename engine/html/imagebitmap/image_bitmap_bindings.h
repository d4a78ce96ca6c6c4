// createImageBitmap as the window offers it: the arguments read from script and the source's
// own path taken (image element, video element, blob, image bitmap, or a source a higher folder
// installs).
//
//   CreateImageBitmapMethodForDocument(info, window->document());
//
// Every failure of the arguments or the source rejects the promise returned; nothing is thrown.

#ifndef ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_BINDINGS_H_
#define ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_BINDINGS_H_

#include <v8.h>

#include "engine/bindings/callbacks/promise_handle.h"
#include "engine/html/imagebitmap/image_bitmap_options.h"

namespace engine {

class BindingErrorState;
class Document;
class ImageElement;
class ScriptContextState;
class VideoElement;

// createImageBitmap(image [, sx, sy, sw, sh] [, options]) called in `document`'s window.
void CreateImageBitmapMethodForDocument(const v8::FunctionCallbackInfo<v8::Value>& info,
                                        Document* document);

// createImageBitmap with an image element: the element must hold a decodable, complete image
// (else InvalidStateError), then the crop size, the image's size and the resize options are
// checked in that order. The promise, or an empty handle with the error in `errors`.
PromiseHandle CreateImageBitmapFromImageElement(ScriptContextState* state, ImageElement* image,
                                                Document* document, const OptionalCropRect& crop,
                                                const ImageBitmapOptions& options,
                                                BindingErrorState* errors);

// Sources of createImageBitmap that the folders above this one define (canvas elements, pixel
// data): true when `source` is one of them, with the promise (or an empty handle and the error in
// `errors`) in `*promise`; false for any other value.
using OtherImageBitmapSource = bool (*)(v8::Isolate* isolate, v8::Local<v8::Value> source,
                                        ScriptContextState* state, const OptionalCropRect& crop,
                                        const ImageBitmapOptions& options,
                                        BindingErrorState* errors, PromiseHandle* promise);
// Installs the answer for those sources (null: none) at start-up.
void SetOtherImageBitmapSource(OtherImageBitmapSource source);
// createImageBitmap with a video element: the element must have data and a current frame (else
// InvalidStateError), then the crop size, the video's natural size and the resize options are
// checked in that order. The promise, or an empty handle with the error in `errors`.
PromiseHandle CreateImageBitmapFromVideoElement(ScriptContextState* state, VideoElement* video,
                                                Document* document, const OptionalCropRect& crop,
                                                const ImageBitmapOptions& options,
                                                BindingErrorState* errors);

}  // namespace engine

#endif  // ENGINE_HTML_IMAGEBITMAP_IMAGE_BITMAP_BINDINGS_H_

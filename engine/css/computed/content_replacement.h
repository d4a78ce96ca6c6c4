// Content replacement: an element (not a pseudo-element) whose content property is one image
// shows that image in place of its children, as a replaced box of the image's size. The style
// layer reattaches the element when this starts or stops; the layout layer makes the box.
//
//   if (const ComputedImage* image = ContentReplacementImage(*style)) { /* a replaced box */ }
//
// Main thread only (it reads the style's images).

#ifndef ENGINE_CSS_COMPUTED_CONTENT_REPLACEMENT_H_
#define ENGINE_CSS_COMPUTED_CONTENT_REPLACEMENT_H_

#include "engine/css/values/computed_image.h"
#include "runtime_base/style/computed_style.h"

namespace engine {

// The image that replaces the content of an element of `style`: its content list is a single
// image item naming a URL (a fetched image, AsStyleImage) or a gradient (a generated image); null
// for anything else: normal, none, text, several items, and the style of a pseudo-element.
// FIXME: a cross-fade or a painted image alone does not replace an element's content yet.
const ComputedImage* ContentReplacementImage(const runtime_base::ComputedStyle& style);

}  // namespace engine

#endif  // ENGINE_CSS_COMPUTED_CONTENT_REPLACEMENT_H_

// The alternative-text fallback of image elements: when an image cannot show its picture but
// has alternative text, its box shows a bordered container holding a small broken-image picture
// and the text instead, built as the element's built-in shadow tree.
//
//   BuildAltTextFallbackTree(*image);              // when the element switches to its fallback
//   style = CustomStyleForAltText(*image, style);   // each time its style is resolved
//
// The tree: a container (id kAltTextContainerId) holding a broken-image picture (an image
// element flagged as the icon, id kAltTextImageId) and a text holder (id kAltTextHolderId) with
// the alternative text. Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_IMAGE_ALT_TEXT_FALLBACK_H_
#define ENGINE_HTML_ELEMENTS_IMAGE_ALT_TEXT_FALLBACK_H_

#include "engine/dom/hooks/computed_style_forward.h"

namespace engine {

class Element;
class ImageElement;

inline constexpr char kAltTextContainerId[] = "alttext-container";
inline constexpr char kAltTextImageId[] = "alttext-image";
inline constexpr char kAltTextHolderId[] = "alttext";

// Builds the fallback tree in `image`'s built-in shadow root (made when missing); the text holder
// is the last element made. Returns the text holder.
Element* BuildAltTextFallbackTree(ImageElement& image);
// Adjusts `style` (a style of `image`'s own, changed in place) to the fallback tree when the
// element shows one and no author shadow root: the container takes the image's size, the
// picture floats to the line's start and shows only when the element names a source, and an
// element with no source, no size and no alternative text is not displayed. Returns `style`.
ComputedStyle* CustomStyleForAltText(ImageElement& image, ComputedStyle* style);
// Whether `element` names no image: its src and srcset attributes are both absent or empty.
bool HasNoImageSource(const Element& element);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_IMAGE_ALT_TEXT_FALLBACK_H_

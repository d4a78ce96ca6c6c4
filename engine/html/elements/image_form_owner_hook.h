// The notice an image element gives when its form owner changes. Forms live in a layer above the
// image element, so the form layer installs the receiver: it marks the old and the new form's
// image lists for rebuilding and drops the image from the old form's past names.
//
//   SetImageFormOwnerHook(&FormImageOwnerChanged);   // once, when the form classes register
//
// Main thread only.

#ifndef ENGINE_HTML_ELEMENTS_IMAGE_FORM_OWNER_HOOK_H_
#define ENGINE_HTML_ELEMENTS_IMAGE_FORM_OWNER_HOOK_H_

namespace engine {

class Element;
class HtmlElement;

// `old_form` and `new_form` may be null; `by_parser`: the parser made the association.
using ImageFormOwnerHook = void (*)(Element& image, HtmlElement* old_form, HtmlElement* new_form,
                                    bool by_parser);

// Installs the receiver (null: none) and answers the previous one.
ImageFormOwnerHook SetImageFormOwnerHook(ImageFormOwnerHook hook);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_IMAGE_FORM_OWNER_HOOK_H_

// ImageInputBehavior: the image button (type=image). The control loads the image its src
// attribute names through its element's image loader (the one image elements use), lays out as
// a replaced box of the image's size (or of its width and height attributes) once the image has
// decoded, and shows its alternative text until then or when the image fails. It is a submit
// button: an activation submits its form with it as the submitter, and the point the click
// chose inside the control is what it adds to the form data, as `NAME.x` and `NAME.y` (`x` and
// `y` without a name); an activation without a point (a script's click(), a submission by
// requestSubmit) gives (0, 0).
//
//   input->SetAttribute(names.type_attr, text("image"));
//   input->SetAttribute(names.src, text("go.png"));   // the loader fetches it
//   // a click at (7, 5) inside the box, then submission: b.x=7&b.y=5
//
// Main thread only.

#ifndef ENGINE_HTML_FORMS_IMAGE_INPUT_BEHAVIOR_H_
#define ENGINE_HTML_FORMS_IMAGE_INPUT_BEHAVIOR_H_

#include <stdint.h>

#include "engine/html/forms/input_behavior.h"

namespace engine {

class ImageInputBehavior final : public InputBehavior {
 public:
  static InputBehavior* Create(InputElement& element);
  explicit ImageInputBehavior(InputElement& element) : InputBehavior(element) {}

  InternedString TypeName() const override;
  // The alternative text, in a text node of the element's shadow tree.
  void BuildShadowTree() override;
  void RefreshView() override;
  void OnAltAttributeChanged() override { RefreshView(); }
  void OnAttributeChanged(const QualifiedName* name) override;
  void OnSourceAttributeChanged() override { LoadImage(); }
  // A click with a position keeps the point it chose, in CSS pixels of the control's box; one
  // without (a script's click()) keeps (0, 0).
  void OnClick(Event* event) override;

  // Starts (or drops, without a src attribute) the load of the src attribute's image when the
  // element is connected.
  void LoadImage();
  // Whether the image has decoded: the control lays out as the image.
  bool ShowsImage() const;
  // The load settled: the control is boxed again when what it shows changed.
  void ImageLoadSettled();
  // Adds the submitter's entries: the selected point's coordinates.
  void AppendSubmitterEntries(FormData& data);
  int32_t selected_x() const { return selected_x_; }
  int32_t selected_y() const { return selected_y_; }

 private:
  int32_t selected_x_ = 0;
  int32_t selected_y_ = 0;
  // Whether the box was made for the image (else for the alternative text).
  bool boxed_as_image_ = false;
};

}  // namespace engine

#endif  // ENGINE_HTML_FORMS_IMAGE_INPUT_BEHAVIOR_H_

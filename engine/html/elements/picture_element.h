// PictureElement: the HTML picture element, the container whose source children offer image
// candidates under media conditions and types for its img children. It re-selects every img
// child when a source changes (added, removed, its srcset, sizes, media or type changed, or its
// media condition flipped).
//
//   picture->SourceOrMediaChanged();   // each img child chooses its source again
//
// Collected with its node arena; main thread only.

#ifndef ENGINE_HTML_ELEMENTS_PICTURE_ELEMENT_H_
#define ENGINE_HTML_ELEMENTS_PICTURE_ELEMENT_H_

#include <stdint.h>

#include "engine/dom/nodes/element.h"

namespace engine {

// Counted when a picture element enters a document of a frame.
inline constexpr uint16_t kPictureElementFeature = 521;

class PictureElement final : public HtmlElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  static PictureElement* Create(Document& document);
  explicit PictureElement(Document* document);

  // Every img child, in child order, chooses its source again.
  void SourceOrMediaChanged();
  // Registers (or drops) each source child's media listener with its media query list.
  void AddListenerToSourceChildren();
  void RemoveListenerFromSourceChildren();
  // An img child joined the picture: its sources' conditions are watched for it.
  void AddSourceListeners();
  // The img child `leaving` left the picture: the sources' listeners go too, unless another img
  // child still chooses from them.
  void RemoveSourceListeners(const Node* leaving = nullptr);

  int32_t InsertedInto(ParentNode* insertion_point) override;
};

// The picture element of `node`, or null.
PictureElement* ToPictureElement(Node* node);

}  // namespace engine

#endif  // ENGINE_HTML_ELEMENTS_PICTURE_ELEMENT_H_

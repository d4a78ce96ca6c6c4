/*
 * Keeps the img children of a picture in step with its source children. A change makes each img
 * child select its source again, while the listener methods walk the source children and connect
 * each one's listener to its media query list. Those listeners are shared by all img children, so
 * they are dropped only when no other img child remains.
 */
#include "engine/html/elements/picture_element.h"

#include "engine/css/cssom/media_query_list.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/html/elements/element_image_loader.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/elements/source_element.h"
#include "engine/html/html_names.h"

namespace engine {

PictureElement* PictureElement::Create(Document& document) {
  return MakeNode<PictureElement>(&document);
}

PictureElement::PictureElement(Document* document)
    : HtmlElement(GetHtmlNames().picture_tag, document) {}

void PictureElement::SourceOrMediaChanged() {
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    if (ImageElement* image = ToImageElement(child))
      image->SelectSourceUrl(kImageUpdateOnInsertion);
  }
}

namespace {

template <typename Step>
void ForEachSourceChild(PictureElement& picture, Step step) {
  for (Node* child = picture.firstChild(); child != nullptr; child = child->nextSibling()) {
    // The cast gives null for text nodes and other elements. A source lacking either a query list
    // or a listener has nothing to connect and is skipped.
    auto* source = dynamic_cast<SourceElement*>(child);
    if (source != nullptr && source->media_query_list() != nullptr &&
        source->listener() != nullptr) {
      step(*source);
    }
  }
}

}  // namespace

void PictureElement::AddListenerToSourceChildren() {
  ForEachSourceChild(*this, [](SourceElement& source) {
    source.media_query_list()->AddListener(source.listener());
  });
}

void PictureElement::RemoveListenerFromSourceChildren() {
  ForEachSourceChild(*this, [](SourceElement& source) {
    source.media_query_list()->RemoveListener(source.listener());
  });
}

void PictureElement::AddSourceListeners() { AddListenerToSourceChildren(); }

void PictureElement::RemoveSourceListeners(const Node* leaving) {
  for (Node* child = firstChild(); child != nullptr; child = child->nextSibling()) {
    // `leaving` may still be among the children at this point, so it is not counted. With the
    // default null, any img child keeps the listeners.
    if (child != leaving && ToImageElement(child) != nullptr) return;
  }
  RemoveListenerFromSourceChildren();
}

int32_t PictureElement::InsertedInto(ParentNode* insertion_point) {
  Document* document = this->document();
  // Only the count depends on a frame; the base insertion runs in either case.
  if (document != nullptr && document->frame() != nullptr) {
    document->CountFeatureUse(kPictureElementFeature);
  }
  return HtmlElement::InsertedInto(insertion_point);
}

PictureElement* ToPictureElement(Node* node) { return dynamic_cast<PictureElement*>(node); }

}  // namespace engine

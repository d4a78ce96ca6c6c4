// ObjectElement: the object element. It loads its data into a plug-in, a nested frame or an
// image, or shows its fallback content (its children other than param elements) when it cannot;
// it is form-associated (its form owner follows the form attribute, else its nearest form
// ancestor). The embed element is EmbedElement (embed_element.h).
//
//   auto* object = engine::ObjectElement::Create(*document, /*created_by_parser=*/false);
//   object->setAttribute("type", "application/x-unknown");   // no plug-in: an error event, then
//                                                             // the fallback content shows
//
// Main thread only.

#ifndef ENGINE_FRAME_PAGE_OBJECT_ELEMENT_H_
#define ENGINE_FRAME_PAGE_OBJECT_ELEMENT_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/frame/page/embed_element.h"
#include "engine/frame/page/plugin_element.h"
#include "engine/html/forms/form_association.h"

namespace engine {

using FormOwnerRecord = FormAssociation;

class ObjectElement final : public PluginElement, public FormOwnerRecord {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static ObjectElement* Create(Document& document, bool created_by_parser);
  ObjectElement(QualifiedName* tag, Document* document, bool created_by_parser);
  void Trace(GcTracer* tracer) const override;

  void OnAttributeChanged(const AttributeChange& change) override;
  void ReloadOnAttributeChange(const QualifiedName* name);
  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  void CollectPresentationStyle(const QualifiedName* name, const RefString& value,
                                MutablePropertySet* style) {
    ApplyPresentationAttributeStyle(name, value, style);
  }
  // The names and values handed to a plug-in (aligned); `url` and `service_type` may be filled
  // from param children when empty.
  void ParametersForPlugin(std::vector<std::string>* names, std::vector<std::string>* values,
                           RefString* url, std::string* service_type);
  void UpdatePlugin() override;
  bool HasUsableClassId() const;
  bool HasFallbackContent() const override;
  void RenderFallbackContent();
  void OnImageLoadFailed() override;
  void ReattachFallbackContent();
  bool ContainsApplet() const override;
  // The HTML Standard's exposed state: no exposed object above, no object or embed below.
  bool IsExposed() const;
  bool IsUrlAttribute(const AttributeEntry& entry) const override;
  bool HasLegalLinkAttribute(const QualifiedName* name) const;
  const QualifiedName* SubResourceAttributeName() const;
  bool UseFallbackContent() const override { return (flags_ & kUseFallbackContent) != 0; }
  LayoutNode* ExistingLayoutNodeForBindings() const;

  void AssociateWithFormWhileParsing(HtmlElement* form) override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void RemovedFrom(ParentNode* insertion_point) override;
  void ChildrenChanged(const ChildrenChangeRecord& change) override;
  void OnChildrenChanged(const ChildrenChangeRecord& change);
  void DidMoveToNewDocument(Document* old_document) override;
  void OnChildListChanged(const ChildrenChangeRecord& change) {
    PluginElement::ChildrenChanged(change);
  }
  void OnMovedToDocument(Document* old_document) { DidMoveToNewDocument(old_document); }

  // FormOwnerRecord.
  HtmlElement& AssociatedElement() override { return *this; }
  bool WillValidate() const override { return false; }

  const RefString& class_id() const { return class_id_; }

 private:
  static constexpr uint8_t kUseFallbackContent = 0x1;
  RefString class_id_;
  uint8_t flags_ = 0;
};

ObjectElement* ToObjectElement(Node* node);

// The document whose base URL completes an object's URL parameter when `document`'s base is
// empty or about:blank: the parent document of its frame (null for none).
Document* FallbackBaseUrlSource(Document& document);

// The parser's factory of object elements.
void* MakeObjectElement(void* tag_name, void* document, int32_t flags);

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_OBJECT_ELEMENT_H_

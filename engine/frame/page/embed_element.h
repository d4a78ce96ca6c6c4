// EmbedElement: the embed element. Its type attribute names the service type (lower case, without
// parameters) and its src the resource; it loads the resource into a plug-in or shows it as an
// image, has no fallback content, and gets no box without a src or a type, or inside an object
// element that shows itself rather than its fallback content. `hidden` set to "yes" or "true"
// (ASCII case ignored) makes its width and height 0.
//
//   auto* embed = engine::EmbedElement::Create(*document, /*created_by_parser=*/false);
//   embed->SetAttribute(AttributeName("type"), "Application/X-Thing; v=1");  //
//   "application/x-thing"
//
// Main thread only.

#ifndef ENGINE_FRAME_PAGE_EMBED_ELEMENT_H_
#define ENGINE_FRAME_PAGE_EMBED_ELEMENT_H_

#include <stdint.h>

#include "engine/frame/page/plugin_element.h"

namespace engine {

class ComputedStyle;

// The histogram of whether an embed element's plug-in request succeeded (0 no, 1 yes).
inline constexpr char kEmbedRequestHistogram[] = "Kiln.Plugin.EmbedElementRequestSucceeded";

class EmbedElement final : public PluginElement {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  static EmbedElement* Create(Document& document, bool created_by_parser);
  EmbedElement(QualifiedName* tag, Document* document, bool created_by_parser);

  bool IsPresentationAttribute(const QualifiedName* name) const override;
  void ApplyPresentationAttributeStyle(const QualifiedName* name, const RefString& value,
                                       MutablePropertySet* style) override;
  void OnAttributeChanged(const AttributeChange& change) override;
  void UpdatePlugin() override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void AttachLayoutNode(const LayoutAttachContext& context, LayoutWalkList* below) override;

  // Whether the element gets a box for `style` (null: the element's own current style).
  bool NeedsBox(const ComputedStyle* style);
  // The box hosting the plug-in: the element's own, else its nearest object element ancestor's
  // (not beyond a shadow root); null unless it is an embedded-object box.
  LayoutNode* ExistingPluginBox() const;
};

// The parser's factory of embed elements.
void* MakeEmbedElement(void* tag_name, void* document, int32_t flags);

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_EMBED_ELEMENT_H_

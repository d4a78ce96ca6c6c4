// PageFrameElement: the iframe and frame elements of the documents a running page shows. Each is
// a FrameOwnerElement: once the parser finished it, it asks its document's page frame for its
// content frame (within the subframe limits), as it does whenever a script inserts it into a
// document (a removal from the document let its frame go), and it keeps what its marginwidth,
// marginheight and scrolling attributes ask of the nested document, telling that document and its
// frame's client when they change. Its name attribute names its content frame, when the frame is
// made and again whenever the attribute changes. An iframe's sandbox attribute gives the sandbox
// flags its frame's next documents take (InProcessFrame::CreationSandboxFlags).
//
//   // registered as the parser's factory of iframe and frame elements (engine_page.cc)
//   iframe.setAttribute('marginwidth', '12')   // the nested body takes marginwidth=12
//
// Main thread of the page process.

#ifndef ENGINE_FRAME_PAGE_PAGE_FRAME_ELEMENT_H_
#define ENGINE_FRAME_PAGE_PAGE_FRAME_ELEMENT_H_

#include <stdint.h>

#include <string>

#include "engine/frame/frame_owner_element.h"

namespace engine {

class PageFrameElement final : public FrameOwnerElement {
 public:
  // `made_by_parser`: the element asks for its frame once the parser finished it; otherwise as
  // soon as it is inserted into a document.
  PageFrameElement(QualifiedName* tag, Document* document, bool made_by_parser = false);
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // FrameOwner: the values last taken from the attributes.
  int32_t ScrollingMode() const override { return scrolling_mode_; }
  int32_t MarginWidth() const override { return margin_width_; }
  int32_t MarginHeight() const override { return margin_height_; }
  // A page places its child frames' views itself: the element shows its frame while it has a
  // layout box.
  // FIXME: the element answers from its embedded view once the page's frame elements embed
  // their frames' views.
  bool IsDisplayNone() const override { return GetLayoutNode() == nullptr; }
  // The flags an iframe's sandbox attribute last gave (0 without one; a frame element has none).
  uint32_t SandboxFlags() const override { return sandbox_flags_; }

  void FinishParsingChildren() override;
  void ParseAttributeValue(const AttributeChange& change) override;
  // Inserted into a document after the parser finished it (a script inserted or moved it, and
  // the removal let go of any frame it had): it asks for a new frame once the insertion is done.
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void DidNotifySubtreeInsertions() override;

  // A margin attribute's value: its leading digits in pixels (at most the largest 32-bit
  // value), -1 when absent or when it does not start with a digit after white space.
  static int32_t ParseMargin(const RefString& value);
  // The scrolling attribute's value: 1 (never scrolls) for "no", "noscroll" and "off", 2
  // (always) for "yes", "scroll" and "on", in any case and with white space around; else 0.
  static int32_t ParseScrollingMode(const RefString& value);
  // The sandbox attribute's value: 0 when absent, else every sandbox restriction less those its
  // allow- keywords (any case, separated by ASCII white space) lift. `unrecognised` takes the
  // tokens that are no keyword, quoted and joined by ", " (empty when all are known).
  static uint32_t ParseSandboxFlags(const RefString& value, std::string* unrecognised);

 private:
  // Takes new owner values: the nested document hears them first (it compares them with the
  // ones it has), then the frame's client.
  void SetOwnerProperties(int32_t margin_width, int32_t margin_height, int32_t scrolling_mode);
  // Asks the page frame showing the element's document for a content frame, when the element has
  // none.
  void RequestContentFrame();

  int32_t margin_width_ = -1;
  int32_t margin_height_ = -1;
  int32_t scrolling_mode_ = 0;
  uint32_t sandbox_flags_ = 0;
  bool children_parsed_;
};

// The parser's factory of iframe and frame elements (runtime_base::HtmlElementFactoryFunction).
void* MakePageFrameElement(void* tag_name, void* document, int32_t flags);

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_PAGE_FRAME_ELEMENT_H_

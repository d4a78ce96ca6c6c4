// FrameElementBase: what the iframe and frame elements share over FrameOwnerElement. Their src and
// srcdoc attributes give the URL their content frame loads (srcdoc wins while it is present; its
// removal loads src again), name and id name the content frame, and marginwidth, marginheight and
// scrolling are what the nested document reads of its owner. A javascript: URL runs in the
// content frame only when the document's policy allows it and the calling script may reach the
// frame; otherwise the frame shows the blank page. Also here: the iframe's sandbox and allow
// token lists and the parser of the allow list's feature names.
//
//   iframe.setAttribute('srcdoc', '<p>hi</p>');   // loads about:srcdoc, whatever src says
//   iframe.removeAttribute('srcdoc');            // loads src again
//
// Main thread of the page process.

#ifndef ENGINE_FRAME_PAGE_FRAME_ELEMENT_BASE_H_
#define ENGINE_FRAME_PAGE_FRAME_ELEMENT_BASE_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/dom/collections/dom_token_list.h"
#include "engine/frame/frame_owner_element.h"

namespace engine {

class InlineFrameElement;

// The URL of a frame's srcdoc document and of the blank page.
inline constexpr char kSrcdocUrl[] = "about:srcdoc";
inline constexpr char kBlankPageUrl[] = "about:blank";

class FrameElementBase : public FrameOwnerElement {
 public:
  // FrameOwner: the values last taken from the attributes.
  int32_t ScrollingMode() const override { return scrolling_mode_; }
  int32_t MarginWidth() const override { return margin_width_; }
  int32_t MarginHeight() const override { return margin_height_; }
  RefString FrameName() const override { return frame_name_; }
  // A page places its child frames' views itself: the element shows its frame while it has a
  // layout box.
  bool IsDisplayNone() const override { return GetLayoutNode() == nullptr; }

  void ParseAttributeValue(const AttributeChange& change) override;
  void FinishParsingChildren() override;
  int32_t InsertedInto(ParentNode* insertion_point) override;
  void DidNotifySubtreeInsertions() override;
  bool IsUrlAttribute(const AttributeEntry& entry) const override;
  bool IsHtmlContentAttribute(const AttributeEntry& entry) const override;
  // Focusing the element makes its content frame the page's focused frame; blurring it clears
  // the page's focused frame when that is the content frame.
  void SetFocusedState(bool received, int32_t focus_type) override;

  // Takes `url` as the URL to load; a connected element loads it at once.
  void SetLocation(const RefString& url);
  // Loads the URL into the content frame (making the frame when there is none): the blank page
  // for an empty URL, and for a javascript: URL, whose script then runs in the frame when the
  // document's policy allows it (a refused one leaves an existing frame alone).
  void OpenUrl(bool replace_current_item);
  // False when the URL is a javascript: URL into a content frame that the calling script (or,
  // without one, the document's window) may not reach; the refusal reaches that window's console.
  bool IsUrlAllowed() const;
  // The element's subtree was inserted into a document that has a frame: the content frame,
  // named by the name attribute, is made for the URL.
  void SetNameAndOpenUrl();

  // The owner values; a changed one reaches the in-process content document and the frame
  // client of the element's frame.
  void SetScrollingMode(int32_t mode);
  void SetMarginWidth(int32_t width);
  void SetMarginHeight(int32_t height);

  const RefString& url_text() const { return url_text_; }

  // A margin attribute's value: its leading digits in pixels (at most the largest 32-bit
  // value), -1 when absent or when it does not start with a digit after white space.
  static int32_t ParseMargin(const RefString& value);
  // The scrolling attribute's value: 0 (automatic) for "auto" and "yes", 1 (never scrolls) for
  // "no", in any ASCII case; -1 for any other value, which keeps the mode the element has.
  static int32_t ParseScrollingMode(const RefString& value);
  // The sandbox attribute's value: 0 when absent, else every sandbox restriction less those its
  // allow- keywords (any case, separated by ASCII white space) lift. `unrecognised` takes the
  // tokens that are no keyword, quoted and joined by ", " (empty when all are known).
  static uint32_t ParseSandboxFlags(const RefString& value, std::string* unrecognised);

 protected:
  FrameElementBase(QualifiedName* tag, Document* document, bool made_by_parser);

 private:
  // The owner values change to these (`changed` says whether one differs from what is kept).
  void ChangeOwnerProperties(int32_t margin_width, int32_t margin_height, int32_t scrolling_mode);
  // Asks for the content frame of `url` (resolved; `srcdoc` for the srcdoc document), or
  // navigates the one there is.
  bool LoadOrRedirect(const runtime_base::ParsedUrl& url, bool replace_current_item);

  int32_t scrolling_mode_ = 0;
  int32_t margin_width_ = -1;
  int32_t margin_height_ = -1;
  RefString url_text_;
  RefString frame_name_;
  bool children_parsed_;
};

// The frame element of a frameset: the shared frame element, nothing of its own.
class FrameElement final : public FrameElementBase {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  FrameElement(QualifiedName* tag, Document* document, bool made_by_parser = false)
      : FrameElementBase(tag, document, made_by_parser) {}
};

// Whether `token` is one of the sandbox attribute's keywords, as written (the comparison is
// exact).
bool IsFrameSandboxKeyword(const RefString& token);

// The feature names an iframe's allow attribute knows; 0 for an unknown name.
int32_t AllowedFeatureId(const RefString& name);

// The features `list` names, ascending and without repeats. The names it does not know are
// quoted in `error` (left alone when all are known).
std::vector<int32_t> ParseAllowedFeatureNames(const DomTokenList& list, std::string* error);

// The sandbox and allow lists of an iframe: each stores its value as its attribute and tells the
// iframe to recompute its sandbox flags or allowed features.
class FrameSandboxTokenList final : public DomTokenList, public DomTokenListObserver {
 public:
  explicit FrameSandboxTokenList(InlineFrameElement* owner);
  void Trace(GcTracer* tracer) const override;
  static bool IsSupportedToken(const RefString& token) { return IsFrameSandboxKeyword(token); }
  bool ValidateTokenValue(const RefString& token, BindingErrorState* errors) override;
  void SetValue(const RefString& value) override;
  void OnValueChanged();
  void TokenListValueChanged() override { OnValueChanged(); }

 private:
  InlineFrameElement* owner_;
};

class FrameAllowTokenList final : public DomTokenList, public DomTokenListObserver {
 public:
  explicit FrameAllowTokenList(InlineFrameElement* owner);
  void Trace(GcTracer* tracer) const override;
  static bool IsSupportedToken(const RefString& token) { return AllowedFeatureId(token) != 0; }
  bool ValidateTokenValue(const RefString& token, BindingErrorState* errors) override;
  void SetValue(const RefString& value) override;
  void OnValueChanged();
  void TokenListValueChanged() override { OnValueChanged(); }

 private:
  InlineFrameElement* owner_;
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_FRAME_ELEMENT_BASE_H_

/*
 * Turns the attributes of frame elements into values for the nested document and decides when an
 * element asks for its content frame. The request comes either from the end of parsing or from the
 * notification after an insertion, and both paths meet in RequestContentFrame. Attribute changes
 * go through the static parsers; margins and scrolling then pass through SetOwnerProperties, which
 * tells the nested document, while sandbox flags are only stored.
 */
#include "engine/frame/page/page_frame_element.h"

#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/names/console_message.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/frame/page/engine_page.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/csp/csp_directive_list.h"
#include "runtime_base/page/engine_view.h"

namespace engine {
namespace {

RefString Name(const char* text) {
  RefString name;
  MakeRefString(&name, text);
  return name;
}

// Matches only attributes without a namespace, so a namespaced one with the same local name leaves
// the owner values alone.
bool IsAttribute(const AttributeChange& change, const char* local_name) {
  return change.name->namespace_uri().string().IsNull() &&
         change.name->local_name().string().EqualsCString(local_name);
}

// The result is a view into the caller's text, which must outlive it; empty or all-space text
// gives an empty view.
std::string_view TrimSpace(std::string_view text) {
  const char* kSpace = " \t\n\f\r";
  size_t begin = text.find_first_not_of(kSpace);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kSpace) - begin + 1);
}

std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

// An element not made by the parser counts as parsed from the start, so its insertion alone can
// lead to a frame request.
PageFrameElement::PageFrameElement(QualifiedName* tag, Document* document, bool made_by_parser)
    : FrameOwnerElement(tag, document), children_parsed_(!made_by_parser) {}

int32_t PageFrameElement::ParseMargin(const RefString& value) {
  if (value.IsNull()) return -1;
  std::string text = RefStringToUtf8(value);
  std::string_view digits = TrimSpace(text);
  // "12px" passes and gives 12, while "-5" and "px" give -1, just as a missing attribute does.
  if (digits.empty() || digits[0] < '0' || digits[0] > '9') return -1;
  // Note: the digits are read one by one so that a long run saturates instead of overflowing.
  int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    number = number * 10 + (c - '0');
    // Before each step the number is at most 2147483647, so ten times it plus a digit fits in 64
    // bits; "2147483648" returns 2147483647.
    if (number > 0x7fffffff) return 0x7fffffff;
  }
  return static_cast<int32_t>(number);
}

int32_t PageFrameElement::ParseScrollingMode(const RefString& value) {
  if (value.IsNull()) return 0;
  // " NoScroll " becomes "noscroll" and gives 1. The trimmed view is copied before the temporary
  // string it points into goes.
  std::string mode = AsciiLower(TrimSpace(RefStringToUtf8(value)));
  if (mode == "no" || mode == "noscroll" || mode == "off") return 1;
  if (mode == "yes" || mode == "scroll" || mode == "on") return 2;
  return 0;
}

uint32_t PageFrameElement::ParseSandboxFlags(const RefString& value, std::string* unrecognised) {
  unrecognised->clear();
  if (value.IsNull()) return 0;
  const std::string text = RefStringToUtf8(value);
  const char* kSpace = " \t\n\f\r";
  std::vector<std::string> tokens;
  // Runs of white space yield no empty tokens: "a  b" gives "a" and "b". A present but blank value
  // still reaches the token parser, with an empty list, unlike an absent one.
  for (size_t begin = text.find_first_not_of(kSpace); begin != std::string::npos;) {
    size_t end = text.find_first_of(kSpace, begin);
    tokens.push_back(text.substr(begin, end == std::string::npos ? end : end - begin));
    begin = end == std::string::npos ? end : text.find_first_not_of(kSpace, end);
  }
  return static_cast<uint32_t>(ParseCspSandboxTokens(tokens, unrecognised));
}

void PageFrameElement::FinishParsingChildren() {
  FrameOwnerElement::FinishParsingChildren();
  children_parsed_ = true;
  RequestContentFrame();
}

int32_t PageFrameElement::InsertedInto(ParentNode* insertion_point) {
  int32_t answer = FrameOwnerElement::InsertedInto(insertion_point);
  // While the parser is still at work the base class's answer stands, since FinishParsingChildren
  // will make the request; otherwise the request waits for DidNotifySubtreeInsertions.
  if (children_parsed_ && insertion_point->IsConnected() && ContentFrame() == nullptr) return 1;
  return answer;
}

void PageFrameElement::DidNotifySubtreeInsertions() {
  FrameOwnerElement::DidNotifySubtreeInsertions();
  if (IsConnected()) RequestContentFrame();
}

void PageFrameElement::RequestContentFrame() {
  // Note: an element out of its document (one a fragment parser made) asks once inserted.
  if (ContentFrame() != nullptr || !IsConnected()) return;
  Document* owner = document();
  EnginePageFrame* frame =
      owner != nullptr ? EnginePageFrame::FromInProcessFrame(owner->frame()) : nullptr;
  if (frame == nullptr) return;
  runtime_base::EngineFrameElement element;
  // The has_ flags keep an attribute that is present but empty apart from one that is absent.
  element.has_src = HasAttributeByName(Name("src"));
  if (element.has_src) element.src = RefStringToUtf8(GetAttributeByName(Name("src")));
  element.has_srcdoc = HasAttributeByName(Name("srcdoc"));
  if (element.has_srcdoc) element.srcdoc = RefStringToUtf8(GetAttributeByName(Name("srcdoc")));
  frame->FrameElementReached(element, this);
}

void PageFrameElement::ParseAttributeValue(const AttributeChange& change) {
  FrameOwnerElement::ParseAttributeValue(change);
  // Each margin or scrolling branch passes the other two values as they stand. Removing an
  // attribute gives a null value, which the parsers turn back into the default.
  if (IsAttribute(change, "marginwidth")) {
    SetOwnerProperties(ParseMargin(change.new_value), margin_height_, scrolling_mode_);
  } else if (IsAttribute(change, "marginheight")) {
    SetOwnerProperties(margin_width_, ParseMargin(change.new_value), scrolling_mode_);
  } else if (IsAttribute(change, "scrolling")) {
    SetOwnerProperties(margin_width_, margin_height_, ParseScrollingMode(change.new_value));
  } else if (IsAttribute(change, "sandbox") && localName().string().EqualsCString("iframe")) {
    std::string unrecognised;
    sandbox_flags_ = ParseSandboxFlags(change.new_value, &unrecognised);
    if (!unrecognised.empty() && document() != nullptr) {
      ConsoleMessage message;
      message.source = kConsoleSourceOther;
      message.level = kConsoleLevelError;
      message.text = "The 'sandbox' attribute has " + unrecognised +
                     (unrecognised.find(',') == std::string::npos ? ", which is" : ", which are") +
                     " not a sandbox keyword.";
      document()->AddConsoleMessage(std::move(message));
    }
  }
}

void PageFrameElement::SetOwnerProperties(int32_t margin_width, int32_t margin_height,
                                          int32_t scrolling_mode) {
  // Compares parsed values, so changing marginwidth from "12" to "12px" notifies nobody.
  if (margin_width == margin_width_ && margin_height == margin_height_ &&
      scrolling_mode == scrolling_mode_) {
    return;
  }
  // Note: the nested document compares what it is given with what the frame layer answers for
  // this owner, which is still the old values here.
  if (Document* nested = ContentDocument()) {
    nested->WillChangeFrameOwnerProperties(margin_width, margin_height, scrolling_mode,
                                           IsDisplayNone());
  }
  margin_width_ = margin_width;
  margin_height_ = margin_height;
  scrolling_mode_ = scrolling_mode;
  // Called after the fields are stored, so the getters already answer with the new values.
  DidChangeOwnerProperties();
}

// The untyped pointers must really be a QualifiedName and a Document, as the casts check nothing.
void* MakePageFrameElement(void* tag_name, void* document, int32_t flags) {
  return MakeNode<PageFrameElement>(static_cast<QualifiedName*>(tag_name),
                                    static_cast<Document*>(document),
                                    (flags & kCreatedByParser) != 0);
}

}  // namespace engine

/*
 * Collects markup in the inherited output while keeping text that must come before it in a
 * separate list of prefix pieces. Callers append text and tags in document order, and a wrapper
 * encloses only what was written before it was requested, so it has to come after its content.
 * TakeResult joins the prefixes in reverse order with the body, drops NUL characters and leaves
 * the writer empty for another use. Tag syntax and attribute escaping depend on the document's
 * type, and the mode can force XML syntax on tags. The whitespace conversion at the end is a free
 * function that uses none of this state.
 */
#include "engine/editing/serialization/markup_writer.h"

#include <stdint.h>

#include <algorithm>

#include "engine/css/values/property_set.h"
#include "engine/css/values/property_set_serializer.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/editing/style/edit_style.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/collapsed_text.h"
#include "runtime_base/layout/text_style.h"

namespace engine {
namespace {

// The styled wrapper: its start tag up to the opening quote of the style attribute, what closes
// the attribute and the tag, and its end tag.
constexpr char kWrapperOpen[] = "<div style=\"";
constexpr char kWrapperOpenClose[] = "\">";
constexpr char kWrapperEnd[] = "</div>";
// sizeof counts the terminating NUL, hence the minus one: the 12 characters of the wrapper's
// opening occupy 13 bytes.
static_assert(sizeof(kWrapperOpen) - 1 == 12 && sizeof(kWrapperOpenClose) - 1 == 2 &&
              sizeof(kWrapperEnd) - 1 == 6);
// What opens a style attribute on a start tag.
constexpr char kStyleAttributeOpen[] = " style=\"";
static_assert(sizeof(kStyleAttributeOpen) - 1 == 8);
// The marker of a line end at the edge of the range.
constexpr char kLineEndMarker[] = "<br class=\"kiln-interchange-newline\">";
// One no-break space as markup.
constexpr char kNoBreakSpace[] = "&nbsp;";

RefString Text8(const char* text) {
  RefString out;
  MakeRefString(&out, text);
  return out;
}

Node* ContainerOf(const Position& position) { return position.ContainerNode(); }

bool HasNul(const RefString& text) {
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text[i] == 0) return true;
  }
  return false;
}

// Appends `text`, leaving out every U+0000.
void AppendWithoutNul(StringAccumulator* out, const RefString& text) {
  // Text without a NUL is appended as one span; only text that holds one is copied unit by unit.
  if (!HasNul(text)) {
    out->AppendSpan(RefStringSpan::FromRefString(text));
    return;
  }
  for (uint32_t i = 0; i < text.Length(); ++i) {
    if (text[i] != 0) out->AppendUnit16(text[i]);
  }
}

RefString DeclarationTextOf(const PropertySet* properties) {
  // Null properties give the empty text, so a wrapper made from them still has a style attribute,
  // with an empty value.
  if (properties == nullptr) return RefString();
  return PropertySetSerializer(*properties).AsText();
}

}  // namespace

// Boundaries are reduced to container and offset once, here, so later changes to the caller's
// positions do not move the cut. A null position gets offset 0 without being asked for one.
MarkupWriter::MarkupWriter(Document* document, int32_t mode, const Position& start,
                           const Position& end, int32_t url_resolution)
    : MarkupSerializer(
          {.url_resolution = url_resolution, .serialization_kind = mode == kXmlStartTags ? 1 : 0}),
      mode_(mode),
      start_container_(ContainerOf(start)),
      start_offset_(start.IsNull() ? 0 : start.OffsetInContainer()),
      end_container_(ContainerOf(end)),
      end_offset_(end.IsNull() ? 0 : end.OffsetInContainer()),
      document_(document) {}

bool MarkupWriter::IsHtmlDocument() const {
  // No document counts as not HTML, which selects the XML attribute mask and the XML way of
  // closing tags.
  return document_ != nullptr && document_->IsHtmlDocument();
}

// Note: HTML documents escape < and > in attribute values as well (the serializer's own rule),
// so that a value never reads as a tag when the markup is parsed again.
uint32_t MarkupWriter::AttributeMask() const {
  return IsHtmlDocument() ? kHtmlAttributeMask : kXmlAttributeMask;
}

// The end is settled first and the start is then limited to it, so `end - start` cannot wrap below
// zero. In a 10-character node that is both boundaries, offsets 3 and 7 write 4 characters from 3;
// offsets 8 and 5 give start 5 and write nothing. An offset past the length is cut to the length,
// and a negative one leaves that side uncut.
void MarkupWriter::AppendTextOfNode(const Text& text) {
  const uint32_t length = text.length();
  uint32_t end = length;
  if (static_cast<const Node*>(&text) == end_container_ && end_offset_ >= 0) {
    end = std::min(length, static_cast<uint32_t>(end_offset_));
  }
  uint32_t start = 0;
  if (static_cast<const Node*>(&text) == start_container_ && start_offset_ >= 0) {
    start = std::min(end, static_cast<uint32_t>(start_offset_));
  }
  AppendEscapedText(output(), text.data(), start, end - start, EscapeSetForText(text));
}

void MarkupWriter::AppendStartTagWithoutClosing(StringAccumulator* out, const Element& element,
                                                bool skip_style) {
  out->AppendUnit16(u'<');
  out->AppendSpan(RefStringSpan::FromRefString(element.TagQName()->ToString()));
  // Attributes stored lazily (the style attribute, say) are brought up to date first.
  const_cast<Element&>(element).SynchronizeAttributeStore();
  QualifiedName* style_name = GetDomNames().style_attr;
  for (uint32_t i = 0; i < element.AttributeCount(); ++i) {
    const AttributeEntry& attribute = element.AttributeAt(i);
    // Names are compared by address, not by text, so this relies on the entry pointing at the
    // shared style name object.
    if (skip_style && attribute.name.get() == style_name) continue;
    AppendAttribute(out, element, attribute, nullptr);
  }
}

// In XML syntax an HTML element that has an end tag keeps a plain '>' even when childless, so an
// empty div is not written as an empty tag. A childless HTML element without an end tag closes
// with " />", any other childless element with "/>".
void MarkupWriter::AppendClosing(StringAccumulator* out, const Element& element) {
  if (mode_ != kXmlStartTags && IsHtmlDocument()) {
    out->AppendUnit16(u'>');
    return;
  }
  const bool html = element.IsHtmlElement();
  // The cast to HtmlElement is reached only when `html` is true; the order of the two tests
  // matters.
  if (element.firstChild() == nullptr &&
      (!html || !static_cast<const HtmlElement&>(element).HasEndTag())) {
    if (html) out->AppendUnit16(u' ');
    out->AppendCString("/>");
    return;
  }
  out->AppendUnit16(u'>');
}

void MarkupWriter::AppendStartTagWithStyle(StringAccumulator* out, const Element& element,
                                           const EditStyle* style) {
  // The element's own style attribute is left out even when `style` is null, in which case nothing
  // replaces it.
  AppendStartTagWithoutClosing(out, element, /*skip_style=*/true);
  if (style != nullptr) {
    const PropertySet* properties = style->properties();
    const bool has_properties = properties != nullptr && properties->size() > 0;
    // Note: unequal also when the change is NaN.
    const bool has_font_change = !(style->font_size_delta() == kNoFontSizeDelta);
    // A font-size change only helps decide that the attribute is written; the value comes from the
    // properties alone.
    if (has_properties || has_font_change) {
      out->AppendCString(kStyleAttributeOpen);
      const RefString text = DeclarationTextOf(properties);
      AppendEscapedText(out, text, 0, text.Length(), AttributeMask());
      out->AppendUnit16(u'"');
    }
  }
  AppendClosing(out, element);
}

void MarkupWriter::AppendStartTag(StringAccumulator* out, const Element& element) {
  AppendStartTagWithoutClosing(out, element, /*skip_style=*/false);
  AppendClosing(out, element);
}

// Wrappers nest outward. After wrapping with A and then B, the prefixes hold A, B and the body
// ends with two end tags; reading the prefixes backwards gives B, A, body, so B is the outer
// division.
void MarkupWriter::WrapWithStyleContainer(const PropertySet* properties) {
  StringAccumulator tag;
  tag.AppendCString(kWrapperOpen);
  const RefString text = DeclarationTextOf(properties);
  AppendEscapedText(&tag, text, 0, text.Length(), AttributeMask());
  tag.AppendCString(kWrapperOpenClose);
  RefString piece;
  tag.ToString(&piece);
  prefix_pieces_.push_back(piece);
  output()->AppendCString(kWrapperEnd);
}

void MarkupWriter::AppendFixedMarker() {
  // Built on first use and never freed, so no destructor runs for it at exit.
  static const RefString* const marker = new RefString(Text8(kLineEndMarker));
  output()->AppendSpan(RefStringSpan::FromRefString(*marker));
}

RefString MarkupWriter::TakeResult() {
  RefString body;
  output()->ToString(&body);
  output()->Clear();
  // Summed in 64 bits so that several long pieces cannot wrap the total. A sum beyond 32 bits just
  // skips the reservation below.
  uint64_t total = body.Length();
  bool all_8bit = body.Is8Bit();
  for (const RefString& piece : prefix_pieces_) {
    total += piece.Length();
    all_8bit = all_8bit && piece.Is8Bit();
  }
  StringAccumulator result;
  if (total > 0 && total <= UINT32_MAX) {
    const uint32_t room = static_cast<uint32_t>(total);
    // One piece that is not 8-bit is enough to need the 16-bit buffer. The room is an upper bound,
    // since dropped NULs make the result shorter.
    if (all_8bit) {
      result.EnsureBuffer8(room);
    } else {
      result.EnsureBuffer16(room);
    }
  }
  for (auto piece = prefix_pieces_.rbegin(); piece != prefix_pieces_.rend(); ++piece) {
    AppendWithoutNul(&result, *piece);
  }
  AppendWithoutNul(&result, body);
  prefix_pieces_.clear();
  RefString out;
  result.ToString(&out);
  return out;
}

// Must run after escaping: the ampersands of the entities added here would otherwise be escaped
// themselves. A node without a layout box or style is treated as collapsing.
RefString ConvertCollapsibleWhitespace(const RefString& text, const Text& node) {
  // Text that keeps its white space shows it as it is.
  if (const LayoutNode* box = node.GetLayoutNode(); box != nullptr && box->style() != nullptr) {
    const runtime_base::WhiteSpace kind = runtime_base::WhiteSpaceOf(*box->style());
    if (kind != runtime_base::WhiteSpace::kNormal && kind != runtime_base::WhiteSpace::kNoWrap) {
      return text;
    }
  }
  // Tabs and other white space are not part of a run and are copied as they are.
  auto is_collapsible = [](char16_t c) { return c == u' ' || c == u'\n'; };
  const uint32_t length = text.Length();
  StringAccumulator out;
  for (uint32_t i = 0; i < length;) {
    if (!is_collapsible(text[i])) {
      out.AppendUnit16(text[i]);
      ++i;
      continue;
    }
    uint32_t n = 0;
    while (i + n < length && is_collapsible(text[i + n])) ++n;
    // The run as chunks: the first of n mod 3 units (3 when that is 0), then chunks of 3.
    for (uint32_t done = 0; done < n;) {
      // Only the first chunk can be shorter than 3, so a run of 5 is written as 2 + 3 and a run of
      // 4 as 1 + 3. Since `i` stays at the start of the run, the edge tests below refer to that
      // first chunk.
      const uint32_t chunk = done == 0 ? (n % 3 == 0 ? 3 : n % 3) : 3;
      switch (chunk) {
        case 3:
          out.AppendCString(kNoBreakSpace);
          out.AppendUnit16(u' ');
          out.AppendCString(kNoBreakSpace);
          break;
        case 2:
          out.AppendCString(kNoBreakSpace);
          // True only for a run of exactly two that ends the text, where a plain trailing space
          // would collapse. In a longer run the following chunk supplies the final no-break space.
          if (i + 2 == length) {
            out.AppendCString(kNoBreakSpace);
          } else {
            out.AppendUnit16(u' ');
          }
          break;
        default:
          // A lone space at either edge of the text becomes a no-break space. For a run of 4
          // inside the text this writes a plain space, and the chunk of 3 after it keeps the
          // width.
          if (i == 0 || i + 1 == length) {
            out.AppendCString(kNoBreakSpace);
          } else {
            out.AppendUnit16(u' ');
          }
          break;
      }
      done += chunk;
    }
    i += n;
  }
  RefString result;
  out.ToString(&result);
  return result;
}

}  // namespace engine

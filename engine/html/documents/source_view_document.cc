/*
 * Builds the listing's tree as the parser hands over tokens. AddSource makes the table on the
 * first token and sorts tokens by type: characters go straight to AddText, tags to AddTagToken,
 * which cuts their source into ranges, and the other kinds get a span of their own. The methods
 * share current_, the element new nodes go into; while it equals table_section_ no row is open,
 * and the next span or text has AddLine open one. Rows end in AddText, at each line break.
 * line_cell_ is the content cell of the newest row, where current_ returns after a tag, comment or
 * doctype.
 */
#include "engine/html/documents/source_view_document.h"

#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/anchor_element.h"
#include "engine/html/elements/base_element.h"
#include "engine/html/elements/body_element.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_root_element.h"
#include "engine/html/elements/table_element.h"

namespace engine {
namespace {

// The fixed texts of the listing.
constexpr char kGutterClass[] = "line-gutter-backdrop";
constexpr char kLinkClass[] = "html-attribute-value html-external-link";
constexpr char kResourceLinkClass[] = "html-attribute-value html-resource-link";
constexpr char kLinkTarget[] = "_blank";
constexpr char kAnnotationAttribute[] = "title";
constexpr char kAnnotationText[] = "Token may have been the script input";

RefString MakeText(const char* text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text, std::char_traits<char>::length(text));
  return out;
}

RefString MakeText16(const std::u16string& text) {
  return MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
}

// A no-break space is not among these, so it stays part of a name or value.
bool IsSpace(char16_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Where one attribute of a tag's source text lies.
struct AttributeOffsets {
  // Both ranges are half-open. The value's takes in its quotes, if it has them.
  size_t name_start = 0;
  size_t name_end = 0;
  size_t value_start = 0;
  size_t value_end = 0;
};

// The offsets of the tag's attributes in `source` (the tag's text from '<'), read as the
// tokenizer reads them; at most `count`.
std::vector<AttributeOffsets> FindAttributes(const std::u16string& source, size_t count) {
  std::vector<AttributeOffsets> found;
  // Skips the '<', then the '/' of an end tag, then the tag name. For a p start tag with class=x
  // the loop below finds the name at 3 to 8 and the value at 9 to 10.
  size_t i = source.empty() ? 0 : 1;
  if (i < source.size() && source[i] == '/') ++i;
  while (i < source.size() && !IsSpace(source[i]) && source[i] != '/' && source[i] != '>') ++i;
  while (found.size() < count && i < source.size()) {
    while (i < source.size() && (IsSpace(source[i]) || source[i] == '/')) ++i;
    if (i >= source.size() || source[i] == '>') break;
    AttributeOffsets at;
    at.name_start = i;
    // A name may start with '='; it runs to white space, '/', '>' or '='.
    ++i;
    while (i < source.size() && !IsSpace(source[i]) && source[i] != '/' && source[i] != '>' &&
           source[i] != '=') {
      ++i;
    }
    at.name_end = i;
    // Looks past white space for '=' without moving i: if there is none, the next round starts
    // from the end of this name.
    size_t after = i;
    while (after < source.size() && IsSpace(source[after])) ++after;
    if (after < source.size() && source[after] == '=') {
      ++after;
      while (after < source.size() && IsSpace(source[after])) ++after;
      at.value_start = after;
      if (after < source.size() && (source[after] == '"' || source[after] == '\'')) {
        const char16_t quote = source[after];
        size_t close = source.find(quote, after + 1);
        // A quote that is never closed makes the value run to the end of the source.
        i = close == std::u16string::npos ? source.size() : close + 1;
      } else {
        // A '/' does not end an unquoted value, so a path such as a/b stays whole.
        i = after;
        while (i < source.size() && !IsSpace(source[i]) && source[i] != '>') ++i;
      }
      at.value_end = i;
    } else {
      // An attribute without a value gets an empty range at the end of its name, which AddRange
      // passes over without adding anything.
      at.value_start = at.value_end = at.name_end;
    }
    found.push_back(at);
  }
  return found;
}

// Keeps empty pieces and returns at least one: "hi\n" split at the line break gives "hi" and "".
// AddText relies on that last empty piece to open the next row.
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (true) {
    const size_t at = text.find(separator, start);
    if (at == std::u16string::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace

SourceViewDocument* SourceViewDocument::Construct(const DocumentInit& init, const RefString& type) {
  return MakeNodeUnderConstruction<SourceViewDocument>(init, type);
}

SourceViewDocument::SourceViewDocument(const DocumentInit& init, const RefString& type)
    : HtmlDocument(init, 0), type_(type) {
  set_is_source_viewer(true);
  // Quirks for good (a change empties the compiled selector cache).
  SetCompatibilityMode(kQuirksMode);
  LockCompatibilityMode();
}

void SourceViewDocument::Trace(GcTracer* tracer) const {
  // These are plain pointers into the collected heap; another element member would need its own
  // line here for the collector to see it through the document.
  tracer->TraceMember(current_);
  tracer->TraceMember(table_section_);
  tracer->TraceMember(line_cell_);
  HtmlDocument::Trace(tracer);
}

std::unique_ptr<SourceListingParser> SourceViewDocument::CreateParser() {
  // Note: a document joins its frame after it is made, so its use is counted with its parser.
  if (!use_counted_ && frame() != nullptr) {
    // Set only when the use is really counted, so a parser made before the document has a frame
    // does not use up the one count.
    use_counted_ = true;
    CountFeatureOnPage(kSourceViewDocumentFeature);
  }
  return std::make_unique<SourceListingParser>(
      this, type_.IsNull() ? std::string() : RefStringToUtf8(type_),
      runtime_base::MarkupParserOptions{});
}

void SourceViewDocument::Append(ParentNode* parent, Node* child) {
  parent->ParserAppendChild(child);
}

void SourceViewDocument::CreateContainingTable() {
  HtmlRootElement* root = HtmlRootElement::Create(*this);
  Append(this, root);
  Append(root, engine::HeadElement::Create(*this));
  BodyElement* body = BodyElement::Create(*this);
  Append(root, body);
  DivElement* gutter = DivElement::Create(*this);
  gutter->SetAttribute(AttributeName("class"), MakeText(kGutterClass));
  Append(body, gutter);
  TableElement* table = TableElement::Create(*this);
  Append(body, table);
  table_section_ = CreateElement(HtmlTagName("tbody"));
  Append(table, table_section_);
  // No row exists yet; the first token's text or span opens row 1.
  current_ = table_section_;
  line_number_ = 0;
}

void SourceViewDocument::DidFinishParsing() {
  SetReadyState(kReadyStateInteractive);
  FinishedParsing();
}

void SourceViewDocument::AddSource(const std::u16string& source,
                                   const runtime_base::MarkupToken& token, bool flagged) {
  if (current_ == nullptr) CreateContainingTable();
  const char* kind_class = nullptr;
  switch (token.type()) {
    case runtime_base::kDoctypeToken:
      kind_class = kSourceDoctypeClass;
      break;
    case runtime_base::kStartTagToken:
    case runtime_base::kEndTagToken:
      AddTagToken(source, token, flagged);
      return;
    case runtime_base::kCommentToken:
      kind_class = kSourceCommentClass;
      break;
    case runtime_base::kCharacterToken:
      // Characters get an empty class, so their text goes into the cell without a span of its
      // kind.
      AddText(source, "", flagged);
      return;
    case runtime_base::kEndOfFileToken:
      kind_class = kSourceEndOfFileClass;
      break;
    case runtime_base::kUninitializedToken:
      return;
  }
  current_ = AddSpanWithClass(kind_class);
  AddText(source, kind_class);
  // A comment over three lines ends inside the span of its third row; going to line_cell_ leaves
  // that span, whichever row it is in.
  current_ = line_cell_;
}

Element* SourceViewDocument::AddSpanWithClass(const char* class_name) {
  // AddLine opens the span itself along with the row, so current_ is already the element to
  // return. Adding another here would nest two of the same class.
  if (current_ == table_section_) {
    AddLine(class_name);
    return current_;
  }
  SpanElement* span = SpanElement::Create(*this);
  span->SetAttribute(AttributeName("class"), MakeText(class_name));
  Append(current_, span);
  return span;
}

void SourceViewDocument::AddLine(const char* class_name) {
  // 1.
  Element* row = CreateElement(HtmlTagName("tr"));
  Append(table_section_, row);
  // 2.
  Element* number = CreateElement(HtmlTagName("td"));
  number->SetAttribute(AttributeName("class"), MakeText(kSourceLineNumberClass));
  // The number goes up before it is used, so the first row is 1.
  number->SetAttribute(AttributeName("value"), MakeText(std::to_string(++line_number_).c_str()));
  Append(row, number);
  // 3.
  Element* content = CreateElement(HtmlTagName("td"));
  content->SetAttribute(AttributeName("class"), MakeText(kSourceLineContentClass));
  Append(row, content);
  line_cell_ = content;
  // Must come before the spans below: with the section still current, AddSpanWithClass would call
  // AddLine again without end.
  current_ = content;
  // 4. A value that goes on over a line end opens its tag's span again, then its own.
  if (class_name[0] == '\0') return;
  const std::string name = class_name;
  // AddRange goes up one parent when a name or value ends. With the tag's span opened underneath,
  // that step lands in the tag's span and not in the bare cell.
  if (name == kSourceAttributeNameClass || name == kSourceAttributeValueClass) {
    current_ = AddSpanWithClass(kSourceTagClass);
  }
  current_ = AddSpanWithClass(class_name);
}

void SourceViewDocument::FinishLine() {
  // The line break gives an empty source line something to show. current_ may be a span here, as
  // for an empty line inside a comment.
  if (current_->firstChild() == nullptr) Append(current_, LineBreakElement::Create(*this));
  current_ = table_section_;
}

// Each line break in the text ends a row, and class_name says which spans to open again in the
// next one; it does not wrap text put into a row that is already open. "a\n\nb" makes three rows,
// the middle one holding a line break element. After text that is not empty, current_ lies inside
// a row, which the callers count on.
void SourceViewDocument::AddText(const std::u16string& text, const char* class_name, bool flagged) {
  // 1.
  if (text.empty()) return;
  // 2.
  const std::vector<std::u16string> parts = Split(text, u'\n');
  // 3.
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    if (current_ == table_section_) AddLine(class_name);
    if (parts[i].empty()) {
      // The text ended with a line break: the new row is open and stays so for the next token.
      if (last) break;
      FinishLine();
      continue;
    }
    // The annotation span is for this piece alone. Without going back, the text that follows would
    // nest inside it.
    Element* kept = current_;
    AddAnnotationSpan(flagged);
    Append(current_, CreateTextNode(MakeText16(parts[i])));
    current_ = kept;
    if (!last) FinishLine();
  }
}

// Adds source[start, end) and returns where the next range starts, so that calls can be chained;
// an empty range returns start. The link arguments count only with a class that is not empty.
size_t SourceViewDocument::AddRange(const std::u16string& source, size_t start, size_t end,
                                    const char* class_name, bool is_link, bool is_anchor,
                                    const std::u16string& link_text) {
  // 1.
  if (start >= end) return start;
  // 2.
  const std::u16string text = source.substr(start, end - start);
  const bool classed = class_name[0] != '\0';
  if (classed) current_ = is_link ? AddLink(link_text, is_anchor) : AddSpanWithClass(class_name);
  // 3.
  AddText(text, class_name);
  // 4.
  if (classed && current_ != table_section_) {
    // Leaves the span or link opened above. If the text went over a line end, current_ is the span
    // AddLine opened in the last row, so the parent is looked up afresh and not remembered from
    // before.
    Node* parent = current_->parentNode();
    current_ =
        parent != nullptr && parent->IsElementNode() ? static_cast<Element*>(parent) : nullptr;
    if (current_ == nullptr) current_ = line_cell_;
  }
  // 5.
  return end;
}

void SourceViewDocument::AddTagToken(const std::u16string& source,
                                     const runtime_base::MarkupToken& token, bool flagged) {
  // 1.
  AddAnnotationSpan(flagged);
  // Opened after the annotation span, so that the highlight encloses the tag's span.
  current_ = AddSpanWithClass(kSourceTagClass);
  // 2.
  const std::u16string tag_name(token.characters());
  // At most one entry per attribute of the token, so attribute(i) below stays in range.
  const std::vector<AttributeOffsets> offsets = FindAttributes(source, token.attribute_count());
  size_t index = 0;
  // index is how far the source has been listed; the gaps between names and values go in as plain
  // text, so no character is lost. A p start tag with class=x is cut at 0, 3, 8, 9, 10 and 11.
  for (size_t i = 0; i < offsets.size() && index < source.size(); ++i) {
    const runtime_base::MarkupTokenAttribute& attribute = token.attribute(i);
    const std::u16string name(attribute.name.view());
    const std::u16string value = attribute.value.ToUtf16();
    const AttributeOffsets& at = offsets[i];
    index = AddRange(source, index, at.name_start, "");
    index = AddRange(source, at.name_start, at.name_end, kSourceAttributeNameClass);
    if (tag_name == u"base" && name == u"href") {
      BaseElement* base = BaseElement::Create(*this);
      base->SetAttribute(AttributeName("href"), MakeText16(value));
      // Goes in ahead of the link made from this same value.
      Append(current_, base);
    }
    index = AddRange(source, index, at.value_start, "");
    if (name == u"srcset") {
      // The quotes around the list are the value's, not its entries'.
      size_t start = at.value_start;
      size_t end = at.value_end;
      // The length test keeps a lone quote at the end of the source from counting as both the
      // opening and the closing one.
      const bool quoted = end - start >= 2 && (source[start] == '"' || source[start] == '\'') &&
                          source[end - 1] == source[start];
      if (quoted) {
        AddRange(source, start, start + 1, kSourceAttributeValueClass);
        ++start;
        --end;
      }
      index = AddSourceSetValue(source, start, end);
      // end was moved back by one above, so it is the closing quote's offset, and index ends up
      // just past it.
      if (quoted) index = AddRange(source, end, end + 1, kSourceAttributeValueClass);
    } else {
      const bool is_link = name == u"src" || name == u"href";
      // The link's target is the token's value, while the text shown is the source range, quotes
      // included.
      index = AddRange(source, at.value_start, at.value_end, kSourceAttributeValueClass, is_link,
                       tag_name == u"a", value);
    }
  }
  // 3.
  if (index < source.size()) AddRange(source, index, source.size(), "");
  // 4.
  current_ = line_cell_;
}

// Appends the link but leaves current_ alone; the caller makes it current, as with
// AddSpanWithClass.
Element* SourceViewDocument::AddLink(const std::u16string& url, bool is_anchor) {
  if (current_ == table_section_) AddLine(kSourceTagClass);
  AnchorElement* anchor = AnchorElement::Create(*this);
  anchor->SetAttribute(AttributeName("class"),
                       MakeText(is_anchor ? kLinkClass : kResourceLinkClass));
  anchor->SetAttribute(AttributeName("target"), MakeText(kLinkTarget));
  anchor->SetAttribute(AttributeName("href"), MakeText16(url));
  Append(current_, anchor);
  return anchor;
}

// Links each entry of the list to its first word. In "a.png 1x, b.png 2x" the second piece starts
// with a space; the empty word this gives is dropped, so the link goes to b.png while its text
// keeps the space.
size_t SourceViewDocument::AddSourceSetValue(const std::u16string& source, size_t start,
                                             size_t end) {
  const std::vector<std::u16string> parts = Split(source.substr(start, end - start), u',');
  for (size_t i = 0; i < parts.size(); ++i) {
    std::vector<std::u16string> words;
    for (const std::u16string& word : Split(parts[i], u' ')) {
      if (!word.empty()) words.push_back(word);
    }
    if (!words.empty()) {
      current_ = AddLink(words[0], /*is_anchor=*/false);
      AddText(parts[i], kSourceAttributeValueClass);
      Node* parent = current_->parentNode();
      current_ =
          parent != nullptr && parent->IsElementNode() ? static_cast<Element*>(parent) : line_cell_;
    } else {
      AddText(parts[i], kSourceAttributeValueClass);
    }
    // Split took the commas out; each goes back between two entries, outside their links.
    if (i + 1 < parts.size()) AddText(u",", kSourceAttributeValueClass);
  }
  return end;
}

// Leaves current_ on the new span, so the caller has to step out: AddText restores the element it
// kept, and AddTagToken ends at line_cell_.
void SourceViewDocument::AddAnnotationSpan(bool flagged) {
  if (!flagged) return;
  current_ = AddSpanWithClass(kSourceAnnotationClass);
  current_->SetAttribute(AttributeName(kAnnotationAttribute), MakeText(kAnnotationText));
}

}  // namespace engine

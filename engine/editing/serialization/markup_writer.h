// MarkupWriter: the serializer editing uses to turn a range of the document into markup (for
// copying and moving content). The walk over the range is the caller's (SerializeNodeSubtree and
// the styled range serializer drive it); this class gives the pieces it writes with: one text
// node's part inside the range, a start tag with or without a replacement style attribute, a
// styled wrapper around everything written so far, a fixed marker, and the final assembly.
//
//   MarkupWriter writer(document, MarkupWriter::kFollowDocument, start, end);
//   writer.AppendStartTag(writer.output(), *block);
//   writer.AppendTextOfNode(*text);                    // cut at the range's ends
//   writer.WrapWithStyleContainer(style_properties);   // <div style="..."> ... </div>
//   RefString markup = writer.TakeResult();
//
// Start tags follow the document (HTML syntax closes with '>' only) unless the mode asks for
// XML syntax, which closes childless elements as empty tags. The result never holds U+0000.
// Main thread only.

#ifndef ENGINE_EDITING_SERIALIZATION_MARKUP_WRITER_H_
#define ENGINE_EDITING_SERIALIZATION_MARKUP_WRITER_H_

#include <stdint.h>

#include <vector>

#include "engine/dom/documents/markup_serializer.h"
#include "engine/editing/positions/position.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/string_accumulator.h"

namespace engine {

class Document;
class Element;
class PropertySet;
class EditStyle;
class Text;

class MarkupWriter : public MarkupSerializer {
 public:
  // Modes: start tags as the document writes them, or always the XML way.
  static constexpr int32_t kFollowDocument = 0;
  static constexpr int32_t kXmlStartTags = 1;

  // The range [start, end] is what is written; a text node that is a boundary container is cut
  // at its offset. `document` must outlive the writer.
  // `url_resolution` is the serializer's setting for URL attribute values.
  MarkupWriter(Document* document, int32_t mode, const Position& start, const Position& end,
               int32_t url_resolution = 0);

  // The part of `text` inside the range, escaped as the text's place asks.
  void AppendTextOfNode(const Text& text);
  // '<', the tag name and the element's attributes except `style`; then, when `style` holds
  // properties or a font-size change, a style attribute of its declarations; then the closing.
  void AppendStartTagWithStyle(StringAccumulator* out, const Element& element,
                               const EditStyle* style);
  // '<', the tag name, every attribute, the closing.
  void AppendStartTag(StringAccumulator* out, const Element& element);
  // Puts everything written so far inside a division styled with `properties`: its start tag
  // goes before the body in the result (the last wrapper's first), its end tag is written now.
  void WrapWithStyleContainer(const PropertySet* properties);
  // Writes the marker that stands for a line end at the edge of the range.
  void AppendFixedMarker();
  // The wrappers' start tags (last added first), then the body, without any U+0000. The writer
  // is empty afterwards.
  RefString TakeResult();
  // The escape mask of `text`'s characters where it stands.
  uint32_t EscapeSetForText(const Text& text) const { return TextMaskFor(text); }

  int32_t mode() const { return mode_; }
  Document* document() const { return document_; }
  const std::vector<RefString>& prefix_pieces() const { return prefix_pieces_; }

 protected:
  // A piece that goes in front of everything written so far (the last added first).
  void AddPrefixPiece(const RefString& piece) { prefix_pieces_.push_back(piece); }

 private:
  bool IsHtmlDocument() const;
  // The escape mask of attribute values in this document.
  uint32_t AttributeMask() const;
  void AppendStartTagWithoutClosing(StringAccumulator* out, const Element& element,
                                    bool skip_style);
  void AppendClosing(StringAccumulator* out, const Element& element);

  int32_t mode_;
  Node* start_container_;
  int32_t start_offset_;
  Node* end_container_;
  int32_t end_offset_;
  Document* document_;
  std::vector<RefString> prefix_pieces_;
};

// `text` (already escaped) with its runs of spaces and line feeds written so that they do not
// collapse, for a text node whose white space collapses: a single space between words stays a
// space, every other run alternates no-break spaces and spaces, starting and ending with a
// no-break space at the text's edges. Unchanged when the node keeps its white space.
RefString ConvertCollapsibleWhitespace(const RefString& text, const Text& node);

}  // namespace engine

#endif  // ENGINE_EDITING_SERIALIZATION_MARKUP_WRITER_H_

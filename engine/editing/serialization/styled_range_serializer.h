// The styled range serializer: the markup of the nodes between two positions, written so that
// pasted elsewhere it looks the same. The ancestors that hold the range's nodes are opened and
// closed where needed, the result is wrapped in the ancestors up to a chosen highest node, and,
// when annotation is asked for, the computed editing style goes into inline style attributes
// and paragraph breaks at the range's ends become interchange newlines. A node-tree form and a
// flat-tree form (slotted content followed through the flat tree) share one walk.
//
//   RangeSerialisationOptions options;
//   options.start = start;
//   options.end = end;
//   options.annotate = kAnnotateForInterchange;
//   options.highest_node = options.working_highest_node = highest;
//   RefString markup = SerializeRangeToMarkup(options);
//
// Callers bring style and layout up to date first. Main thread only.

#ifndef ENGINE_EDITING_SERIALIZATION_STYLED_RANGE_SERIALIZER_H_
#define ENGINE_EDITING_SERIALIZATION_STYLED_RANGE_SERIALIZER_H_

#include <stdint.h>

#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/serialization/markup_writer.h"
#include "engine/heap/ref_string.h"

namespace engine {

class DisplayPosition;
class Document;
class Element;
class FlatDisplayPosition;
class Node;
class PropertySet;
class EditStyle;
class Text;

// Annotation option values.
inline constexpr int32_t kDoNotAnnotate = 0;
inline constexpr int32_t kAnnotateForInterchange = 1;
// Convert-blocks option: block elements carry the forced property in their style attribute.
inline constexpr int32_t kConvertBlocksToInlines = 1;

// What the range serializer is asked to write. The flat-tree form holds flat-tree positions.
template <typename PositionType>
struct RangeSerialisationOptionsIn {
  PositionType start;
  PositionType end;
  // How URLs in attributes are written (the markup serializer's URL-resolution setting).
  int32_t url_resolution = 0;
  // kAnnotateForInterchange or kDoNotAnnotate.
  int32_t annotate = kDoNotAnnotate;
  // The highest node whose markup is written around the range (null: only what the walk closes).
  Node* highest_node = nullptr;
  // kConvertBlocksToInlines or 0.
  int32_t convert_blocks = 0;
  // The serializer's working copy of the highest node.
  Node* working_highest_node = nullptr;
};
using RangeSerialisationOptions = RangeSerialisationOptionsIn<Position>;
using FlatRangeSerialisationOptions = RangeSerialisationOptionsIn<FlatPosition>;

// The output of the range serializer: the markup writer's pieces (a main text, start tags put
// in front in reverse order for the wrapping ancestors) with the options the walk asks about.
class StyledMarkupBuffer : public MarkupWriter {
 public:
  // Boundaries that are not text nodes cut nothing.
  StyledMarkupBuffer(Document* document, int32_t url_resolution, const Position& start,
                     const Position& end, int32_t annotate, int32_t convert_blocks);

  bool annotating() const { return annotate_ == kAnnotateForInterchange; }
  bool converting_blocks() const { return convert_blocks_ == kConvertBlocksToInlines; }
  // The text boundaries the range cuts at (null when that end is not in a text node).
  const Position& start_position() const { return start_; }
  const Position& end_position() const { return end_; }

  // The escaped part of `text` inside the range.
  void AppendTextInRange(const Text& text);
  // The start tag with every attribute but style, then a style attribute of `style`'s
  // declarations when it has any (or a font-size change).
  void AppendElementWithStyle(StringAccumulator* out, const Element& element,
                              const EditStyle* style);
  // The start tag with all attributes.
  void AppendElementPlain(StringAccumulator* out, const Element& element);
  // A division start tag styled with `properties` goes in front of everything; its end tag is
  // appended.
  void WrapWithStyleBlock(const PropertySet* properties);
  // The line break paste reads as a paragraph break at the edge of copied content.
  void AppendInterchangeNewline();
  // Puts `start_tag` in front of everything written so far and `element`'s end tag after it.
  void WrapWithStartTag(const RefString& start_tag, const Element& element);
  // The end tag of `element` (nothing for elements that have none).
  void AppendEndTagOf(const Element& element);
  // The XML declaration of the document, put in front (when the document recorded one).
  void PrependXmlDeclaration(const Document& document);
  // Wrappers, main text, trailing pieces; the buffer is empty afterwards.
  RefString TakeResult() { return MarkupWriter::TakeResult(); }

 private:
  Position start_;
  Position end_;
  int32_t annotate_;
  int32_t convert_blocks_;
};

// What the node walk reads: the buffer (null for a dry run that only finds the last closed
// node), the highest node and the style the content shares with it.
struct RangeWalkContext {
  StyledMarkupBuffer* buffer = nullptr;
  Node* highest_node = nullptr;
  EditStyle* wrapping_style = nullptr;
  // The walk follows the flat tree.
  bool flat_tree = false;
};

RefString SerializeRangeToMarkup(const RangeSerialisationOptions& options);
RefString SerializeFlatTreeRangeToMarkup(const FlatRangeSerialisationOptions& options);

// Writes the nodes from `start` to before `past_end` (null: to the end of the document) and
// returns the last node closed, or null.
Node* SerializeRangeNodes(RangeWalkContext* context, Node* start, Node* past_end);
Node* SerializeFlatTreeRangeNodes(RangeWalkContext* context, Node* start, Node* past_end);

void AppendStartMarkupInRange(RangeWalkContext* context, Node* node);
void WrapWithAncestor(RangeWalkContext* context, Node* ancestor, EditStyle* style);
// Null for a node that is not an element.
EditStyle* StyleForAncestor(RangeWalkContext* context, Node* ancestor);
EditStyle* StyleForNode(RangeWalkContext* context, Element* element);
bool SharesWrappingStyle(const RangeWalkContext& context, const Node* node);
// Whether the selection of all of `node`'s content has exactly `start` and `end` as ends.
bool NodeFullySelected(Node* node, const Position& start, const Position& end);
// Whether a paragraph break follows `position` that paste would not see without a marker.
bool NeedsInterchangeNewlineAfter(const DisplayPosition& position);
bool NeedsInterchangeNewlineAfter(const FlatDisplayPosition& position);
bool NeedsInterchangeNewlineAtEnd(const DisplayPosition& position);
bool NeedsInterchangeNewlineAtEnd(const FlatDisplayPosition& position);
// Whether `set` is given and either lacks property `id` or holds the keyword 3 there.
bool PropertyIsAbsentOrKeyword3(const PropertySet* set, int32_t id);
// The body's own look (its matched rules under its inline style), for the division standing in
// for it.
EditStyle* StyleOfFullySelectedBody(Element* body);

}  // namespace engine

#endif  // ENGINE_EDITING_SERIALIZATION_STYLED_RANGE_SERIALIZER_H_

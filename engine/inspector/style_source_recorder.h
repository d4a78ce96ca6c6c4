// StyleSourceRecorder: hears a style parse (StyleSourceObserver) and builds a tree of
// RuleSourceRecords, the character offsets of every rule's header, body, selectors and
// declarations in the parsed text. A comment inside a block that holds exactly one declaration
// becomes a disabled property over the whole comment, so that a tool can show it and switch it
// back on. The validators below use the same recorder to check texts a tool wants to put into a
// sheet, by parsing them inside wrapper texts and looking at the shape recorded.
//
//   RuleSourceRecordList records;
//   StyleSourceRecorder recorder(text, document, &records);
//   ParseStyleSheetTextForInspection(text, *context, sheet, &recorder);
//
// Records are plain shared objects (a flattened list and the tree share them). Main thread.

#ifndef ENGINE_INSPECTOR_STYLE_SOURCE_RECORDER_H_
#define ENGINE_INSPECTOR_STYLE_SOURCE_RECORDER_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/css/rules/style_sheet_parser.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;

// A span [start, end) of character offsets.
struct SourceOffsetRange {
  uint32_t start = 0;
  uint32_t end = 0;
  uint32_t length() const { return end - start; }
};

struct PropertySourceRecord {
  RefString name;
  RefString value;
  bool important = false;
  bool disabled = false;
  bool parsed_ok = true;
  SourceOffsetRange range;
};

// Record kinds are the parser's rule types (style 1, import 2, media 3, font-face 4, page 5,
// keyframes 6, keyframe 7, supports 9, viewport 10).
struct RuleSourceRecord {
  int32_t kind = 0;
  SourceOffsetRange header;
  SourceOffsetRange body;
  std::vector<SourceOffsetRange> selectors;
  std::vector<PropertySourceRecord> properties;
  std::vector<std::shared_ptr<RuleSourceRecord>> children;
  // One list of ranges per media query; nothing fills it yet.
  std::vector<std::vector<SourceOffsetRange>> media_query_positions;

  // Style, font-face, page and keyframe rules hold declarations.
  bool HasDeclarations() const;
};

using RuleSourceRecordList = std::vector<std::shared_ptr<RuleSourceRecord>>;

class StyleSourceRecorder final : public StyleSourceObserver {
 public:
  // `document` (may be null) gives the parser context of the nested parses of comments.
  StyleSourceRecorder(const RefString& text, Document* document, RuleSourceRecordList* result);

  void OnRuleHeaderStart(uint32_t kind, uint32_t offset) override;
  void OnRuleHeaderEnd(uint32_t offset) override;
  void OnSelector(uint32_t start, uint32_t end) override;
  void OnRuleBodyStart(uint32_t offset) override;
  void OnRuleBodyEnd(uint32_t offset) override;
  void OnDeclaration(uint32_t start, uint32_t end, bool important, bool parsed) override;
  void OnComment(uint32_t start, uint32_t end) override;

 private:
  const RefString& text_;
  Document* document_;
  RuleSourceRecordList* result_;
  std::vector<std::shared_ptr<RuleSourceRecord>> stack_;
  std::shared_ptr<RuleSourceRecord> pending_;
};

// The records of a style attribute's text (one record of kind 1, header [0, 1)).
RuleSourceRecordList RecordDeclarationListSource(const RefString& text, Document* document);
// The records of a whole sheet's text.
RuleSourceRecordList RecordStyleSheetSource(const RefString& text, Document* document);

// The records in the order the sheet's live rules flatten to: grouping rules (media, keyframes,
// supports) followed by their children.
void FlattenRuleSourceRecords(const RuleSourceRecordList& list, RuleSourceRecordList* out);

// Whether a text a tool offers parses to what it stands for, in the document's parser context
// (the default context when `document` is null).
bool IsValidSelectorText(Document* document, const RefString& text);
bool IsValidRuleText(Document* document, const RefString& text);
bool IsValidDeclarationText(Document* document, const RefString& text);
bool IsValidKeyframeKeyText(Document* document, const RefString& text);
bool IsValidMediaText(Document* document, const RefString& text);

// The characters [start, end) of `text`.
RefString SliceText(const RefString& text, uint32_t start, uint32_t end);

}  // namespace engine

#endif  // ENGINE_INSPECTOR_STYLE_SOURCE_RECORDER_H_

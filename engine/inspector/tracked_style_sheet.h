// TrackedStyleSheet: a style sheet as the style agent reports it: a protocol identity, the exact
// source text shown to the tool (re-parsed with the source recorder to learn where each rule,
// selector and declaration stands), the pairing of the sheet's live rules with the rules of that
// text, and the builders of the protocol records for its rules and declarations.
//
//   TrackedStyleSheet tracked(sheet, kRegularSheetOrigin);
//   tracked.InnerSetText(text);
//   std::unique_ptr<CascadeRule> rule = tracked.BuildRuleObject(style_rule);
//
// The sheet and the sheet re-parsed from the text are held through root handles. Create takes the
// first text from the page's store of edited texts, the owning style element or the loaded
// resource (see SheetContentSource); a text set as edited goes back into that store. Main thread.

#ifndef ENGINE_INSPECTOR_TRACKED_STYLE_SHEET_H_
#define ENGINE_INSPECTOR_TRACKED_STYLE_SHEET_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/css/cssom/style_sheet.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "engine/inspector/cascade_bindings.h"
#include "engine/inspector/rule_correspondence.h"
#include "engine/inspector/style_sheet_text.h"
#include "engine/inspector/style_source_recorder.h"
#include "engine/inspector/tracked_sheet.h"

namespace engine {

class Document;
class EditedTextStore;
class BindingErrorState;
class Element;
class RuleWrapper;
class KeyframeRuleWrapper;
class StyleRuleWrapper;

// Where the text of a loaded sheet is found by its URL. The style agent answers through the
// traffic agent's lookup (the document's fetcher, whose copies are the texts the document's own
// sheets were loaded with, then the traffic agent's records of loaded resources).
class SheetContentSource {
 public:
  virtual ~SheetContentSource() = default;
  // The content loaded for `url` in `document`; false when none is known. `*base64` tells that the
  // content is binary data written as Base64.
  virtual bool FetchResourceContent(Document* document, const RefString& url, RefString* content,
                                    bool* base64) = 0;
};

// The origin words of reported sheets.
inline constexpr char kRegularSheetOrigin[] = "regular";
inline constexpr char kInspectionSheetOrigin[] = "inspection";
inline constexpr char kOwnerlessSheetOrigin[] = "default";
inline constexpr char kDocumentOwnedSheetOrigin[] = "document";

class TrackedStyleSheet final : public TrackedSheet {
 public:
  TrackedStyleSheet(StyleSheet* sheet, const char* origin);
  // Tracks `sheet` and takes its first text: for a sheet of the inspection origin, the text stored
  // for its document; for a style element's, the text stored for the element, else the element's
  // text content; for any other, the text stored for the sheet's URL, else the content `source`
  // (may be null) knows for it, unless that is Base64. Built-in origins and sheets without a
  // document fetch nothing: they are tracked without text. `store` (may be null) is kept for the
  // edits of the text.
  static std::unique_ptr<TrackedStyleSheet> Create(SheetContentSource* source, StyleSheet* sheet,
                                                   const char* origin, EditedTextStore* store);

  bool IsElementStyle() const override { return false; }
  const RefString& origin() const { return origin_; }
  StyleSheet* sheet() const { return sheet_.Get(); }

  // Replaces the text and the records of its rules. With `store_as_edited` the text is also kept
  // in the text store: under the style element's node id, the document's for a sheet of the
  // inspection origin, else under the sheet's URL.
  void InnerSetText(const RefString& text, bool store_as_edited = false);
  // The edits of the text: each finds the rule whose recorded header (for SetStyleText: body)
  // range is exactly `range`, changes the live rule, splices `text` into the tracked text (stored
  // as edited), re-parses it and tells the listener. Each answers the changed rule, with the range
  // the text now covers and the text it replaced; null with code 10 for a text that does not
  // validate, else code 6, and nothing changed.
  RuleWrapper* ReplaceSelectorText(SourceOffsetRange range, const RefString& text,
                                   SourceOffsetRange* new_range, RefString* old_text,
                                   BindingErrorState* errors);
  RuleWrapper* ReplaceKeyText(SourceOffsetRange range, const RefString& text,
                              SourceOffsetRange* new_range, RefString* old_text,
                              BindingErrorState* errors);
  RuleWrapper* SetStyleText(SourceOffsetRange range, const RefString& text,
                            SourceOffsetRange* new_range, RefString* old_text,
                            BindingErrorState* errors);
  RuleWrapper* ReplaceConditionText(SourceOffsetRange range, const RefString& text,
                                    SourceOffsetRange* new_range, RefString* old_text,
                                    BindingErrorState* errors);
  // Inserts the rule `text` at the empty range `location`: into the sheet, or into the media rule
  // whose body holds the location (the innermost), before the first rule that starts at or after
  // it; the text is spliced in at the location. Answers the new rule with the range its text now
  // covers; null (code 10 for a text that is not one style rule, else code 6) and nothing changed.
  RuleWrapper* InsertRuleAt(const RefString& text, SourceOffsetRange location,
                            SourceOffsetRange* new_range, BindingErrorState* errors);
  // Deletes the innermost rule whose text lies wholly inside `range` (its walk stops at the first
  // rule the range covers only in part) and cuts the range out of the text; false with code 6
  // when there is none, or its rule is detached or sits in a rule that is not a media rule.
  bool DeleteRule(SourceOffsetRange range, BindingErrorState* errors);
  // Replaces the whole text and the live sheet's rules with those parsed from it.
  bool SetText(const RefString& text, BindingErrorState* errors) override;
  // The splice the edits share; both outputs may be null.
  void ReplaceTextInRange(SourceOffsetRange range, const RefString& text,
                          SourceOffsetRange* new_range, RefString* old_text);

  // The sheet's owner when it is a style element (HTML or the second element kind), else null.
  Element* OwnerStyleElement() const;

  // The source record of a live rule (null when the rule's text no longer matches).
  const RuleSourceRecord* RecordForLiveRule(RuleWrapper* rule);
  RuleWrapper* LiveRuleForRecord(const RuleSourceRecord* record);

  std::unique_ptr<CascadeSelectorList> BuildSelectorList(StyleRuleWrapper* rule);
  std::unique_ptr<CascadeRule> BuildRuleObject(StyleRuleWrapper* rule);
  std::unique_ptr<CascadeKeyframe> BuildKeyframeObject(KeyframeRuleWrapper* keyframe);
  // Null when the rule has no record.
  std::unique_ptr<CascadeRuleUsage> BuildRuleUsage(RuleWrapper* rule);
  std::unique_ptr<CascadeSheetHeader> BuildHeaderObject();
  // The distinct class names the style rules of the sheet's text select on, first seen first.
  std::unique_ptr<std::vector<RefString>> CollectSelectorClassNames() const;

  // The URL the sheet's text is known under: its parser context's base URL, else the document's.
  RefString FinalUrl() const;
  // The source-URL directive of a regular sheet's text (empty for other origins); kept once found.
  RefString CommentSourceUrl();
  // Null for sheets that report no source URL.
  std::optional<RefString> SourceUrl();
  // The source-map directive of a regular sheet's text; null when there is none.
  std::optional<RefString> MapUrl() const;

 private:
  bool IsBuiltInOrigin() const;
  // The sheet's text as loaded for its URL (the store's edited text first); false when none.
  bool FetchFromResources(SheetContentSource* source, RefString* out) const;
  // The record whose header (or, with `body`, body) range is exactly `range`; null when none.
  const RuleSourceRecord* RecordWithRange(SourceOffsetRange range, bool body) const;
  // The shared steps of the selector, key and condition edits: `kinds` tells which records qualify
  // (true: the declaration kinds, false: the media kinds), `rule_type` the live rule's type.
  RuleWrapper* FindHeaderRule(SourceOffsetRange range, bool declaration_kinds, int32_t rule_type,
                              BindingErrorState* errors);
  // Where InsertRuleAt puts a rule: the media rule that takes it (null: the sheet itself) and the
  // live rule it goes before (null: at the end); false with the error recorded.
  bool FindInsertionPlace(uint32_t offset, RuleWrapper** container, RuleWrapper** before,
                          BindingErrorState* errors);
  void EnsureRuleMapping();
  void RebuildRuleMapping();

  RefString origin_;
  EditedTextStore* store_ = nullptr;
  GcRootHandle<StyleSheet> sheet_;
  // The sheet made from the text, whose rules line up with the records.
  GcRootHandle<StyleSheet> parsed_sheet_;
  RuleSourceRecordList records_;
  std::vector<RuleWrapper*> live_rules_;
  std::vector<RuleWrapper*> parsed_rules_;
  RuleIndexMaps maps_;
  std::optional<RefString> comment_source_url_;
};

}  // namespace engine

#endif  // ENGINE_INSPECTOR_TRACKED_STYLE_SHEET_H_

// The style engine state's inline sheets: a style element's sheet object is made over the parsed
// contents of an earlier element of the document with the same text when those contents can be
// shared, and over a new parse otherwise. Shared contents carry ParsedStyleSheet::kTextCached, so
// the first edit through any of their sheet objects copies them (StyleSheet::WillMutateRules):
// an edit through one element never shows through another.

#include "base/check/check.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_trace_traits.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {
namespace {

// Whether `contents` were parsed against the base the document's inline sheets now get: a sheet
// parsed before the document's URL changed resolves its relative URLs against the old one.
bool ParsedForCurrentBase(const ParsedStyleSheet& contents, const Document& document) {
  const StyleParserContext* context = contents.context();
  return context != nullptr &&
         context->base_url().text() == runtime_base::ParsedUrl(document.url()).text();
}

}  // namespace

bool StyleEngineState::IsShareableInlineContents(const ParsedStyleSheet& contents) {
  return contents.import_rules().size() == 0 &&
         (contents.flags() & ParsedStyleSheet::kMutable) == 0 &&
         (contents.flags() & ParsedStyleSheet::kFirstRuleValid) != 0;
}

StyleSheet* StyleEngineState::CreateSheetForInlineElement(Element* element, const RefString& text,
                                                          uint32_t line, uint32_t column,
                                                          uint8_t* flag) {
  AddPendingSheet(flag);
  InternedString key(text);
  InlineSheetCacheEntry& entry = inline_sheet_texts_[key.record()];
  StyleSheet* sheet = nullptr;
  ParsedStyleSheet* cached = entry.contents;
  if (cached != nullptr && IsShareableInlineContents(*cached) &&
      ParsedForCurrentBase(*cached, *document_)) {
    cached->SetFlag(ParsedStyleSheet::kTextCached, true);
    sheet = StyleSheet::CreateForElementOverContents(cached, element, line, column);
  } else {
    // The entry stays empty until a parse gives contents that can be shared.
    if (cached != nullptr) inline_sheet_contents_.erase(cached);
    entry.contents = nullptr;
    sheet = ParseSheetForInlineElement(element, text, line, column);
    ParsedStyleSheet* contents = sheet->contents();
    if (IsShareableInlineContents(*contents)) {
      entry.text = key;
      entry.contents = contents;
      inline_sheet_contents_[contents] = key;
    }
  }
  if (entry.contents == nullptr) inline_sheet_texts_.erase(key.record());
  // Sheet set names come from the document's own elements only.
  if (!element->IsInShadowTree()) {
    RefString title = element->GetAttributeByQualifiedName(AttributeName("title"));
    sheet->set_title(title);
    SetPreferredSheetSetName(title);
  }
  return sheet;
}

StyleSheet* StyleEngineState::ParseSheetForInlineElement(Element* element, const RefString& text,
                                                         uint32_t line, uint32_t column) {
  ParsedStyleSheet* contents =
      ParsedStyleSheet::Create(nullptr, InternedString(document_->url().c_str()).string(),
                               StyleParserContext::ForDocument(*document_));
  contents->set_owner_document(document_);
  contents->ParseText(text, /*defer_declarations=*/true);
  return StyleSheet::CreateInline(contents, element, line, column);
}

ParsedStyleSheet* StyleEngineState::CachedInlineSheet(const RefString& text) const {
  auto found = inline_sheet_texts_.find(InternedString(text).record());
  return found != inline_sheet_texts_.end() ? found->second.contents : nullptr;
}

void StyleEngineState::DropDeadInlineSheets(void*, void* state) {
  auto* self = static_cast<StyleEngineState*>(state);
  for (auto it = self->inline_sheet_texts_.begin(); it != self->inline_sheet_texts_.end();) {
    ParsedStyleSheet* contents = it->second.contents;
    if (contents != nullptr && IsHeapObjectAlive(contents)) {
      ++it;
      continue;
    }
    if (contents != nullptr) self->inline_sheet_contents_.erase(contents);
    it = self->inline_sheet_texts_.erase(it);
  }
  for (auto it = self->inline_sheet_contents_.begin(); it != self->inline_sheet_contents_.end();) {
    it = IsHeapObjectAlive(it->first) ? std::next(it)
                                             : self->inline_sheet_contents_.erase(it);
  }
}

}  // namespace engine

#include "engine/css/style_sheet_collection.h"

#include <vector>

#include "engine/css/cssom/style_sheet.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/style_engine_state.h"

namespace engine {

bool StyleSheetCollection::ResetFlaggedRuleData() const {
  bool has_media_lists = false;
  for (uint32_t i = 0; i < count_; ++i) {
    const ActiveSheetEntry& entry = entries_[i];
    if (entry.object != nullptr && entry.object->media_queries() != nullptr) {
      has_media_lists = true;
    }
    ParsedStyleSheet* sheet = entry.sheet;
    if (sheet == nullptr || (sheet->flags() & ParsedStyleSheet::kHasMediaQueries) == 0) continue;
    // The sheets that import this one, outermost first, then the sheet itself. Walked without
    // recursion: an import chain may be long.
    std::vector<ParsedStyleSheet*> parents;
    for (ParsedStyleSheet* parent = sheet->ParentSheet(); parent != nullptr;
         parent = parent->ParentSheet()) {
      parents.push_back(parent);
    }
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) state_.SheetRulesChanged(*it);
    state_.SheetRulesChanged(sheet);
  }
  return has_media_lists;
}

}  // namespace engine

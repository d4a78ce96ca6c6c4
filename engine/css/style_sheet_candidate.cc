/*
 * Looks up a node's sheet object and its parsed sheet through free functions of the style layer,
 * keeping no result between calls.
 */
#include "engine/css/style_sheet_candidate.h"

#include "engine/css/cssom/style_sheet_list.h"
#include "engine/css/style_engine_state.h"

namespace engine {

StyleSheet* StyleSheetCandidate::Sheet() const { return StyleSheetObjectOf(node_); }

bool StyleSheetCandidate::CanBeActivated(ParsedStyleSheet** contents,
                                         const ParsedMediaQueryList** media) const {
  *contents = QuerySheetOwner(node_, media);
  // On false, *contents has been overwritten with null.
  return *contents != nullptr;
}

}  // namespace engine

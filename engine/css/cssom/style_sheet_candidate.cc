/*
 * One installed function decides which parsed sheet and media list a node contributes, and
 * candidates forward to it; the script-facing sheet object comes from a separate query kept with
 * the sheet list.
 */
#include "engine/css/cssom/style_sheet_candidate.h"

#include "engine/css/cssom/style_sheet_list.h"

namespace engine {

namespace {

SheetOwnerQuery g_sheet_owner_query = nullptr;

}  // namespace

void SetSheetOwnerQuery(SheetOwnerQuery query) { g_sheet_owner_query = query; }

bool HasSheetOwnerQuery() { return g_sheet_owner_query != nullptr; }

ParsedStyleSheet* QuerySheetOwner(Node* node, const ParsedMediaQueryList** media) {
  *media = nullptr;
  // `media` must not be null, since it is written even without a query.
  return g_sheet_owner_query != nullptr ? g_sheet_owner_query(node, media) : nullptr;
}

StyleSheet* StyleSheetCandidate::Sheet() const { return StyleSheetObjectOf(node_); }

bool StyleSheetCandidate::CanBeActivated(ParsedStyleSheet** contents,
                                         const ParsedMediaQueryList** media) const {
  *contents = QuerySheetOwner(node_, media);
  return *contents != nullptr;
}

}  // namespace engine

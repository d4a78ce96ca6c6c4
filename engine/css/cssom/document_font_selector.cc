/*
 * Resolves family names to fonts for one document and tells clients when its faces change. Lookups
 * ask the registry first; GetFontData alone goes on to map a generic name, through the name table
 * and the families copied at construction, to an installed font. Loading is started by
 * WillUseFontData and FontForFamily, while GetFontData only reads what the faces already give.
 * FontFacesInvalidated ties the registry's version to a counter shared by all selectors.
 */
#include "engine/css/cssom/document_font_selector.h"

#include <algorithm>

#include "engine/css/cssom/font_face.h"
#include "engine/css/cssom/document_style_objects_state.h"
#include "engine/dom/nodes/document.h"
#include "win/desktop/font_service.h"

namespace engine {
namespace {

// Plain, as the document thread alone advances it.
uint32_t g_font_invalidation_counter = 0;

// The generic family names and the settings kind each selects.
constexpr struct {
  const char* name;
  uint32_t kind;
} kGenericFamilyNames[] = {
    {"-webkit-standard", runtime_base::kGenericFamilyStandardKind},
    {"-webkit-body", runtime_base::kGenericFamilyStandardKind},
    {"serif", runtime_base::kGenericFamilySerifKind},
    {"sans-serif", runtime_base::kGenericFamilySansSerifKind},
    {"monospace", runtime_base::kGenericFamilyMonospaceKind},
    {"cursive", runtime_base::kGenericFamilyCursiveKind},
    {"fantasy", runtime_base::kGenericFamilyFantasyKind},
};

}  // namespace

uint32_t FontInvalidationCounter() { return g_font_invalidation_counter; }

DocumentFontSelector* DocumentFontSelector::For(Document& document) {
  DocumentStyleObjectsState* state = DocumentStyleObjectsState::Of(document);
  return state != nullptr ? state->EnsureFontSelector() : nullptr;
}

DocumentFontSelector::DocumentFontSelector(Document* document) : document_(document) {
  // The user's generic family choices as they are now; later changes reach new documents.
  for (uint32_t kind = 0; kind < generic_families_.size(); ++kind) {
    // The index is the kind itself, which FamilyNameFromSettings relies on when it reads the
    // array.
    generic_families_[kind] = runtime_base::GenericFontFamily(kind);
  }
}

DocumentFontSelector::~DocumentFontSelector() = default;

void DocumentFontSelector::RegisterClient(std::shared_ptr<FontSelectorClientLink> link) {
  // Links are compared by pointer, so two separate links to one client both stay and that client
  // is told twice.
  if (link == nullptr || std::find(clients_.begin(), clients_.end(), link) != clients_.end()) {
    return;
  }
  clients_.push_back(std::move(link));
}

void DocumentFontSelector::UnregisterClient(const FontSelectorClientLink* link) {
  std::erase_if(clients_, [link](const auto& kept) { return kept.get() == link; });
}

void DocumentFontSelector::FontFacesInvalidated() {
  // The version is set before any client is called, so a client that looks fonts up again already
  // sees the new one.
  registry_.set_version(++g_font_invalidation_counter);
  // A copy: a client may register or unregister while it is told.
  std::erase_if(clients_, [](const auto& link) { return link->client == nullptr; });
  std::vector<std::shared_ptr<FontSelectorClientLink>> clients = clients_;
  for (const auto& link : clients) {
    // Checked again because a client told earlier in this round may have cleared this link; the
    // copied shared pointer keeps the link itself alive.
    if (link->client != nullptr) link->client->FontsNeedUpdate(this);
  }
}

std::string DocumentFontSelector::FamilyNameFromSettings(uint32_t generic_field,
                                                         const std::string& family) const {
  if (generic_field == runtime_base::kGenericFamilyStandardKind) {
    return generic_families_[runtime_base::kGenericFamilyStandardKind];
  }
  for (const auto& entry : kGenericFamilyNames) {
    // The match is exact, so "Serif" finds nothing here. A kind whose setting is empty gives the
    // same empty result as an unknown name.
    if (family == entry.name) return generic_families_[entry.kind];
  }
  return std::string();
}

bool DocumentFontSelector::IsPlatformFamilyMatchAvailable(
    const runtime_base::FontDescription& description, const std::string& family) const {
  std::string settings = FamilyNameFromSettings(0, family);
  win::FontMatch match;
  // With no settings family the name itself is matched, even a generic one, whereas GetFontData
  // returns null in that case.
  return win::MatchFont(
      {settings.empty() ? family : settings, description.weight, description.italic}, &match);
}

void DocumentFontSelector::WillUseFontData(const runtime_base::FontDescription& description,
                                           const std::string& family, std::u16string_view text) {
  CompositeFontFace* composite = registry_.Get(family);
  if (composite != nullptr) composite->WillUseFontData(description, text);
}

std::shared_ptr<const runtime_base::Font> DocumentFontSelector::GetFontData(
    const runtime_base::FontDescription& description, const std::string& family) {
  // Returned even when null, so an installed family of the same name does not stand in while the
  // faces load.
  if (CompositeFontFace* composite = registry_.Get(family)) return composite->FontFor(description);
  const std::string settings = FamilyNameFromSettings(0, family);
  if (settings.empty()) return nullptr;
  runtime_base::FontDescription platform = description;
  // Only the family list is replaced; size, weight and italic stay as the caller asked.
  platform.families = {settings};
  return runtime_base::Font::ForDescription(platform);
}

std::shared_ptr<const runtime_base::Font> DocumentFontSelector::FontForFamily(
    const runtime_base::FontDescription& description, const std::string& family) {
  CompositeFontFace* composite = registry_.Get(family);
  if (composite == nullptr) return nullptr;
  // Text in this family starts its faces loading; until one has loaded the text falls back.
  composite->LoadBestMatches(description);
  // Asked after the load starts, since a face with a local source can be ready within this same
  // call.
  return composite->FontFor(description);
}

void DocumentFontSelector::Trace(GcTracer* tracer) const {
  tracer->TraceMember(document_);
  registry_.Trace(tracer);
}

}  // namespace engine

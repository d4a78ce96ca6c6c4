// DocumentFontSelector: where a document's text finds its fonts. A family name is first looked
// up among the document's own font faces (its FontFaceRegistry, filled from the font-face rules
// of its active sheets and from the faces scripts add to its font set); a generic family name
// otherwise maps, through the generic family settings copied at construction, to an installed
// family. It keeps the clients to tell when the document's faces change.
//
//   DocumentFontSelector* selector = DocumentFontSelector::For(document);
//   selector->registry().AddFontFace(face, /*css_connected=*/false);
//   selector->FontFacesInvalidated();                 // new version; clients hear of it
//   std::shared_ptr<const runtime_base::Font> font = selector->GetFontData(description, "Body");
//
// As the document font source of layout (runtime_base::DocumentFontSource) it gives only the
// document's faces; the installed fonts are layout's own fallback. Clients are held weakly: a
// client that goes away clears its link (FontSelectorClientLink) and is never called again.
// Collected; the document's thread only.

#ifndef ENGINE_CSS_CSSOM_DOCUMENT_FONT_SELECTOR_H_
#define ENGINE_CSS_CSSOM_DOCUMENT_FONT_SELECTOR_H_

#include <stdint.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/css/cssom/font_face_registry.h"
#include "runtime_base/layout/text_style.h"

namespace engine {

class Document;
class DocumentFontSelector;

// Told when the document's font faces changed, so that it chooses its fonts again.
class FontSelectorClient {
 public:
  virtual ~FontSelectorClient() = default;
  virtual void FontsNeedUpdate(DocumentFontSelector* selector) = 0;
};

// A client's registration: the client clears `client` when it goes away before the selector.
struct FontSelectorClientLink {
  FontSelectorClient* client = nullptr;
};

class DocumentFontSelector final : public runtime_base::DocumentFontSource {
 public:
  // The document's selector, made on first use with its style record; null without one.
  static DocumentFontSelector* For(Document& document);
  explicit DocumentFontSelector(Document* document);
  ~DocumentFontSelector() override;

  Document* document() const { return document_; }
  FontFaceRegistry& registry() { return registry_; }
  const FontFaceRegistry& registry() const { return registry_; }

  // Registers a client (a link already present is kept once); unregistering clears nothing
  // else. Links whose client was cleared are dropped on the next notification.
  void RegisterClient(std::shared_ptr<FontSelectorClientLink> link);
  void UnregisterClient(const FontSelectorClientLink* link);
  size_t client_count() const { return clients_.size(); }

  // Advances the process-wide font invalidation counter, takes its value as the registry's
  // version and tells every live client, in registration order.
  void FontFacesInvalidated();

  // The document's face for (description, family) when it has one for the family (null while
  // none of them has loaded), else the installed font of the settings family the name maps to;
  // null when the name is neither.
  std::shared_ptr<const runtime_base::Font> GetFontData(
      const runtime_base::FontDescription& description, const std::string& family);
  // The installed family a generic family name maps to for the document; empty for other names.
  // A description whose generic field is the standard family takes the standard family.
  std::string FamilyNameFromSettings(uint32_t generic_field, const std::string& family) const;
  // Whether the platform has the family (a generic name through its settings family).
  bool IsPlatformFamilyMatchAvailable(const runtime_base::FontDescription& description,
                                      const std::string& family) const;
  // Starts loading the document's unloaded faces for the family that cover `text`.
  void WillUseFontData(const runtime_base::FontDescription& description, const std::string& family,
                       std::u16string_view text);

  // runtime_base::DocumentFontSource: the document's own faces only.
  std::shared_ptr<const runtime_base::Font> FontForFamily(
      const runtime_base::FontDescription& description, const std::string& family) override;
  bool HasFaces() const override { return !registry_.empty(); }

  void Trace(GcTracer* tracer) const;

 private:
  Document* document_;
  FontFaceRegistry registry_;
  std::vector<std::shared_ptr<FontSelectorClientLink>> clients_;
  // Families of the generic family kinds (runtime_base::GenericFontFamilyKind), taken at
  // construction.
  std::array<std::string, 7> generic_families_;
};

// The process-wide font invalidation counter (each FontFacesInvalidated advances it).
uint32_t FontInvalidationCounter();

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_DOCUMENT_FONT_SELECTOR_H_

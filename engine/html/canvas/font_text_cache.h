// FontTextCache: a document's cache of fonts given as text (the value of the style font shorthand
// that a canvas 2D context's `font` takes, such as "bold 12px serif"). Per text it keeps the parsed
// declaration and the font resolved against a fixed default style (10px sans-serif), in
// least-recently-used order (the resolved fonts are dropped when the document's faces or the
// installed fonts change), under two limits: a hard one enforced at each insertion (250 entries
// while the document is visible, 1 while hidden) and a soft one of 50 enforced at the end of the
// task that filled it. While entries may be over the soft limit the cache holds a token that
// keeps the platform font cache from purging.
//
//   FontTextCache* cache = FontTextCacheOf(*document);          // made on first request
//   ComputedFont font;
//   if (!cache->GetFontUsingDefaultStyle(text, &font)) return;   // not a usable font
//
// Texts that do not parse, parse to nothing, or give the font size as initial or inherit yield no
// font and leave the cache unchanged. Collected on the document's heap; main thread only: the
// task-end call comes on the same thread.

#ifndef ENGINE_HTML_CANVAS_FONT_TEXT_CACHE_H_
#define ENGINE_HTML_CANVAS_FONT_TEXT_CACHE_H_

#include <stdint.h>

#include <memory>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_time_observer.h"
#include "engine/dom/nodes/document_font_text_cache.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/fonts/font.h"
#include "runtime_base/style/style_groups.h"

namespace runtime_base {
class ComputedStyle;
class FontCachePurgePreventer;
}  // namespace runtime_base

namespace engine {

class Document;
class MutablePropertySet;

// The fonts a font request matched: its primary face at the request's size (null when none of
// its families is installed). Shared by the styles and cache entries that hold the request.
class StyleFontRecord final : public base::RefCountedObject {
 public:
  explicit StyleFontRecord(std::shared_ptr<const runtime_base::Font> primary)
      : primary_font(std::move(primary)) {}
  const std::shared_ptr<const runtime_base::Font> primary_font;
};

// The font of a computed style: the request and the record of what it matched.
struct ComputedFont {
  runtime_base::FontSelectionSpec spec;
  base::RefPtr<StyleFontRecord> record;
};

class FontTextCache final : public DocumentFontTextCache, public base::TaskTimeObserver {
  KILN_GC_MIXIN(FontTextCache)

 public:
  static constexpr uint32_t kSoftLimit = 50;
  static constexpr uint32_t kVisibleHardLimit = 250;
  static constexpr uint32_t kHiddenHardLimit = 1;
  // The recency order's inline node pool.
  static constexpr uint32_t kPoolNodes = 256;

  explicit FontTextCache(Document* document);
  ~FontTextCache() override;
  FontTextCache(const FontTextCache&) = delete;
  FontTextCache& operator=(const FontTextCache&) = delete;

  // Fills the record: empty tables, no token, nothing scheduled; the default style is built on
  // first use, when the document's style resolution engine is there.
  void Construct(Document* document);
  // Releases the token (and the task-end registration), the default style, the recency order and
  // the resolved fonts.
  void Destroy();
  void Trace(GcTracer* tracer) const;

  // The font of `text` resolved against the default style into `out`; false (out untouched) when
  // the text is not a usable font.
  bool GetFontUsingDefaultStyle(const RefString& text, ComputedFont* out);
  // The parsed declaration of `text`, or null; a parsed text becomes the most recently used.
  MutablePropertySet* ParseFont(const RefString& text);
  // 250 while the document is visible, else 1.
  uint32_t HardLimit() const;
  // Empties the parsed fonts, the recency order and the resolved fonts.
  void PruneAll() override;

  // base::TaskTimeObserver: at the end of the task that filled the cache, trims it to the soft
  // limit, releases the token and unregisters.
  void WillProcessTask(double) override {}
  void DidProcessTask(double start, double end) override;

  uint32_t size() const { return parsed_fonts_.size(); }
  uint32_t resolved_count() const { return resolved_fonts_.size(); }
  bool pruning_scheduled() const { return pruning_scheduled_; }
  // How many texts went through the parser (for tests).
  uint64_t parse_count() const { return parse_count_; }
  // Whether `text` is cached, and the least recently used text (empty when none).
  bool Contains(const RefString& text) const;
  RefString LeastRecentlyUsed() const;

 private:
  // A node of the recency order.
  struct Node {
    RefString text;
    Node* previous = nullptr;
    Node* next = nullptr;
  };
  // The node pool: a free list, then the inline array, then the general allocator.
  struct NodePool {
    Node* free_list = nullptr;
    bool array_handed_out = false;
    uint32_t next_unused = 0;
    Node nodes[kPoolNodes];
  };

  void SchedulePruning();
  // Takes the text out of the parsed fonts, the resolved fonts and the recency order.
  void EvictLeastRecentlyUsed();
  void RemoveResolved(RefStringRecord* key);
  // The recency order.
  void AppendMostRecent(const RefString& text);
  void RemoveFromOrder(RefStringRecord* key);
  void MoveToMostRecent(const RefString& text);
  Node* TakeNode();
  void GiveBackNode(Node* node);
  // The document's faces or the installed fonts changed since the fonts were resolved: the
  // resolved fonts and the default style go, the parsed declarations stay.
  void DropResolvedFontsWhenFontsChanged();
  // Builds the default style when it is missing; false when the document cannot resolve styles.
  bool EnsureDefaultStyle();

  OpenHashTable<RefStringKeyTraits, ComputedFont*> resolved_fonts_;
  GcOpenHashTable<RefStringKeyTraits, MutablePropertySet*> parsed_fonts_;
  OpenHashTable<RefStringKeyTraits, Node*> order_index_;
  Node* first_ = nullptr;  // least recently used
  Node* last_ = nullptr;   // most recently used
  std::unique_ptr<NodePool> pool_;
  std::unique_ptr<runtime_base::FontCachePurgePreventer> purge_prevention_token_;
  Document* document_ = nullptr;
  runtime_base::ComputedStyle* default_style_ = nullptr;
  bool pruning_scheduled_ = false;
  uint64_t parse_count_ = 0;
  // The font versions (document faces, installed fonts) the resolved fonts were matched under.
  struct FontsVersion {
    uint32_t faces = 0;
    uint64_t configuration = 0;
    bool operator==(const FontsVersion&) const = default;
  };
  FontsVersion fonts_version_;
};

// The document's cache (made on first request).
FontTextCache* FontTextCacheOf(Document& document);
// Installs the document's factory of font text caches; once at start-up.
void InstallFontTextCaches();

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_FONT_TEXT_CACHE_H_

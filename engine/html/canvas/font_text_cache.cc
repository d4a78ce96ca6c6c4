/*
 * Turns font text into a parsed declaration and a resolved font and remembers both by text. A
 * lookup first drops resolved fonts that are out of date, then tries the resolved table, then
 * ParseFont, and last resolves against a copy of the default style. ParseFont is where texts enter
 * the cache, the hard limit applies and the trim at the end of the task is scheduled. The parsed
 * table and the recency list must hold the same texts; the resolved table may lack some of them
 * but holds none besides.
 */
#include "engine/html/canvas/font_text_cache.h"

#include <utility>

#include "engine/css/cssom/document_font_selector.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "runtime_base/fonts/font_cache_purge.h"
#include "runtime_base/layout/text_style.h"
#include "runtime_base/style/computed_style.h"
#include "win/desktop/font_service.h"

namespace engine {

namespace {

// The default font of a canvas 2D context: 10px in the generic sans-serif family.
constexpr char kDefaultFontText[] = "10px sans-serif";

// A declaration of the font shorthand usable as a font: not empty, its size not a keyword that
// would take the size from elsewhere.
bool IsUsableFontDeclaration(const MutablePropertySet& set) {
  if (set.count() == 0) return false;
  const StyleValue* size = set.GetPropertyValue(kPropertyFontSize);
  // A declaration without a size entry passes. The text "inherit" sets the size to inherit along
  // with the other font properties and is refused; "bold 12px serif" has a size of its own and
  // passes.
  return size == nullptr ||
         !(size->IsA(StyleValueClass::kInherit) || size->IsA(StyleValueClass::kInitial));
}

MutablePropertySet* ParseFontShorthand(const RefString& text) {
  MutablePropertySet* set = MutablePropertySet::Create(kStandardParserMode);
  set->ParseAndSetProperty(kPropertyFont, text, true, nullptr);
  return IsUsableFontDeclaration(*set) ? set : nullptr;
}

StyleResolutionEngine* ResolutionEngineOf(Document* document) {
  // Null tells callers that styles cannot be resolved for this document; they report failure and
  // store no font.
  if (document == nullptr || document->style_engine() == nullptr) return nullptr;
  return document->style_engine()->EnsureStyleResolutionEngine();
}

}  // namespace

FontTextCache::FontTextCache(Document* document) { Construct(document); }

FontTextCache::~FontTextCache() { Destroy(); }

void FontTextCache::Construct(Document* document) {
  document_ = document;
  pruning_scheduled_ = false;
}

bool FontTextCache::EnsureDefaultStyle() {
  // A failure below leaves default_style_ null, so the next request tries again.
  if (default_style_ != nullptr) return true;
  StyleResolutionEngine* engine = ResolutionEngineOf(document_);
  if (engine == nullptr) return false;
  RefString text;
  MakeRefString(&text, kDefaultFontText);
  MutablePropertySet* parsed = ParseFontShorthand(text);
  if (parsed == nullptr) return false;
  runtime_base::ComputedStyle* style = runtime_base::ComputedStyle::Create();
  engine->ComputeFontStyle(style, *parsed);
  // Stored only once its font is computed. The cache now owns this reference and gives it up in
  // Destroy or when the fonts change.
  default_style_ = style;
  return true;
}

void FontTextCache::Destroy() {
  // The observer registration holds a pointer to this cache, so it must go before the cache does.
  if (pruning_scheduled_) base::RemoveTaskTimeObserver(this);
  pruning_scheduled_ = false;
  purge_prevention_token_.reset();
  if (default_style_ != nullptr) runtime_base::ComputedStyle::Release(default_style_);
  default_style_ = nullptr;
  while (first_ != nullptr) RemoveFromOrder(first_->text.record());
  // The pool goes only after the list is emptied: nodes may live inside it, and GiveBackNode needs
  // its address range to tell them from heap nodes.
  pool_.reset();
  resolved_fonts_.ForEach([](auto& bucket) { delete bucket.value; });
  resolved_fonts_.Clear();
}

void FontTextCache::Trace(GcTracer* tracer) const {
  // Only the parsed declarations and the document are traced. The resolved fonts, list nodes and
  // default style are not collected and are freed by hand.
  TraceHashTableBacking(parsed_fonts_, tracer);
  tracer->TraceMember(document_);
}

bool FontTextCache::GetFontUsingDefaultStyle(const RefString& text, ComputedFont* out) {
  if (text.IsEmpty()) return false;
  // Must come before the lookup, or a font matched under the old set of fonts would be returned.
  DropResolvedFontsWhenFontsChanged();
  // Resolved before: the stored font, the text now the most recently used.
  if (auto* found = resolved_fonts_.Find(text.record())) {
    MoveToMostRecent(text);
    *out = *found->value;
    return true;
  }
  MutablePropertySet* parsed = ParseFont(text);
  if (parsed == nullptr) return false;
  // If resolving fails here the parsed declaration stays cached, so a later call skips the parser.
  StyleResolutionEngine* engine = ResolutionEngineOf(document_);
  if (engine == nullptr || !EnsureDefaultStyle()) return false;
  // The font of a copy of the default style, so that relative sizes and families resolve
  // against 10px sans-serif.
  runtime_base::ComputedStyle* style = runtime_base::ComputedStyle::CreateCopy(*default_style_);
  engine->ComputeFontStyle(style, *parsed);
  // The description is copied and the font matched while the style is alive; the style is released
  // right after.
  auto* font =
      new ComputedFont{style->FontDescription(),
                       base::MakeRefCounted<StyleFontRecord>(runtime_base::FontForStyle(*style))};
  runtime_base::ComputedStyle::Release(style);
  // The table holds plain pointers and does not free them, so a font already stored under this
  // text is deleted before it is overwritten.
  auto [bucket, is_new] = resolved_fonts_.Add(text.record(), font);
  if (!is_new) {
    delete bucket->value;
    bucket->value = font;
  }
  *out = *font;
  // The caller's copy shares the record by reference count and stays valid after the entry is
  // evicted.
  return true;
}

MutablePropertySet* FontTextCache::ParseFont(const RefString& text) {
  if (text.IsEmpty()) return nullptr;
  MutablePropertySet* parsed = nullptr;
  if (auto* found = parsed_fonts_.Find(text.record())) {
    parsed = found->value;
    MoveToMostRecent(text);
  } else {
    // Counts texts that fail to parse as well, since the parser runs for them too.
    ++parse_count_;
    parsed = ParseFontShorthand(text);
    // Nothing is kept of a text that is no usable font.
    if (parsed == nullptr) return nullptr;
    parsed_fonts_.Add(text.record(), parsed);
    AppendMostRecent(text);
    // Checked after the insertion: with a limit of 250, the 251st text pushes out the oldest. The
    // new text is at the recent end, so it survives even a limit of 1.
    if (parsed_fonts_.size() > HardLimit()) EvictLeastRecentlyUsed();
  }
  SchedulePruning();
  return parsed;
}

uint32_t FontTextCache::HardLimit() const {
  // A cache without a document counts as hidden.
  const bool visible =
      document_ != nullptr && document_->PageVisibilityState() == kPageVisibilityVisible;
  return visible ? kVisibleHardLimit : kHiddenHardLimit;
}

void FontTextCache::PruneAll() {
  // The default style, the token and a scheduled trim stay; the trim then finds nothing to evict
  // and finishes as usual.
  parsed_fonts_.Clear();
  while (first_ != nullptr) RemoveFromOrder(first_->text.record());
  resolved_fonts_.ForEach([](auto& bucket) { delete bucket.value; });
  resolved_fonts_.Clear();
}

void FontTextCache::DropResolvedFontsWhenFontsChanged() {
  const FontsVersion now{FontInvalidationCounter(), win::FontConfigurationGeneration()};
  if (now == fonts_version_) return;
  fonts_version_ = now;
  // The declarations still hold; what they matched may not.
  resolved_fonts_.ForEach([](auto& bucket) { delete bucket.value; });
  resolved_fonts_.Clear();
  // The default style was matched under the old fonts too; EnsureDefaultStyle rebuilds it at the
  // next resolution.
  if (default_style_ != nullptr) runtime_base::ComputedStyle::Release(default_style_);
  default_style_ = nullptr;
}

void FontTextCache::SchedulePruning() {
  // Allows one registration and one token at a time, however many texts are parsed in the task.
  if (pruning_scheduled_) return;
  purge_prevention_token_ = std::make_unique<runtime_base::FontCachePurgePreventer>();
  base::AddTaskTimeObserver(this);
  pruning_scheduled_ = true;
}

// With 120 entries the loop evicts the 70 oldest. It ends only because each eviction shrinks the
// parsed table, which relies on the list holding the same texts. Clearing the flag lets the next
// parse schedule again.
void FontTextCache::DidProcessTask(double, double) {
  while (parsed_fonts_.size() > kSoftLimit) EvictLeastRecentlyUsed();
  purge_prevention_token_.reset();
  base::RemoveTaskTimeObserver(this);
  pruning_scheduled_ = false;
}

bool FontTextCache::Contains(const RefString& text) const {
  return !text.IsEmpty() && parsed_fonts_.Find(text.record()) != nullptr;
}

RefString FontTextCache::LeastRecentlyUsed() const {
  return first_ != nullptr ? first_->text : RefString();
}

void FontTextCache::EvictLeastRecentlyUsed() {
  if (first_ == nullptr) return;
  RefString text = first_->text;  // kept alive while the tables let go of it
  parsed_fonts_.RemoveKey(text.record());
  // Finds nothing when the text was parsed but not resolved, or when a font change dropped its
  // font.
  RemoveResolved(text.record());
  RemoveFromOrder(text.record());
}

void FontTextCache::RemoveResolved(RefStringRecord* key) {
  auto* found = resolved_fonts_.Find(key);
  if (found == nullptr) return;
  delete found->value;
  resolved_fonts_.Remove(found);
}

// --- The recency order ---

void FontTextCache::AppendMostRecent(const RefString& text) {
  // The text must not be in the list yet, as the index has one node per text: ParseFont appends
  // only new texts, and MoveToMostRecent removes the old node first.
  Node* node = TakeNode();
  node->text = text;
  node->previous = last_;
  node->next = nullptr;
  if (last_ != nullptr) {
    last_->next = node;
  } else {
    first_ = node;
  }
  last_ = node;
  order_index_.Add(node->text.record(), node);
}

void FontTextCache::RemoveFromOrder(RefStringRecord* key) {
  auto* found = order_index_.Find(key);
  if (found == nullptr) return;
  Node* node = found->value;
  order_index_.Remove(found);
  (node->previous != nullptr ? node->previous->next : first_) = node->next;
  (node->next != nullptr ? node->next->previous : last_) = node->previous;
  // Comes last because key may be the record of this node's own text, which is let go here.
  GiveBackNode(node);
}

void FontTextCache::MoveToMostRecent(const RefString& text) {
  // The argument may refer to the string inside the node about to be cleared, so a copy keeps it
  // for the append.
  RefString kept = text;
  RemoveFromOrder(kept.record());
  AppendMostRecent(kept);
}

FontTextCache::Node* FontTextCache::TakeNode() {
  // Nodes come from the free list, then unused array slots, then the heap. A limit of 250 needs at
  // most 251 nodes, one extra before eviction, which the 256 slots cover; a limit above 255 would
  // reach the heap.
  if (pool_ == nullptr) pool_ = std::make_unique<NodePool>();
  if (pool_->free_list != nullptr) {
    Node* node = pool_->free_list;
    pool_->free_list = node->next;
    node->next = nullptr;
    return node;
  }
  if (!pool_->array_handed_out) {
    Node* node = &pool_->nodes[pool_->next_unused++];
    // Becomes true as slot 255 is handed out, so next_unused does not index past the array.
    pool_->array_handed_out = pool_->next_unused == kPoolNodes;
    return node;
  }
  return new Node;
}

void FontTextCache::GiveBackNode(Node* node) {
  // A free node must not keep its string alive.
  node->text = RefString();
  node->previous = nullptr;
  // The address tells where a node came from: array slots go back on the free list, others are
  // deleted.
  const bool in_pool = pool_ != nullptr && node >= pool_->nodes && node < pool_->nodes + kPoolNodes;
  if (!in_pool) {
    delete node;
    return;
  }
  node->next = pool_->free_list;
  pool_->free_list = node;
}

// --- The document's slot ---

FontTextCache* FontTextCacheOf(Document& document) {
  // The cast holds because the factory installed below makes a FontTextCache; another factory
  // would have to keep to that type.
  return static_cast<FontTextCache*>(document.FontTextCache());
}

void InstallFontTextCaches() {
  Document::SetFontTextCacheFactory([](Document& document) -> DocumentFontTextCache* {
    return MakeGarbageCollected<FontTextCache>(&document);
  });
}

}  // namespace engine

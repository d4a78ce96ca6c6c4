// The style agent's answers about what layout made of the page: the fonts a node's text is drawn
// with, the colours behind an element's text, and a snapshot of the laid-out nodes.

#include <map>
#include <string>
#include <utility>

#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/properties/style_tables.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/names/geometry_conversions.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/frame/frame_owner_element.h"
#include "engine/frame/frame_view.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/cascade_agent.h"
#include "engine/inspector/node_tree_bindings.h"
#include "engine/inspector/style_computations.h"
#include "engine/layout/layout_node.h"
#include "engine/layout/text_layout_node.h"
#include "runtime_base/fonts/font.h"
#include "runtime_base/fonts/font_cache_purge.h"
#include "runtime_base/layout/geometry_mapping.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {
namespace {

// Reads text boxes, bounding boxes and computed values from layout and turns them into protocol
// records. Font counts and the snapshot both reach a text's boxes through its block's lines. The
// backdrop answer collects colours behind the element's own text and climbs through owner
// documents when a child frame yields none. The snapshot brings each document's style and layout
// up to date before walking it, whereas the other two answers request no update themselves. Its
// walk recurses into shadow trees and frames, filling one list of entries that refer by index to
// one shared list of styles.
constexpr char kNoViewMessage[] = "The node's document has no view";
// Property ids carry an alias bit that the snapshot's names drop.
constexpr int32_t kPropertyAliasBit = 0x200;

RefString Utf8Text(const std::string& text) {
  RefString out;
  MakeRefStringFromUtf8(&out, text.data(), text.size());
  return out;
}

// The text boxes of a text layout node, from its block's lines.
template <typename Visit>
void ForEachTextBox(const LayoutNode& text, Visit visit) {
  // A text without a line block, or whose block has no lines yet, simply has no boxes: the visitor
  // is not called and no error arises.
  const auto* block = static_cast<const LayoutNode*>(runtime_base::LineBlockOf(text));
  if (block == nullptr || block->line_boxes() == nullptr) return;
  block->line_boxes()->ForEachTextBoxOf(&text, visit);
}

// A box's rectangle in document coordinates: its block's lines are in the block's space.
runtime_base::SubpixelRect AbsoluteTextBoxRect(const LayoutNode& text,
                                               const runtime_base::TextBox& box) {
  const runtime_base::LayoutNodeBase* block = runtime_base::LineBlockOf(text);
  runtime_base::SubpixelRect rect = box.rect;
  if (block != nullptr) {
    // The block's origin in the document is added to the box's place: a box at (5, 3) in a block
    // at (100, 200) lands at (105, 203). Only the location moves; the size is kept as the line
    // gave it.
    const runtime_base::SubpixelPoint origin = runtime_base::LocalToDocumentPoint(*block, {});
    rect.location.first = rect.location.first + origin.first;
    rect.location.second = rect.location.second + origin.second;
  }
  return rect;
}

std::unique_ptr<ProtocolRect> ProtocolRectOf(const runtime_base::SubpixelRect& rect) {
  return MakeProtocolRect(rect.x().ToFloat(), rect.y().ToFloat(), rect.width().ToFloat(),
                          rect.height().ToFloat());
}

// Writes a colour packed as alpha, red, green and blue from the top byte down. 0xFF336699 gives
// rgb(51, 102, 153), and 0x80000000 gives rgba(0, 0, 0, 0.501961), since 128 / 255 is printed with
// six significant digits.
RefString ColorText(uint32_t argb) {
  char buffer[64];
  const uint32_t alpha = argb >> 24;
  if (alpha == 255) {
    snprintf(buffer, sizeof(buffer), "rgb(%u, %u, %u)", (argb >> 16) & 0xFF, (argb >> 8) & 0xFF,
             argb & 0xFF);
  } else {
    snprintf(buffer, sizeof(buffer), "rgba(%u, %u, %u, %.6g)", (argb >> 16) & 0xFF,
             (argb >> 8) & 0xFF, argb & 0xFF, alpha / 255.0);
  }
  return Utf8Text(buffer);
}

}  // namespace

// Adds to the counts already in the map, so one map can be passed for several layout nodes. Null
// and nodes that are not text are ignored, which lets callers pass whatever they find.
void TallyFontUsage(LayoutNode* layout, FontUsageMap* usage) {
  if (layout == nullptr || !layout->IsTextNode()) return;
  // The fonts the boxes hold stay matched while they are counted.
  runtime_base::FontCachePurgePreventer keep_fonts;
  ForEachTextBox(*layout, [usage](const runtime_base::TextBox& box) {
    // Glyphs are counted, not characters, so a ligature that draws two letters as one glyph counts
    // once. The key pairs the custom flag with the family name, which keeps a downloaded font
    // apart from an installed one of the same family.
    if (box.font == nullptr) return;
    // A font made from downloaded bytes has no file of its own.
    const bool custom = box.font->face().path().empty();
    (*usage)[{custom ? 1 : 0, box.font->family()}] += static_cast<uint32_t>(box.glyphs.size());
  });
}

ResponseStatus CascadeAgent::ListNodeFontUsage(
    int32_t node_id, std::unique_ptr<std::vector<std::unique_ptr<CascadeFontUsage>>>* out_fonts) {
  Node* node = node_ids_->NodeForId(node_id);
  if (node == nullptr) return ResponseStatus::ServerError(kNoNodeWithIdMessage);
  FontUsageMap usage;
  // A node without layout, such as one that is not displayed, gives an empty list and success.
  if (LayoutNode* layout = node->GetLayoutNode()) {
    // The node, its children and their children; deeper text does not count.
    TallyFontUsage(layout, &usage);
    for (auto* child = static_cast<LayoutNode*>(layout->first_child()); child != nullptr;
         child = static_cast<LayoutNode*>(child->next_sibling())) {
      TallyFontUsage(child, &usage);
      // For a paragraph holding a span that holds a bold element, the span's direct text is
      // reached at this level, while the text inside the bold element lies one level deeper and is
      // left out.
      for (auto* grandchild = static_cast<LayoutNode*>(child->first_child());
           grandchild != nullptr; grandchild = static_cast<LayoutNode*>(grandchild->next_sibling())) {
        TallyFontUsage(grandchild, &usage);
      }
    }
  }
  auto fonts = std::make_unique<std::vector<std::unique_ptr<CascadeFontUsage>>>();
  for (const auto& [key, glyphs] : usage) {
    auto entry = std::make_unique<CascadeFontUsage>();
    entry->family_name = Utf8Text(key.second);
    entry->is_custom_font = key.first == 1;
    entry->glyph_count = glyphs;
    fonts->push_back(std::move(entry));
  }
  *out_fonts = std::move(fonts);
  return ResponseStatus::Success();
}

// Collects the colours behind the rectangle that covers the element's direct text. When the
// element has no layout or no such text, the call succeeds and leaves the out list unset, which
// differs from a list that is set but empty.
ResponseStatus CascadeAgent::ListBackdropColors(
    int32_t node_id, std::unique_ptr<std::vector<RefString>>* out_backdrop_colors) {
  Node* node = node_ids_->NodeForId(node_id);
  if (node == nullptr) return ResponseStatus::ServerError(kNoNodeWithIdMessage);
  if (!node->IsElementNode()) return ResponseStatus::ServerError(kNotAnElementMessage);
  auto* element = static_cast<Element*>(node);
  LayoutNode* layout = element->GetLayoutNode();
  if (layout == nullptr) return ResponseStatus::Success();
  // The rectangle of the element's own text.
  runtime_base::SubpixelRect bounds;
  bool any = false;
  for (auto* child = static_cast<LayoutNode*>(layout->first_child()); child != nullptr;
       child = static_cast<LayoutNode*>(child->next_sibling())) {
    // Only direct text children that stand for a node count, because the box is asked of the node.
    // Text within child elements does not widen the rectangle.
    if (!child->IsTextNode() || child->GetNode() == nullptr) continue;
    const runtime_base::SubpixelRect box = child->GetNode()->AbsoluteBoundingBox();
    // The first box is copied and not united, so the result does not depend on what a default
    // rectangle holds.
    if (!any) {
      bounds = box;
      any = true;
    } else {
      bounds.Unite(box);
    }
  }
  if (!any || bounds.IsEmpty()) return ResponseStatus::Success();
  Document* document = element->document();
  InProcessFrame* frame = document != nullptr ? document->frame() : nullptr;
  FrameView* view = frame != nullptr ? frame->view() : nullptr;
  if (view == nullptr) return ResponseStatus::ServerError(kNoViewMessage);
  // A frame without a parent has nothing of the page behind it, so the view's base colour goes in
  // first as the lowest layer. A child frame gets no base colour, as its backdrop may come from
  // the documents that own it.
  const bool main = frame->parent() == nullptr;
  std::vector<uint32_t> colours;
  if (main) colours.push_back(view->base_background_color());
  bool found = CollectBackdropColors(bounds, *document, element, &colours);
  // A transparent child frame shows what its owner documents paint behind it.
  if (!found && !main) {
    // Climbs one owner document at a time and stops once something is found or no local owner is
    // left. The colours go into the same list as before, after those already collected.
    for (Element* owner = document->LocalOwnerElement(); owner != nullptr && !found;
         owner = owner->document()->LocalOwnerElement()) {
      found = CollectBackdropColors(bounds, *owner->document(), nullptr, &colours);
    }
  }
  auto texts = std::make_unique<std::vector<RefString>>();
  for (uint32_t colour : colours) texts->push_back(ColorText(colour));
  *out_backdrop_colors = std::move(texts);
  return ResponseStatus::Success();
}

// Gives equal sets of values one shared index, so nodes styled alike do not repeat their values in
// the snapshot. Returns -1 when all values are empty. The same property list must be used for all
// calls with one map, because the key holds only the values and not their names.
int32_t CascadeAgent::InternComputedValues(Node* node, const SnapshotPropertyList& properties,
                                           ComputedValueMap* map,
                                           SnapshotStyleList* styles) {
  ComputedStyleDeclaration* computed = ComputedStyleDeclaration::Construct(node, true, RefString());
  ComputedValueKey values;
  bool any = false;
  for (const auto& [name, id] : properties) {
    RefString value = computed->GetPropertyTextById(id);
    // A null text becomes an empty one and keeps its slot, so that position i in the values still
    // belongs to position i in the properties.
    if (value.IsNull()) MakeRefString(&value, "");
    any |= !value.IsEmpty();
    values.texts.push_back(std::move(value));
  }
  if (!any) return -1;
  auto found = map->find(values);
  if (found != map->end()) return found->second;
  auto style = std::make_unique<CascadeComputedStyle>();
  style->values = std::make_unique<std::vector<std::unique_ptr<CascadeNameValue>>>();
  for (size_t i = 0; i < properties.size(); ++i) {
    if (values.texts[i].IsEmpty()) continue;
    auto pair = std::make_unique<CascadeNameValue>();
    pair->name = properties[i].first;
    pair->value = values.texts[i];
    style->values->push_back(std::move(pair));
  }
  // The map and the list grow together, so the map's size before the insertion is the new style's
  // place in the list: the first gets 0, the second 1. Reading it after the insertion would be one
  // too high.
  const int32_t index = static_cast<int32_t>(map->size());
  styles->push_back(std::move(style));
  map->emplace(std::move(values), index);
  return index;
}

// Visits start and everything after it in tree order up to the end of its scope, not just its
// subtree; passing a shadow root's first child thus covers its siblings as well. Entries from an
// element's shadow trees and frame come before the element's own entry, and its children's entries
// come after it.
void CascadeAgent::WalkLayoutTree(Node* start, SnapshotEntryList* entries,
                                  const SnapshotPropertyList& properties, ComputedValueMap* map,
                                  SnapshotStyleList* styles) {
  if (start == nullptr) return;
  Node* scope_root = start;
  while (scope_root->parentNode() != nullptr) scope_root = scope_root->parentNode();
  for (Node* node = start; node != nullptr;) {
    if (node->IsElementNode()) {
      auto* element = static_cast<Element*>(node);
      // Shadow trees first: the oldest root, then younger legacy roots.
      if (ElementShadow* shadow = element->Shadow()) {
        for (ShadowRoot* root = shadow->OldestShadowRoot(); root != nullptr;
             root = root->kind() == 1 ? root->younger_shadow_root() : nullptr) {
          WalkLayoutTree(root->firstChild(), entries, properties, map, styles);
        }
      }
      if (element->IsFrameOwnerElement()) {
        Frame* content = static_cast<FrameOwnerElement*>(element)->ContentFrame();
        InProcessFrame* local = InProcessFrame::InProcessOrNull(content);
        // Content that is not in this process, or that has no document, is passed over. The inner
        // document is updated first because its boxes and layout nodes are read during the walk.
        if (local != nullptr && local->document() != nullptr) {
          Document* inner = local->document();
          inner->UpdateStyleAndLayoutForNode(inner->documentElement());
          WalkLayoutTree(inner->documentElement(), entries, properties, map, styles);
        }
      }
    }
    LayoutNode* layout = node->GetLayoutNode();
    // A node without layout, or whose id is 0, gets no entry, but its children are still walked
    // below.
    const int32_t id = layout != nullptr ? node_ids_->IdForNode(node) : 0;
    if (id != 0) {
      auto entry = std::make_unique<CascadeLayoutEntry>();
      entry->node_id = id;
      if (node->IsElementNode()) {
        const FloatRect rect = static_cast<Element*>(node)->GetBoundingClientRect();
        entry->bounding_box = MakeProtocolRect(rect.x, rect.y, rect.width, rect.height);
      } else {
        entry->bounding_box = ProtocolRectOf(node->AbsoluteBoundingBox());
      }
      const int32_t index = InternComputedValues(node, properties, map, styles);
      // With no values to report, the style index stays unset and does not point at an empty
      // style.
      if (index != -1) entry->style_index = index;
      if (layout->IsTextNode()) {
        const std::u16string& text = static_cast<TextLayoutNode*>(layout)->text();
        entry->layout_text = MakeRefString16(text.data(), static_cast<uint32_t>(text.size()));
        auto boxes = std::make_unique<std::vector<std::unique_ptr<CascadeInlineTextBox>>>();
        ForEachTextBox(*layout, [&](const runtime_base::TextBox& box) {
          auto record = std::make_unique<CascadeInlineTextBox>();
          record->bounding_box = ProtocolRectOf(AbsoluteTextBoxRect(*layout, box));
          record->start_character = box.start;
          record->character_count = box.length;
          boxes->push_back(std::move(record));
        });
        if (!boxes->empty()) entry->inline_text_boxes = std::move(boxes);
      }
      entries->push_back(std::move(entry));
    }
    // Tree order within the scope.
    if (Node* child = node->firstChild()) {
      node = child;
      continue;
    }
    // With no child left, climbs until a node has a next sibling. Stopping at the scope's root
    // keeps the walk from leaving the tree it started in.
    while (node != nullptr && node != scope_root && node->nextSibling() == nullptr) {
      node = node->parentNode();
    }
    if (node == nullptr || node == scope_root) break;
    node = node->nextSibling();
  }
}

ResponseStatus CascadeAgent::CaptureLayoutSnapshot(
    std::unique_ptr<std::vector<RefString>> property_names,
    std::unique_ptr<std::vector<std::unique_ptr<CascadeLayoutEntry>>>* out_layout_entries,
    std::unique_ptr<std::vector<std::unique_ptr<CascadeComputedStyle>>>* out_computed_styles) {
  auto entries = std::make_unique<SnapshotEntryList>();
  auto styles = std::make_unique<SnapshotStyleList>();
  SnapshotPropertyList properties;
  if (property_names != nullptr) {
    // Unknown names are skipped without an error. A known one keeps the spelling the client sent,
    // so a value asked for by an alias is returned under that alias.
    for (const RefString& name : *property_names) {
      const std::string text = RefStringToUtf8(name);
      const int32_t id = StylePropertyIdFromName(text.data(), static_cast<uint32_t>(text.size())) &
                         ~kPropertyAliasBit;
      if (id != 0) properties.emplace_back(name, id);
    }
  }
  Document* document = InspectedDocument();
  // The entries identify nodes by the ids of the node-tree agent, so without its tree there is
  // nothing to report; both lists are then empty and the call still succeeds.
  if (document != nullptr && node_ids_->IsTreeEnabled()) {
    document->UpdateStyleAndLayoutForNode(document->documentElement());
    // The map lasts for this one snapshot, so style indices have a meaning only together with the
    // style list of the same reply.
    ComputedValueMap map;
    WalkLayoutTree(document, entries.get(), properties, &map, styles.get());
  }
  *out_layout_entries = std::move(entries);
  *out_computed_styles = std::move(styles);
  return ResponseStatus::Success();
}

}  // namespace engine

// MarkupPatcher.

#include "engine/inspector/markup_patcher.h"

#include <deque>
#include <string>
#include <utility>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/inspector/edit_history.h"
#include "engine/inspector/node_editor.h"

namespace engine {

namespace {

// The fragment parser's content policy for markup from the tools.
constexpr int32_t kToolMarkupContentPolicy = 1;

// Tests the type before the cast, because the lists handed in hold text nodes and other
// non-elements as well.
bool IsHtmlNamed(const Node* node, const char* name) {
  return node != nullptr && node->IsElementNode() &&
         static_cast<const Element*>(node)->HasHtmlTagName(InternedString(name));
}
bool IsHeadOrBody(const Node* node) {
  return IsHtmlNamed(node, "head") || IsHtmlNamed(node, "body");
}

// Walks the live sibling chain, so the index counts the children as they stand now, after the
// steps already made. An index at or past the child count gives null.
Node* ChildAt(ParentNode* parent, uint64_t index) {
  Node* child = parent->firstChild();
  for (uint64_t i = 0; child != nullptr && i < index; ++i) child = child->nextSibling();
  return child;
}

// The table is keyed by UTF-8 text, so lookups and erasures convert the digest just as
// ComputeNodeDigest does when it adds an entry.
std::string Key(const NodeDigest* digest) { return RefStringToUtf8(digest->digest); }

}  // namespace

// The lists and the table hold plain pointers that the collector does not trace, so the top digest
// is rooted here. Tracing from it reaches the digests below, which keeps table entries deep inside
// a subtree alive too.
NodeDigest* MarkupPatcher::Digest(Node* node, NodeDigestTable* table) {
  NodeDigest* digest = ComputeNodeDigest(node, table);
  roots_.emplace_back(digest);
  return digest;
}

void MarkupPatcher::MarkDigestUsed(NodeDigest* digest) {
  std::deque<NodeDigest*> queue{digest};
  while (!queue.empty()) {
    NodeDigest* next = queue.front();
    queue.pop_front();
    // Erases by text, not by pointer. Two new nodes with equal content share one table entry, so
    // using either of them withdraws it; a text that is not in the table is simply passed over.
    unclaimed_.erase(Key(next));
    for (NodeDigest* child : next->children) queue.push_back(child);
  }
}

// Takes an old subtree out of the page and saves what it can. If the new markup holds an equal
// subtree, the old node takes that twin's place in the parsed tree and reaches the page when the
// tree around it is inserted. Otherwise the children are tried one by one, so a changed wrapper
// can still give up its unchanged contents.
bool MarkupPatcher::RemoveAndReuseNode(NodeDigest* old_digest, BindingErrorState* errors) {
  Node* old_node = old_digest->node;
  ParentNode* parent = old_node->parentNode();
  if (parent == nullptr || !editor_->RemoveChild(parent, old_node, errors)) return false;
  auto found = unclaimed_.find(Key(old_digest));
  if (found != unclaimed_.end()) {
    NodeDigest* twin = found->second;
    ParentNode* twin_parent = twin->node->parentNode();
    if (twin_parent == nullptr ||
        !editor_->ReplaceChild(twin_parent, old_node, twin->node, errors)) {
      return false;
    }
    // The later insertion uses the digest's node, so it must name the old node now standing in the
    // parsed tree, not the twin it displaced.
    twin->node = old_node;
    // Claims the twin's whole subtree; otherwise a later removal could find a digest inside it
    // whose node has just left the parsed tree.
    MarkDigestUsed(twin);
    return true;
  }
  for (NodeDigest* child : old_digest->children) {
    if (!RemoveAndReuseNode(child, errors)) return false;
  }
  return true;
}

// Turns the old node into the new one in place, so the old node keeps its identity while its
// value, attributes and children are edited. It recurses through PatchChildLists, which calls back
// here for each merged pair.
bool MarkupPatcher::PatchMatchedNode(NodeDigest* old_digest, NodeDigest* new_digest,
                                     BindingErrorState* errors) {
  if (old_digest->digest == new_digest->digest) return true;
  Node* old_node = old_digest->node;
  Node* new_node = new_digest->node;
  // Type and name cannot be edited on an existing node, so a mismatch such as a P against a DIV
  // swaps in the whole new node.
  if (old_node->nodeType() != new_node->nodeType() ||
      old_node->nodeName() != new_node->nodeName()) {
    ParentNode* parent = old_node->parentNode();
    return parent != nullptr && editor_->ReplaceChild(parent, new_node, old_node, errors);
  }
  if (old_node->nodeValue() != new_node->nodeValue() &&
      !editor_->SetNodeValue(old_node, new_node->nodeValue(), errors)) {
    return false;
  }
  if (!old_node->IsElementNode()) return true;
  Element* old_element = static_cast<Element*>(old_node);
  Element* new_element = static_cast<Element*>(new_node);
  if (old_digest->attribute_digest != new_digest->attribute_digest) {
    // Index 0 is read each time because the list shrinks with each removal. Clearing everything
    // before setting also gives the old element the new attribute order, which the attribute
    // digest depends on.
    while (old_element->AttributeCount() > 0) {
      if (!editor_->RemoveAttribute(old_element, old_element->AttributeAt(0).name->ToString(),
                                    errors)) {
        return false;
      }
    }
    for (uint32_t i = 0; i < new_element->AttributeCount(); ++i) {
      const AttributeEntry& entry = new_element->AttributeAt(i);
      if (!editor_->SetAttribute(old_element, entry.name->ToString(), entry.value, errors)) {
        return false;
      }
    }
  }
  std::vector<NodeDigest*> old_children(old_digest->children.begin(), old_digest->children.end());
  std::vector<NodeDigest*> new_children(new_digest->children.begin(), new_digest->children.end());
  bool result = PatchChildLists(old_element, old_children, new_children, errors);
  // The new element itself stays out of the page, its content having been merged into the old one,
  // so its digest must no longer be offered for reuse.
  unclaimed_.erase(Key(new_digest));
  return result;
}

// Works in a fixed order: strip unmatched old nodes, claim the kept ones, patch merged pairs,
// insert new nodes, then move kept nodes. Stripping and merging may place old nodes inside parsed
// trees, so both must finish before those trees are inserted.
bool MarkupPatcher::PatchChildLists(ParentNode* parent, const std::vector<NodeDigest*>& old_list,
                                    const std::vector<NodeDigest*>& new_list,
                                    BindingErrorState* errors) {
  DigestMatchList om, nm;
  if (!DiffDigestLists(old_list, new_list, &om, &nm)) {
    errors->ThrowDomException(kNotSupportedErrorCode, "The markup holds too many nodes.");
    return false;
  }
  const size_t m = old_list.size();
  const size_t n = new_list.size();
  // New digest -> old digest, in the order first recorded; a later merge of the same new digest
  // replaces the old one it goes to.
  std::vector<std::pair<NodeDigest*, NodeDigest*>> merges;
  auto record_merge = [&merges](NodeDigest* new_digest, NodeDigest* old_digest) {
    for (auto& merge : merges) {
      if (merge.first == new_digest) {
        merge.second = old_digest;
        return;
      }
    }
    merges.emplace_back(new_digest, old_digest);
  };
  auto is_merged = [&merges](NodeDigest* new_digest) {
    for (const auto& merge : merges) {
      if (merge.first == new_digest) return true;
    }
    return false;
  };

  // Strip: old nodes that are neither kept, merged nor the head or body leave.
  std::vector<bool> claimed(n, false);
  NodeDigest* old_head = nullptr;
  NodeDigest* old_body = nullptr;
  for (size_t i = 0; i < m; ++i) {
    if (om[i].digest != nullptr) {
      // The first old entry to name a new index keeps it; a second one would be reset and handled
      // as unmatched.
      if (!claimed[om[i].index]) {
        claimed[om[i].index] = true;
        continue;
      }
      om[i] = DigestMatch{};
    }
    Node* node = old_list[i]->node;
    if (IsHtmlNamed(node, "head")) {
      old_head = old_list[i];
      continue;
    }
    if (IsHtmlNamed(node, "body")) {
      old_body = old_list[i];
      continue;
    }
    // Considers editing in place only if the content does not reappear elsewhere in the new
    // markup, where moving the node would preserve more, and only if each existing neighbour is
    // matched and so fixes the position.
    if (unclaimed_.count(Key(old_list[i])) == 0 && (i == 0 || om[i - 1].digest != nullptr) &&
        (i == m - 1 || om[i + 1].digest != nullptr)) {
      uint64_t a = i == 0 ? 0 : om[i - 1].index + 1;
      uint64_t b = i == m - 1 ? a + 1 : om[i + 1].index;
      // Exactly one new entry must lie between the neighbours' matches. Old [a n c] against new [a
      // x c] gives a = 1 and b = 2, so n becomes x; against [a x y c] b is 3 and n is removed. If
      // the neighbours changed order, the unsigned difference wraps to a huge value and the test
      // fails.
      if (b - a == 1 && a < n) {
        record_merge(new_list[a], old_list[i]);
        continue;
      }
    }
    if (!RemoveAndReuseNode(old_list[i], errors)) return false;
  }
  // Kept nodes claim their new digests.
  std::vector<bool> used(m, false);
  for (size_t j = 0; j < n; ++j) {
    if (nm[j].digest == nullptr) continue;
    if (used[nm[j].index]) {
      nm[j] = DigestMatch{};
      continue;
    }
    used[nm[j].index] = true;
    // Must come before the merges below: their nested removals search the same table and must not
    // take twins from content that is already kept.
    MarkDigestUsed(nm[j].digest);
  }
  // A new head or body merges into the old one.
  if (old_head != nullptr || old_body != nullptr) {
    for (size_t j = 0; j < n; ++j) {
      // The old head and body were spared by the strip loop even when unmatched. Recording them
      // here overrides any pairing the neighbour rule made for the same new digest.
      if (old_head != nullptr && IsHtmlNamed(new_list[j]->node, "head")) {
        record_merge(new_list[j], old_head);
      }
      if (old_body != nullptr && IsHtmlNamed(new_list[j]->node, "body")) {
        record_merge(new_list[j], old_body);
      }
    }
  }
  for (const auto& [new_digest, old_digest] : merges) {
    if (!PatchMatchedNode(old_digest, new_digest, errors)) return false;
  }
  // New nodes go in at their places.
  for (size_t j = 0; j < n; ++j) {
    if (nm[j].digest != nullptr || is_merged(new_list[j])) continue;
    // Going left to right lets index j serve as the position. For old [a b] and new [x a b], x
    // goes in before child 0, which leaves a and b already at 1 and 2, so the loop below makes no
    // move.
    bool inserted = editor_->InsertBefore(parent, new_list[j]->node, ChildAt(parent, j), errors);
    MarkDigestUsed(new_list[j]);
    if (!inserted) return false;
  }
  // Kept nodes move to their new places (the head and body stay).
  for (size_t i = 0; i < m; ++i) {
    if (om[i].digest == nullptr) continue;
    Node* node = om[i].digest->node;
    Node* anchor = ChildAt(parent, om[i].index);
    // Skipping a node that is already in place keeps needless steps out of the undo history.
    if (node == anchor || IsHeadOrBody(node)) continue;
    if (!editor_->InsertBefore(parent, node, anchor, errors)) return false;
  }
  return true;
}

Node* MarkupPatcher::PatchNodeFromMarkup(Node* node, const RefString& markup,
                                         BindingErrorState* errors) {
  ParentNode* parent = node->parentNode();
  if (node->IsDocumentNode() || (parent != nullptr && parent->IsDocumentNode())) {
    PatchDocumentFromMarkup(markup, errors);
    return nullptr;
  }
  if (parent == nullptr) {
    errors->ThrowDomException(kNotSupportedErrorCode,
                              "Only a node with a parent can be replaced by markup.");
    return nullptr;
  }
  if (!document_->IsHtmlDocument()) {
    errors->ThrowDomException(kNotSupportedErrorCode,
                              "Markup replaces nodes of HTML documents only.");
    return nullptr;
  }
  // Taken before the patch, because the node itself may be gone afterwards while its previous
  // sibling marks the spot.
  Node* previous = node->previousSibling();
  DocumentFragment* fragment = document_->CreateDocumentFragment();
  // The context element decides how the markup is parsed: table cells, for instance, survive only
  // in a fitting table context. A parent that is not an element falls back to the body, then to
  // the root element.
  Element* context = parent->IsElementNode() ? static_cast<Element*>(parent) : document_->Body();
  if (context == nullptr) context = document_->documentElement();
  MarkupDocumentParser* parser =
      MarkupDocumentParser::CreateForFragment(fragment, context, kToolMarkupContentPolicy);
  parser->Append(markup);
  parser->Finish();
  parser->Detach();

  std::string lowered = RefStringToUtf8(markup);
  // Lowers ASCII letters only ('H', 72, becomes 'h', 104), so the bytes of multi-byte UTF-8
  // characters stay intact for the tag search below.
  for (char& c : lowered) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  std::vector<NodeDigest*> old_list;
  std::vector<NodeDigest*> new_list;
  for (Node* child = parent->firstChild(); child != nullptr; child = child->nextSibling()) {
    old_list.push_back(Digest(child, nullptr));
  }
  for (Node* child = parent->firstChild(); child != node; child = child->nextSibling()) {
    // The untouched siblings appear in both lists, so the common head and tail match them and the
    // differences narrow to the node's place. They get no table, because their nodes are already
    // in the page and must not serve as twins.
    new_list.push_back(Digest(child, nullptr));
  }
  for (Node* child = fragment->firstChild(); child != nullptr; child = child->nextSibling()) {
    // The parser's own empty head or body counts only when the markup names it.
    if (child->firstChild() == nullptr &&
        ((IsHtmlNamed(child, "head") && lowered.find("<head") == std::string::npos) ||
         (IsHtmlNamed(child, "body") && lowered.find("<body") == std::string::npos))) {
      continue;
    }
    // Only parsed nodes enter the table, which makes it the stock of new content that old nodes
    // may stand in for.
    new_list.push_back(Digest(child, &unclaimed_));
  }
  for (Node* child = node->nextSibling(); child != nullptr; child = child->nextSibling()) {
    new_list.push_back(Digest(child, nullptr));
  }

  // A failing patch first takes back its own steps, so the fallback starts from the page as it
  // was and the history keeps nothing of the failed attempt.
  EditHistory* history = editor_->history();
  history->InsertUndoMark();
  if (!PatchChildLists(parent, old_list, new_list, errors)) {
    NonThrowingErrorState ignored;
    history->Undo(&ignored);
    // The failed attempt is not the caller's error; only a failure of the fallback below is
    // reported.
    errors->Clear();
    if (!editor_->ReplaceChild(parent, fragment, node, errors)) return nullptr;
  }
  // With empty markup this is the sibling that followed the old node, or null if there was none.
  return previous != nullptr ? previous->nextSibling() : parent->firstChild();
}

bool MarkupPatcher::PatchDocumentFromMarkup(const RefString& markup, BindingErrorState* errors) {
  if (!document_->IsHtmlDocument()) {
    errors->ThrowDomException(kNotSupportedErrorCode,
                              "Markup replaces the content of HTML documents only.");
    return false;
  }
  DocumentInit init;
  init.context_document = document_;
  GcRootHandle<Document> parsed(HtmlDocument::Create(init));
  parsed->SetContent(markup);
  parsed->Close();
  Element* old_root = document_->documentElement();
  Element* new_root = parsed->documentElement();
  EditHistory* history = editor_->history();
  history->InsertUndoMark();
  NonThrowingErrorState patch_errors;
  // Compares only the root elements and their subtrees. A missing root on either side counts as a
  // failed patch and leads to the rewrite.
  bool patched =
      old_root != nullptr && new_root != nullptr &&
      PatchMatchedNode(Digest(old_root, nullptr), Digest(new_root, &unclaimed_), &patch_errors);
  if (patched) return true;
  // The steps made so far go back first; the rewrite replaces every node, so no step of the
  // history (this patch's or an earlier one's) would find its nodes any more.
  history->Undo(&patch_errors);
  history->Reset();
  document_->SetContent(markup);
  document_->Close();
  document_rewritten_ = true;
  // A rewrite counts as success too; false is returned only for a document that is not HTML.
  return true;
}

}  // namespace engine

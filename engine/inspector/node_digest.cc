// Node digests and the matching of digest lists.

#include "engine/inspector/node_digest.h"

#include "base/text/base64.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/ref_string_utf8.h"
#include "runtime_base/loader/resource_digest.h"

namespace engine {

// Reaches the DOM node and the child digests, so rooting the top digest of a subtree keeps all of
// them alive.
void NodeDigest::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(node);
  TraceVectorMember(children, tracer);
}

void AddTextToDigest(const RefString& text, std::string* bytes) {
  // Null and empty texts both add no bytes, so a node with a null value and one with an empty
  // value digest alike.
  if (text.IsNull()) return;
  *bytes += RefStringToUtf8(text);
}

namespace {

// The Base64 text of the first 10 bytes of the SHA-256 of `bytes`.
RefString FinishDigest(const std::string& bytes) {
  std::vector<uint8_t> sha;
  bool ok = runtime_base::ComputeResourceDigest(runtime_base::kResourceDigestSha256, bytes.data(),
                                                bytes.size(), &sha);
  // Checked before the encoding below, which reads 10 bytes from the buffer whatever its size.
  KILN_CHECK(ok && sha.size() >= 10, "the digest library failed");
  std::string text = base::EncodeBase64(sha.data(), 10);
  RefString result;
  MakeRefStringFromUtf8(&result, text.data(), text.size());
  return result;
}

bool SameDigest(const NodeDigest* a, const NodeDigest* b) { return a->digest == b->digest; }

}  // namespace

// Works bottom up: each child's finished text goes into its parent's bytes, so a change in one
// leaf changes the digest of every ancestor up to the starting node, while untouched sibling
// subtrees keep theirs.
NodeDigest* ComputeNodeDigest(Node* node, NodeDigestTable* table) {
  NodeDigest* digest = MakeGarbageCollected<NodeDigest>(node);
  std::string bytes;
  uint32_t type = static_cast<uint32_t>(node->nodeType());
  // Shifting writes the low byte first on any host: an element, type 1, gives the bytes 1, 0, 0,
  // 0.
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<char>(type >> shift));
  AddTextToDigest(node->nodeName(), &bytes);
  AddTextToDigest(node->nodeValue(), &bytes);
  if (node->IsElementNode()) {
    for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
      NodeDigest* child_digest = ComputeNodeDigest(child, table);
      AddTextToDigest(child_digest->digest, &bytes);
      digest->children.Append(child_digest);
    }
    Element* element = static_cast<Element*>(node);
    if (element->AttributeCount() > 0) {
      std::string attributes;
      // Attributes are taken in stored order, so the same attributes in another order give another
      // digest. Keeping this digest apart lets the patcher leave the attributes alone when only
      // children differ.
      for (uint32_t i = 0; i < element->AttributeCount(); ++i) {
        const AttributeEntry& entry = element->AttributeAt(i);
        AddTextToDigest(entry.name->ToString(), &attributes);
        AddTextToDigest(entry.value, &attributes);
      }
      digest->attribute_digest = FinishDigest(attributes);
      AddTextToDigest(digest->attribute_digest, &bytes);
    }
  }
  digest->digest = FinishDigest(bytes);
  // Children are added before their parent, and emplace leaves an existing entry alone, so the
  // first node with a given text stays the one on offer.
  if (table != nullptr) table->emplace(RefStringToUtf8(digest->digest), digest);
  return digest;
}

bool DiffDigestLists(const std::vector<NodeDigest*>& old_list,
                     const std::vector<NodeDigest*>& new_list, DigestMatchList* old_matches,
                     DigestMatchList* new_matches) {
  if (old_list.size() > kMaxDigestListSize || new_list.size() > kMaxDigestListSize) return false;
  const size_t m = old_list.size();
  const size_t n = new_list.size();
  // Results are built in locals and moved out at the end, so the refusal above leaves the caller's
  // lists untouched.
  DigestMatchList om(m);
  DigestMatchList nm(n);
  // Writes both sides together, which is what keeps the matches mutual.
  auto match = [&](size_t i, size_t j) {
    om[i] = {old_list[i], j};
    nm[j] = {new_list[j], i};
  };
  // The common head, then the common tail. The tail stops short of the head: were the runs to
  // overlap, one entry would be matched twice and its partner's match would name another.
  size_t head = 0;
  for (; head < m && head < n && SameDigest(old_list[head], new_list[head]); ++head) {
    match(head, head);
  }
  for (size_t i = 0;
       head + i < m && head + i < n && SameDigest(old_list[m - 1 - i], new_list[n - 1 - i]); ++i) {
    match(m - 1 - i, n - 1 - i);
  }
  // Digests that occur exactly once in each list.
  struct Occurrences {
    size_t count = 0;
    size_t index = 0;
  };
  std::unordered_map<std::string, Occurrences> in_old, in_new;
  for (size_t i = 0; i < m; ++i) {
    Occurrences& o = in_old[RefStringToUtf8(old_list[i]->digest)];
    // The index is that of the first occurrence and is read only when the count is 1, where it is
    // the sole one.
    if (o.count++ == 0) o.index = i;
  }
  for (size_t j = 0; j < n; ++j) {
    Occurrences& o = in_new[RefStringToUtf8(new_list[j]->digest)];
    if (o.count++ == 0) o.index = j;
  }
  for (const auto& [text, occurrences] : in_new) {
    if (occurrences.count != 1) continue;
    auto found = in_old.find(text);
    if (found == in_old.end() || found->second.count != 1) continue;
    // May repeat a pair from the head or tail, but cannot change it: a text found once in each
    // list has only one possible partner. For the same reason the map's iteration order does not
    // matter.
    match(found->second.index, occurrences.index);
  }
  // Runs grow forwards, then backwards, from matched entries.
  for (size_t j = 0; j + 1 < n; ++j) {
    if (nm[j].digest == nullptr || nm[j + 1].digest != nullptr) continue;
    size_t i = nm[j].index + 1;
    if (i < m && om[i].digest == nullptr && SameDigest(new_list[j + 1], old_list[i])) {
      match(i, j + 1);
    }
  }
  // The condition tests before it decrements, so j runs from n - 1 down to 1 and j - 1 stays
  // valid; lists of zero or one entry skip the loop.
  for (size_t j = n; j-- > 1;) {
    // A match at old index 0 has nothing before it, and subtracting 1 from it would wrap.
    if (nm[j].digest == nullptr || nm[j - 1].digest != nullptr || nm[j].index == 0) continue;
    size_t i = nm[j].index - 1;
    if (om[i].digest == nullptr && SameDigest(new_list[j - 1], old_list[i])) match(i, j - 1);
  }
  *old_matches = std::move(om);
  *new_matches = std::move(nm);
  return true;
}

}  // namespace engine

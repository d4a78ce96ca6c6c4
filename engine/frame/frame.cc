/*
 * Ties a frame to its page, owner and client, and answers questions about its place in the frame
 * tree and what it may do. Construction sets the client, then registers with the owner or becomes
 * the page's main frame; DetachBase undoes those ties, after which the accessors fall back to
 * null, an empty client or the frame itself. The policy check climbs to the top frame first and
 * then matches each level's allow attribute against the frame's origin. Searches by name and by
 * origin walk the same tree links.
 */
#include "engine/frame/frame.h"

#include <atomic>
#include <vector>

#include "engine/dom/documents/document_full_screen.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/security_state.h"
#include "engine/frame/empty_page_client.h"
#include "engine/frame/frame_id_registry.h"
#include "engine/frame/frame_tree_client.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page.h"
#include "engine/heap/heap_write_barrier.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/layout/layout_node.h"

namespace engine {
namespace {

// Relaxed order is enough here: the number is only a tally, and no other data is read on the
// strength of it.
std::atomic<int32_t> g_live_frame_count{0};

}  // namespace

Frame::Frame(FrameClient* client, Page* page, FrameOwner* owner)
    : page_(page), owner_(owner), client_(client) {
  tree_.frame = this;
  g_live_frame_count.fetch_add(1, std::memory_order_relaxed);
  Register();
}

Frame::Frame(TreeParent parent, Page* page, FrameOwner* owner)
    : page_(page), owner_(owner), client_(nullptr) {
  tree_.frame = this;
  g_live_frame_count.fetch_add(1, std::memory_order_relaxed);
  // The frame owns this client, while `client_` is only a raw pointer to it. Linking comes before
  // Register, which asks for the parent to tell a child from a main frame.
  auto client = std::make_unique<FrameTreeClient>(this, parent.frame);
  FrameTreeClient* tree_client = client.get();
  owned_client_ = std::move(client);
  client_ = tree_client;
  tree_client->Link();
  Register();
}

void Frame::Register() {
  if (owner_ != nullptr) {
    // An owner may refuse the frame. The frame then forgets the owner, so later owner lookups and
    // detaching do not touch it, and its name stays unset.
    if (!owner_->SetContentFrame(this)) {
      owner_ = nullptr;
      return;
    }
    // The frame now refers to an element on the collected heap, so the collector has to hear of
    // the new reference. Other kinds of owner are not traced and need no barrier.
    if (Element* element = OwnerElement()) HeapWriteBarrier(this, element);
    tree_.name = owner_->FrameName();
  } else if (page_ != nullptr && Parent() == nullptr) {
    // Note: a child frame made without an owner (a test's, or one whose owner comes later) stays
    // a child; only a frame without parent becomes the page's main frame.
    page_->set_main_frame(this);
  }
}

Frame::~Frame() {
  // A frame collected without detaching leaves no id behind for another at its address.
  if (FrameIdRegistry::Exists()) FrameIdRegistry::Instance().RemoveFrame(this);
  g_live_frame_count.fetch_sub(1, std::memory_order_relaxed);
}

// Both constructors add one and only the destructor subtracts, so a frame that is detached but not
// yet destroyed still counts.
int32_t Frame::LiveFrameCount() { return g_live_frame_count.load(std::memory_order_relaxed); }

void Frame::Trace(GcTracer* tracer) const { TraceBase(tracer); }

void Frame::TraceBase(GcTracer* tracer) const {
  // Only a client made by the frame itself is traced here; one handed to the constructor is not.
  if (owned_client_ != nullptr) owned_client_->Trace(tracer);
  // An owner element lives on the collected heap; other owners are kept by their makers.
  if (Element* element = OwnerElement()) tracer->TraceMember(element);
}

// The order matters: the client hears of the detaching while the frame still has its page, but
// after the owner is gone. A second call finds every pointer null and does nothing.
// `owned_client_` is not released here, only the raw pointer to it is cleared.
void Frame::DetachBase(FrameDetachType type) {
  if (client_ != nullptr) client_->SetOpener(nullptr);
  if (owner_ != nullptr) {
    // An owner that shows another frame by now keeps it.
    if (owner_->ContentFrame() == this) owner_->ClearContentFrame();
    owner_ = nullptr;
  }
  if (client_ != nullptr) client_->Detached(type);
  client_ = nullptr;
  page_ = nullptr;
}

// Never null: a frame without a client, such as a detached one, is its own top.
Frame* Frame::Top() {
  Frame* top = client_ != nullptr ? client_->Top() : nullptr;
  return top != nullptr ? top : this;
}

bool Frame::IsLocalRoot() const {
  if (IsOutOfProcess()) return false;
  Frame* parent = Parent();
  return parent == nullptr || parent->IsOutOfProcess();
}

// Climbs until the parent is missing or out of process. With A in process, B out of process below
// it, then C and D in process, D gives C: the walk stops at B and never reaches A. The given frame
// itself is not tested for its process.
Frame* Frame::LocalRoot(Frame* frame) {
  if (frame == nullptr) return nullptr;
  Frame* root = frame;
  for (Frame* up = root->Parent(); up != nullptr && up->IsInProcess(); up = up->Parent()) {
    root = up;
  }
  return root;
}

void Frame::NotifyUserActivation() {
  // The first activation marks the frame and its ancestors; later ones find them marked.
  bool had_activation = has_received_user_activation_;
  // Marking always runs to the top, so a marked frame needs no second walk.
  if (!had_activation) {
    for (Frame* frame = this; frame != nullptr; frame = frame->Parent()) {
      frame->has_received_user_activation_ = true;
    }
  }
  // The client gets the state from before this call. If a child was activated first, its parent's
  // own first activation already reports true, because the child's walk marked it.
  if (client_ != nullptr) client_->DidReceiveUserActivation(had_activation);
}

Element* Frame::OwnerElement() const {
  if (owner_ == nullptr || !owner_->IsElement()) return nullptr;
  return owner_->OwnerElement();
}

LayoutNode* Frame::OwnerLayoutNode() const {
  Element* element = OwnerElement();
  if (element == nullptr) return nullptr;
  LayoutNode* node = element->GetLayoutNode();
  // Frame owners are laid out as ordinary boxes; only a box can show the nested document.
  return node != nullptr && !node->IsTextNode() ? node : nullptr;
}

// Null stands for an unknown feature, which IsPolicyFeatureEnabled answers with false.
const char* PolicyFeatureName(int32_t feature) {
  return feature == kFullScreenPolicyFeature ? "fullscreen" : nullptr;
}

namespace {

bool IsPolicySpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

char AsciiLowerChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLowerChar(a[i]) != AsciiLowerChar(b[i])) return false;
  }
  return true;
}

// The words are views into `text`, not copies, so they last no longer than it does. Runs of spaces
// give no empty words.
std::vector<std::string_view> SplitPolicyWords(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsPolicySpace(text[i])) ++i;
    size_t begin = i;
    while (i < text.size() && !IsPolicySpace(text[i])) ++i;
    if (i > begin) words.push_back(text.substr(begin, i - begin));
  }
  return words;
}

// Whether two origins are one (a unique origin is only itself; a domain script set counts not).
bool SameOrigin(const runtime_base::SecurityOrigin& a, const runtime_base::SecurityOrigin& b) {
  return a.IsSameSchemeHostPort(b);
}

// The allowlist of `feature`'s directive in an allow attribute ("name allowlist; ..."): true
// with the list (maybe empty) when a directive names the feature, the first one counting.
bool FindPolicyDirective(std::string_view attribute, std::string_view feature,
                         std::string_view* allowlist) {
  // For "camera; fullscreen 'self'" the first pass sees "camera" and moves on. The second sees "
  // fullscreen 'self'", where the name ends at 1 + 10 = 11, leaving " 'self'" as the list. The
  // subtraction works because the words point into the directive itself.
  while (true) {
    size_t end = attribute.find(';');
    std::string_view directive = attribute.substr(0, end);
    std::vector<std::string_view> words = SplitPolicyWords(directive);
    if (!words.empty() && EqualsIgnoringAsciiCase(words[0], feature)) {
      size_t name_end = static_cast<size_t>(words[0].data() + words[0].size() - directive.data());
      *allowlist = directive.substr(name_end);
      return true;
    }
    if (end == std::string_view::npos) return false;
    // A semicolon at the very end leaves an empty rest, which has no words and ends the search
    // with false.
    attribute = attribute.substr(end + 1);
  }
}

}  // namespace

bool AllowlistMatches(std::string_view allowlist, const runtime_base::SecurityOrigin& frame_origin,
                      const runtime_base::SecurityOrigin& owner_origin,
                      const runtime_base::SecurityOrigin* src_origin) {
  std::vector<std::string_view> words = SplitPolicyWords(allowlist);
  // An empty allowlist means the frame's own source.
  if (words.empty()) return src_origin != nullptr && SameOrigin(*src_origin, frame_origin);
  // Checked over the whole list before anything may match, so "* 'none'" refuses although "*"
  // comes first.
  for (std::string_view word : words) {
    if (EqualsIgnoringAsciiCase(word, "'none'")) return false;
  }
  for (std::string_view word : words) {
    if (word == "*") return true;
    // 'self' is the origin of the document holding the owner element, not that of the frame.
    if (EqualsIgnoringAsciiCase(word, "'self'")) {
      if (SameOrigin(owner_origin, frame_origin)) return true;
      continue;
    }
    if (EqualsIgnoringAsciiCase(word, "'src'")) {
      if (src_origin != nullptr && SameOrigin(*src_origin, frame_origin)) return true;
      continue;
    }
    // Any other word is read as an address, of which only the origin counts. One that does not
    // parse is skipped without spoiling the rest of the list.
    runtime_base::ParsedUrl url{std::string(word)};
    if (!url.is_valid()) continue;
    base::RefPtr<runtime_base::SecurityOrigin> listed = runtime_base::SecurityOrigin::ForUrl(url);
    if (listed != nullptr && SameOrigin(*listed, frame_origin)) return true;
  }
  return false;
}

// Recursion makes a refusal anywhere above final. Take a top frame, a child A with a matching
// allow attribute and B inside A without one: the top gives true, A passes its own list, and B
// fails for want of the attribute. A top frame needs only a client and a security origin.
bool Frame::IsPolicyFeatureEnabled(int32_t feature) const {
  const char* name = PolicyFeatureName(feature);
  if (name == nullptr || client_ == nullptr) return false;
  const SecurityState* state = GetSecurityContext();
  if (state == nullptr || state->security_origin() == nullptr) return false;
  Frame* parent = Parent();
  if (parent == nullptr) return true;
  if (!parent->IsPolicyFeatureEnabled(feature)) return false;
  Element* owner = OwnerElement();
  if (owner == nullptr || owner->document() == nullptr) return false;
  Document& owner_document = *owner->document();
  RefString allow_name;
  MakeRefString(&allow_name, "allow");
  if (!owner->HasAttributeByName(allow_name)) return false;
  // Kept in a named string because `allowlist` below is a view into it and is read until the end
  // of the method.
  const std::string allow = RefStringToUtf8(owner->GetAttributeByName(allow_name));
  std::string_view allowlist;
  if (!FindPolicyDirective(allow, name, &allowlist)) return false;
  const runtime_base::SecurityOrigin& owner_origin = owner_document.origin();
  // The origin the owner declares for its frame: a srcdoc document and a frame without source
  // (the blank document) are its owner's document's; else its source address's.
  base::RefPtr<runtime_base::SecurityOrigin> src_origin = owner_document.origin_ref();
  RefString srcdoc_name;
  MakeRefString(&srcdoc_name, "srcdoc");
  RefString src_name;
  MakeRefString(&src_name, "src");
  // A srcdoc attribute wins when both are present, so src is then not looked at.
  if (!owner->HasAttributeByName(srcdoc_name) && owner->HasAttributeByName(src_name)) {
    runtime_base::ParsedUrl src = owner_document.CompleteUrl(owner->GetAttributeByName(src_name));
    // An address that does not parse leaves no source origin: an empty list and 'src' then match
    // nothing, while "*", 'self' and listed origins still can.
    src_origin = src.is_valid() ? runtime_base::SecurityOrigin::ForUrl(src) : nullptr;
  }
  return AllowlistMatches(allowlist, *state->security_origin(), owner_origin, src_origin.get());
}

PageClient& Frame::GetPageClient() const {
  return page_ != nullptr ? page_->client() : EmptyPageClient::Instance();
}

// Null once the frame has no page, unlike GetPageClient, which always has a client to give;
// callers must check.
PageSettings* Frame::GetSettings() const { return page_ != nullptr ? &page_->settings() : nullptr; }

// A detached frame has no page to record on, so its uses are dropped silently.
void CountFeatureForFrame(Frame* frame, uint32_t feature) {
  if (frame != nullptr && frame->page() != nullptr) {
    frame->page()->feature_use_recorder().TestAndSetFeatureBit(feature);
  }
}

void CountFeatureForDocument(const Document* document, uint32_t feature) {
  if (document != nullptr) CountFeatureForFrame(document->frame(), feature);
}

// The search starts at the top whichever frame is asked. The first frame with the name settles it:
// if `accessor` may not reach that one, the answer is null and later frames of the same name are
// not tried.
Frame* Frame::FindNavigationTarget(const RefString& name, Frame* accessor) {
  if (name.IsNull() || name.IsEmpty()) return nullptr;
  // The frames of the tree in tree order, from the top.
  std::vector<Frame*> pending{Top()};
  while (!pending.empty()) {
    Frame* frame = pending.back();
    pending.pop_back();
    if (frame->tree_.name == name) {
      return CanAccess(accessor, frame) ? frame : nullptr;
    }
    // Pushed in reverse, since the stack pops from the back: for children A and B, B goes in
    // first, so A and all below it are visited before B.
    std::vector<Frame*> children;
    for (Frame* child = frame->FirstChild(); child != nullptr; child = child->NextSibling()) {
      children.push_back(child);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
  return nullptr;
}

base::RefPtr<runtime_base::SecurityOrigin> Frame::origin() const {
  const SecurityState* state = GetSecurityContext();
  return state != nullptr ? state->security_origin() : nullptr;
}

// Zero also stands for a frame without security state, so it does not prove that a state without
// flags exists.
uint32_t Frame::sandbox_flags() const {
  const SecurityState* state = GetSecurityContext();
  return state != nullptr ? state->sandbox_flags() : 0;
}

// Climbs while each ancestor's origin can access this frame's, and gives the last frame below the
// first one that cannot. With X on top, then A and this frame sharing an origin foreign to X, the
// result is A. If the direct parent already fails, or this frame has no origin, it is the frame
// itself. Null means no parent, no client, or no ancestor that fails.
Frame* Frame::TopmostSameOriginAncestor() {
  if (client_ == nullptr || Parent() == nullptr) return nullptr;
  base::RefPtr<runtime_base::SecurityOrigin> origin = this->origin();
  Frame* below = this;
  for (Frame* ancestor = Parent(); ancestor != nullptr; ancestor = ancestor->Parent()) {
    base::RefPtr<runtime_base::SecurityOrigin> ancestor_origin = ancestor->origin();
    bool accessible =
        origin != nullptr && ancestor_origin != nullptr && ancestor_origin->CanAccess(*origin);
    if (!accessible) return below;
    below = ancestor;
  }
  return nullptr;
}

int32_t Frame::ForEachChildFrame() {
  // The children are gathered first so that a change of the sibling links during the calls cannot
  // upset the walk. The result counts this list, not the children left afterwards.
  std::vector<Frame*> children;
  for (Frame* child = FirstChild(); child != nullptr; child = child->NextSibling()) {
    children.push_back(child);
  }
  for (Frame* child : children) child->DidChangeParentState();
  return static_cast<int32_t>(children.size());
}

}  // namespace engine

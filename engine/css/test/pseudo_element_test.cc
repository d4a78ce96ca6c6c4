/*
 * Takes pseudo-elements through creation, attachment, style recalculation and disposal on DOM
 * elements, with layout and pseudo rules replaced by small test classes. A test sets rules in
 * PseudoRuleStyle, attaches a div, and then looks at the pseudo-elements made, the boxes BoxLayout
 * recorded and the number of styles resolved. BoxLayout and PseudoProbes write to one shared log,
 * so a test can check the order of box and element events against each other. The fixture installs
 * all three as DOM services for the length of a test.
 */
#include "engine/dom/nodes/pseudo_element.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/css/style_dom_hooks.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/rendering/layout_tree_walks.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

using runtime_base::ComputedStyle;

// These numbers go unchanged into SetBoxKind(), so they have to agree with the display numbering
// that ComputedStyle uses.
inline constexpr int32_t kDisplayBlock = 1;
inline constexpr int32_t kDisplayContents = 20;
inline constexpr int32_t kDisplayNone = 22;

// What the style stand-in answers for one pseudo kind.
struct PseudoRule {
  int32_t display = kDisplayBlock;
  uint32_t content_items = 0;
};

// The real style hooks (counting, pseudo kinds and the derived-style cache), with pseudo rules
// given by the test: which kinds have rules, their display and how much content they generate
// are chosen here, so that the element side is seen without sheets.
class PseudoRuleStyle final : public StyleDomHooks {
 public:
  // Keyed by pseudo kind. A kind that is absent has no rule, which differs from a rule with
  // display none: the first resolves to null, the second to a style that makes no box.
  std::map<int32_t, PseudoRule> rules;
  // The number of content items is kept beside the style, by its address, because the test styles
  // carry no content of their own.
  std::map<const ComputedStyle*, uint32_t> content;
  // Counts the pseudo styles actually made. Requests that end in null are left out, so a test can
  // compare the count before and after a step to tell a cached style from a new one.
  int32_t resolutions = 0;
  int32_t own_resolutions = 0;

  // Returns a new style whose reference belongs to the caller. Without a rule for the kind, or
  // without a parent style, the answer is null and nothing is counted.
  ComputedStyle* ResolvePseudoStyleFor(Element&, int32_t kind, ComputedStyle* parent,
                                       int32_t = 0) override {
    auto rule = rules.find(kind);
    if (rule == rules.end() || parent == nullptr) return nullptr;
    ++resolutions;
    ComputedStyle* style = ComputedStyle::Create();
    style->SetBoxKind(static_cast<uint32_t>(rule->second.display));
    // The kind has to be stored on the style because PseudoStyleGeneratesBox() gets nothing but
    // the style, yet answers differently for a before and a first-letter with the same display and
    // no content.
    SetPseudoKindOfStyle(style, kind);
    content[style] = rule->second.content_items;
    return style;
  }
  bool HasPseudoStyleRules(const ComputedStyle*, int32_t kind) override {
    return rules.count(kind) != 0;
  }
  uint32_t ContentItemCount(const ComputedStyle* style) override {
    auto found = content.find(style);
    return found != content.end() ? found->second : 0;
  }
  // An element's own style: a fresh block style under any parent.
  ComputedStyle* ResolveStyleFor(Element&, ComputedStyle*) override {
    // Counted apart from the pseudo styles, so that a test can tell whether an element's own style
    // was asked for at all.
    ++own_resolutions;
    return ComputedStyle::Create();
  }
};

// A layout tree of plain records (the layout layer is a later issue's): each box keeps its
// node, its style and its children; content items can be marked refused or quotes.
struct Box {
  // Null for anonymous boxes and for content items, which belong to no DOM node.
  Node* node = nullptr;
  ComputedStyle* style = nullptr;
  Box* parent = nullptr;
  bool anonymous = false;
  bool quote = false;
  bool refused = false;
  std::vector<Box*> children;
  // The handle is an opaque token: no real LayoutNode lies behind it, so it may be compared or
  // turned back with From(), but not dereferenced as a LayoutNode.
  LayoutNode* handle() { return reinterpret_cast<LayoutNode*>(this); }
  static Box* From(LayoutNode* node) { return reinterpret_cast<Box*>(node); }
};

// Owns every box made through NewBox() until the fixture goes. Destroying a layout node unlinks
// its box and logs the event but frees nothing, so a Box pointer taken earlier in a test can still
// be read.
class BoxLayout final : public DomLayoutHooks {
 public:
  explicit BoxLayout(DomLog* log) : log_(log) {}
  ~BoxLayout() override {
    for (auto& box : boxes_) ComputedStyle::Release(box->style);
  }
  // Per content item index: refused, quote.
  std::map<uint32_t, std::pair<bool, bool>> items;

  // Makes a box and, when `parent` is given, appends it to that parent's children. With a null
  // parent the box stands alone until AddChild() links it. A given style is retained here and
  // released by the destructor, or earlier when SetLayoutNodeStyle() replaces it.
  Box* NewBox(Node* node, ComputedStyle* style, Box* parent) {
    boxes_.push_back(std::make_unique<Box>());
    Box* box = boxes_.back().get();
    box->node = node;
    box->style = style;
    if (style != nullptr) style->Retain();
    box->parent = parent;
    if (parent != nullptr) parent->children.push_back(box);
    return box;
  }

  LayoutNode* CreateLayoutView(Document&, ComputedStyle*) override { return nullptr; }
  ComputedStyle* LayoutViewStyle(LayoutNode*) override { return nullptr; }
  void SetLayoutViewStyle(LayoutNode*, ComputedStyle*) override {}
  bool NeedsLayoutTreeRebuild(LayoutNode*) override { return false; }
  void RebuildLayoutTree(Document&, LayoutNode*) override {}
  void DidUpdateStyle(LayoutNode*) override {}
  bool NeedsLayout(LayoutNode*) override { return false; }
  void DestroyLayoutNode(LayoutNode* node) override {
    Box* box = Box::From(node);
    // Boxes with a node are logged by its label and content items by a fixed text, as they have no
    // node to name.
    log_->push_back(box->node != nullptr ? "destroy " + NodeLabel(box->node) : "destroy item");
    // The parent forgets the box, so its children list holds just the boxes still in the tree. A
    // refused content item has no parent yet and skips this.
    if (box->parent != nullptr) std::erase(box->parent->children, box);
    box->parent = nullptr;
  }
  void DestroyLayoutView(Document&, LayoutNode*) override {}
  LayoutNode* CreateElementLayoutNode(Element& element, ComputedStyle* style) override {
    Node* parent =
        element.PseudoElementKind() != 0 ? element.ParentOrShadowHostNode() : element.parentNode();
    LayoutNode* parent_box = parent != nullptr ? parent->GetLayoutNode() : nullptr;
    // When the parent has no layout node, the new box becomes a root instead of being attached
    // further up.
    return NewBox(&element, style, parent_box != nullptr ? Box::From(parent_box) : nullptr)
        ->handle();
  }
  ComputedStyle* StyleOfLayoutNode(LayoutNode* node) override { return Box::From(node)->style; }
  void SetLayoutNodeStyle(LayoutNode* node, ComputedStyle* style, bool) override {
    // The new style is retained before the old one is released: if both are the same object and
    // the box holds its last reference, the other order would free it first.
    style->Retain();
    ComputedStyle::Release(Box::From(node)->style);
    Box::From(node)->style = style;
  }
  LayoutNode* ParentOfLayoutNode(LayoutNode* node) override {
    Box* parent = Box::From(node)->parent;
    return parent != nullptr ? parent->handle() : nullptr;
  }
  bool IsAnonymousLayoutNode(LayoutNode* node) override { return Box::From(node)->anonymous; }
  Node* NodeOfLayoutNode(LayoutNode* node) override { return Box::From(node)->node; }
  bool IsQuoteLayoutNode(LayoutNode* node) override { return Box::From(node)->quote; }
  LayoutNode* CreateContentItemLayoutNode(Element&, ComputedStyle*, uint32_t index) override {
    // The item starts without a parent, so that it can be refused and destroyed before it enters
    // any children list.
    Box* item = NewBox(nullptr, nullptr, nullptr);
    // An index the test did not set up gets a default entry here, which is neither refused nor a
    // quote.
    item->refused = items[index].first;
    item->quote = items[index].second;
    return item->handle();
  }
  bool IsChildAllowed(LayoutNode*, LayoutNode* child, const ComputedStyle*) override {
    // The child's own mark decides; the parent and the style play no part.
    return !Box::From(child)->refused;
  }
  void AddChild(LayoutNode* parent, LayoutNode* child) override {
    Box::From(child)->parent = Box::From(parent);
    Box::From(parent)->children.push_back(Box::From(child));
  }
  void RegisterQuote(LayoutNode*) override { log_->push_back("quote"); }
  LayoutNode* FirstLetterTextSource(Element&) override { return first_letter_source; }
  // The text a first-letter is taken from, the same for every element. Null means there is no such
  // text.
  LayoutNode* first_letter_source = nullptr;

 private:
  DomLog* log_;
  std::vector<std::unique_ptr<Box>> boxes_;
};

// Logs "created" and "destroyed" for pseudo-elements. BoxLayout logs "destroy" for boxes, so the
// two kinds of entry stay distinguishable in the shared log.
class PseudoProbes final : public DomProbes {
 public:
  explicit PseudoProbes(DomLog* log) : log_(log) {}
  void PseudoElementCreated(Element* pseudo) override {
    log_->push_back("created " + Utf8(pseudo->localName().string()));
  }
  void PseudoElementDestroyed(Element* pseudo) override {
    log_->push_back("destroyed " + Utf8(pseudo->localName().string()));
  }

 private:
  DomLog* log_;
};

class PseudoElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The services hold plain pointers to members of the fixture, so they must not outlive style_,
    // layout_ and probes_.
    services_ = std::make_unique<ScopedDomServices>(
        DomServices{.style = &style_, .layout = &layout_, .probes = &probes_});
  }
  void TearDown() override {
    // Detaching comes first, while the hooks are still installed, because it ends in
    // DestroyLayoutNode() of layout_. The services are dropped last, after the base class has torn
    // down its document.
    for (Element* element : attached_) element->DetachLayoutTree(LayoutAttachContext{});
    DomTest::TearDown();
    services_.reset();
  }
  // A connected div with a box of a fresh style.
  // `in_top_layer`: the div joins the document's top layer before it is attached.
  Element* AttachedDiv(bool in_top_layer = false) {
    Element* div = NewElement("div");
    document()->AppendChild(div, &errors_);
    // Membership in the top layer is looked at during attachment, when a backdrop is made, so
    // joining afterwards would be too late for this attach.
    if (in_top_layer) document()->AddToTopLayer(div);
    ComputedStyle* style = ComputedStyle::Create();
    LayoutAttachContext context;
    context.style = style;
    div->AttachLayoutTree(context);
    // The box has retained the style by now, so the reference from Create() can go.
    ComputedStyle::Release(style);
    attached_.push_back(div);
    return div;
  }
  // A pseudo style of `kind` as the rules give it.
  ComputedStyle* PseudoStyle(int32_t kind, int32_t display, uint32_t items) {
    // The rule exists just for the one resolution and is erased again, so that divs attached later
    // do not grow a pseudo-element from it. A rule the test had already set for this kind is lost
    // too. The caller must release the returned style.
    style_.rules[kind] = {display, items};
    Element* any = NewElement("span");
    ComputedStyle* parent = ComputedStyle::Create();
    ComputedStyle* style = style_.ResolvePseudoStyleFor(*any, kind, parent);
    ComputedStyle::Release(parent);
    style_.rules.erase(kind);
    return style;
  }

  DomLog log_;
  PseudoRuleStyle style_;
  BoxLayout layout_{&log_};
  PseudoProbes probes_{&log_};
  std::unique_ptr<ScopedDomServices> services_;
  std::vector<Element*> attached_;
};

TEST_F(PseudoElementTest, NamesAreStaticAndEventNamesOnlyForBeforeAndAfter) {
  struct Case {
    int32_t kind;
    const char* tag;
    const char* event_name;
  };
  // Kind 9 shows the fallback: a kind without a name of its own gets the plain "<pseudo>" tag and
  // no event name.
  for (const Case& c : {Case{kPseudoKindFirstLetter, "<pseudo:first-letter>", ""},
                        Case{kPseudoKindBefore, "<pseudo:before>", "::before"},
                        Case{kPseudoKindAfter, "<pseudo:after>", "::after"},
                        Case{kPseudoKindBackdrop, "<pseudo:backdrop>", ""}, Case{9, "<pseudo>", ""}}) {
    SCOPED_TRACE(c.kind);
    QualifiedName* name = PseudoElementTagName(c.kind);
    // Comparing pointers, not text: asking twice must give the same name object.
    EXPECT_EQ(name, PseudoElementTagName(c.kind));
    EXPECT_TRUE(name->IsStatic());
    EXPECT_TRUE(name->prefix().IsNull());
    EXPECT_TRUE(name->namespace_uri().IsNull());
    EXPECT_EQ(Utf8(name->local_name().string()), c.tag);
    RefString event_name = PseudoElementNameForEvents(c.kind);
    // Kinds without an event name answer with an empty string, which is not the same as a null
    // one.
    EXPECT_FALSE(event_name.IsNull());
    EXPECT_EQ(Utf8(event_name), c.event_name);
  }
}

TEST_F(PseudoElementTest, APseudoElementHangsOffItsParentAndDisposalLetsItGo) {
  Element* div = NewElement("div");
  document()->AppendChild(div, &errors_);
  PseudoElement* before = PseudoElement::Create(div, kPseudoKindBefore);
  // InsertedInto() is called by hand because a pseudo-element is not appended as a child: it knows
  // its parent, while the parent's firstChild() stays null.
  before->InsertedInto(div);
  EXPECT_EQ(before->PseudoElementKind(), kPseudoKindBefore);
  EXPECT_EQ(div->PseudoElementKind(), 0);
  EXPECT_EQ(before->parent_element_of_pseudo(), div);
  EXPECT_EQ(before->parentNode(), div);
  EXPECT_EQ(div->firstChild(), nullptr);
  EXPECT_TRUE(before->HasFlag(kNodeHasOwnStyleHooks));
  EXPECT_TRUE(before->IsConnected());
  EXPECT_EQ(before->document(), document());

  before->Dispose();
  EXPECT_EQ(before->ParentOrShadowHostNode(), nullptr);
  EXPECT_FALSE(before->IsConnected());
  EXPECT_EQ(before->scope(), ScopeOf(document()));
  // The log has no "created" entry, so Create() alone does not report one, and no "destroy" entry,
  // because this pseudo-element was never attached and had no box.
  EXPECT_EQ(log_, DomLog({"destroyed <pseudo:before>"}));
}

TEST_F(PseudoElementTest, OnlyStylesThatWantABoxGetALayoutNode) {
  struct Case {
    int32_t kind;
    int32_t display;
    uint32_t items;
    bool box;
  };
  // Before and after need both a display other than none and at least one content item;
  // first-letter and backdrop need just the display. So {before, block, 0} gives no box, {before,
  // block, 1} gives one, and {first-letter, block, 0} gives one without any content.
  const Case cases[] = {
      {kPseudoKindBefore, kDisplayBlock, 0, false},  {kPseudoKindAfter, kDisplayBlock, 0, false},
      {kPseudoKindBefore, kDisplayBlock, 1, true},   {kPseudoKindFirstLetter, kDisplayBlock, 0, true},
      {kPseudoKindBackdrop, kDisplayBlock, 0, true}, {kPseudoKindBefore, kDisplayNone, 1, false},
      {kPseudoKindAfter, kDisplayNone, 1, false},    {kPseudoKindFirstLetter, kDisplayNone, 0, false},
      {kPseudoKindBackdrop, kDisplayNone, 0, false},
  };
  // Attached while no rules are set, so the div has a box to hang others from but no
  // pseudo-elements of its own.
  Element* div = AttachedDiv();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " display " << c.display << " items " << c.items);
    ComputedStyle* style = PseudoStyle(c.kind, c.display, c.items);
    PseudoElement* pseudo = PseudoElement::Create(div, c.kind);
    // The element's answer, the answer from the style alone and the outcome of a real attach have
    // to agree in each case.
    EXPECT_EQ(pseudo->NeedsLayoutNode(style), c.box);
    EXPECT_EQ(PseudoStyleGeneratesBox(style), c.box);
    LayoutAttachContext context;
    context.style = style;
    pseudo->AttachLayoutTree(context);
    EXPECT_EQ(pseudo->GetLayoutNode() != nullptr, c.box);
    pseudo->Dispose();
    ComputedStyle::Release(style);
  }
  EXPECT_FALSE(PseudoStyleGeneratesBox(nullptr));
}

TEST_F(PseudoElementTest, RefusedContentItemsAreDestroyedAndQuotesRegistered) {
  Element* div = AttachedDiv();
  // Each pair is {refused, quote}: item 0 is plain, item 1 is refused and item 2 is a quote.
  layout_.items[0] = {false, false};
  layout_.items[1] = {true, false};
  layout_.items[2] = {false, true};
  ComputedStyle* style = PseudoStyle(kPseudoKindAfter, kDisplayBlock, 3);
  PseudoElement* after = PseudoElement::Create(div, kPseudoKindAfter);
  LayoutAttachContext context;
  context.style = style;
  after->AttachLayoutTree(context);
  ASSERT_NE(after->GetLayoutNode(), nullptr);
  Box* box = Box::From(after->GetLayoutNode());
  // Of three items the refused one is missing, so children[1] is item 2, the quote.
  ASSERT_EQ(box->children.size(), 2u);
  EXPECT_FALSE(box->children[0]->quote);
  EXPECT_TRUE(box->children[1]->quote);
  // Item 1 is destroyed before item 2 is registered, which shows that items are handled one by one
  // in index order.
  EXPECT_EQ(log_, DomLog({"destroy item", "quote"}));
  after->Dispose();
  ComputedStyle::Release(style);
}

TEST_F(PseudoElementTest, ResolvingToANodeSkipsAnonymousAndPseudoBoxes) {
  Element* div = AttachedDiv();
  Box* div_box = Box::From(div->GetLayoutNode());
  PseudoElement* before = PseudoElement::Create(div, kPseudoKindBefore);
  PseudoElement* outer = PseudoElement::Create(div, kPseudoKindAfter);
  // Builds the chain div, outer, anonymous, before by hand. Going up from before, the anonymous
  // box has no node and outer's node is itself a pseudo-element, so both are passed over and the
  // answer is the div.
  Box* outer_box = layout_.NewBox(outer, nullptr, div_box);
  Box* anonymous = layout_.NewBox(nullptr, nullptr, outer_box);
  anonymous->anonymous = true;
  before->SetLayoutNode(layout_.NewBox(before, nullptr, anonymous)->handle());
  EXPECT_EQ(ResolvePseudoElementToNode(before), div);

  // A backdrop's box hangs off the view, yet it stands for its parent.
  PseudoElement* backdrop = PseudoElement::Create(div, kPseudoKindBackdrop);
  backdrop->SetLayoutNode(layout_.NewBox(backdrop, nullptr, nullptr)->handle());
  EXPECT_EQ(ResolvePseudoElementToNode(backdrop), div);
  // These boxes were set by hand and not by an attach, so they are also taken off by hand.
  before->SetLayoutNode(nullptr);
  backdrop->SetLayoutNode(nullptr);
}

TEST_F(PseudoElementTest, AttachMakesStyledPseudoElementsAndDetachDisposesThemInOrder) {
  style_.rules[kPseudoKindBefore] = {kDisplayBlock, 1};
  style_.rules[kPseudoKindAfter] = {kDisplayBlock, 0};  // no content: no pseudo-element
  style_.rules[kPseudoKindBackdrop] = {kDisplayBlock, 0};
  // Only an element of the top layer gets a backdrop.
  Element* div = AttachedDiv(/*in_top_layer=*/true);
  EXPECT_NE(div->GetPseudoElement(kPseudoKindBefore), nullptr);
  EXPECT_EQ(div->GetPseudoElement(kPseudoKindAfter), nullptr);
  EXPECT_NE(div->GetPseudoElement(kPseudoKindBackdrop), nullptr);
  EXPECT_EQ(div->GetPseudoElement(kPseudoKindFirstLetter), nullptr);
  // The order of creation is fixed: before comes ahead of the backdrop. The after is missing
  // because its rule has no content, although its display is block.
  EXPECT_EQ(log_, DomLog({"created <pseudo:before>", "created <pseudo:backdrop>"}));
  // The backdrop is shown in the document's top layer, just below its element, while it exists.
  EXPECT_EQ(document()->top_layer(),
            std::vector<Element*>({div->GetPseudoElement(kPseudoKindBackdrop), div}));
  EXPECT_TRUE(IsInTopLayer(div->GetPseudoElement(kPseudoKindBackdrop)));
  log_.clear();
  div->DetachLayoutTree(LayoutAttachContext{});
  // The div is already detached, so TearDown() must not find it in the list.
  attached_.clear();
  EXPECT_EQ(div->GetPseudoElement(kPseudoKindBefore), nullptr);
  EXPECT_EQ(div->GetPseudoElement(kPseudoKindBackdrop), nullptr);
  EXPECT_EQ(document()->top_layer(), std::vector<Element*>({div}));
  // For each pseudo-element the probe reports the end of the element first and its box goes
  // second. The div's own box goes last, after the boxes that hang off it.
  EXPECT_EQ(log_,
            DomLog({"destroyed <pseudo:before>", "destroy <pseudo:before>",
                    "destroyed <pseudo:backdrop>", "destroy <pseudo:backdrop>", "destroy div"}));
  document()->RemoveFromTopLayer(div);
  // Outside the top layer the same rules make no backdrop.
  Element* plain = AttachedDiv();
  // The before appears as it did on the first div, so the rules still apply and just the top layer
  // makes the difference for the backdrop.
  EXPECT_NE(plain->GetPseudoElement(kPseudoKindBefore), nullptr);
  EXPECT_EQ(plain->GetPseudoElement(kPseudoKindBackdrop), nullptr);
}

TEST_F(PseudoElementTest, PseudoStylesAreCachedOnTheElementsStyleOnlyWhenARuleAsks) {
  Element* div = AttachedDiv();
  EXPECT_EQ(div->CachedPseudoStyle({.kind = kPseudoKindBefore}, nullptr), nullptr);
  style_.rules[kPseudoKindBefore] = {kDisplayBlock, 1};
  // Read after the attach, so the differences below count just the requests made here.
  int32_t before = style_.resolutions;
  // The test style hooks answer null when they get no parent style, so a style coming back also
  // shows that CachedPseudoStyle() passed one on, even with nullptr as its second argument.
  ComputedStyle* first = div->CachedPseudoStyle({.kind = kPseudoKindBefore}, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(div->CachedPseudoStyle({.kind = kPseudoKindBefore}, nullptr), first);
  // Two requests but one resolution: the second was answered from the cache.
  EXPECT_EQ(style_.resolutions, before + 1);
  EXPECT_EQ(style_.PseudoKindOfStyle(first), kPseudoKindBefore);
  // Dropping the cached style makes the next request resolve again.
  style_.RemoveCachedPseudoStyle(div->CurrentComputedStyle(), kPseudoKindBefore);
  EXPECT_NE(div->CachedPseudoStyle({.kind = kPseudoKindBefore}, nullptr), nullptr);
  EXPECT_EQ(style_.resolutions, before + 2);
}

TEST_F(PseudoElementTest, AContentsElementKeepsOnlyBeforeAndAfter) {
  Element* div = NewElement("div");
  document()->AppendChild(div, &errors_);
  // The div was never attached and has no style yet, so it may have no pseudo-elements.
  EXPECT_FALSE(div->MayHavePseudoElement(kPseudoKindBefore));
  ComputedStyle* contents = ComputedStyle::Create();
  contents->SetBoxKind(kDisplayContents);
  // A contents element has no box to hold its style, so the style sits in the element's extra
  // data, and MayHavePseudoElement() has to find it there.
  static_cast<ElementExtraData*>(div->EnsureExtraData())->SetNonAttachedStyle(contents);
  for (int32_t kind : {kPseudoKindBefore, kPseudoKindAfter}) EXPECT_TRUE(div->MayHavePseudoElement(kind));
  for (int32_t kind : {kPseudoKindFirstLetter, kPseudoKindBackdrop}) {
    EXPECT_FALSE(div->MayHavePseudoElement(kind));
  }
}

TEST_F(PseudoElementTest, TheWalkRecalculatesPseudoElementsAndDropsThoseThatLostTheirBox) {
  style_.rules[kPseudoKindBefore] = {kDisplayBlock, 1};
  style_.rules[kPseudoKindAfter] = {kDisplayBlock, 1};
  Element* div = AttachedDiv();
  PseudoElement* before = div->GetPseudoElement(kPseudoKindBefore);
  ASSERT_NE(before, nullptr);
  ASSERT_NE(div->GetPseudoElement(kPseudoKindAfter), nullptr);

  // Change 1 with no marked child leaves them; change 2 forces their recalculation.
  int32_t resolutions = style_.resolutions;
  div->RecalculateStyle(1);
  EXPECT_EQ(style_.resolutions, resolutions);
  div->RecalculateStyle(2);
  // One resolution for the before and one for the after.
  EXPECT_EQ(style_.resolutions, resolutions + 2);
  // The same object as before: a recalculation updates the pseudo-element in place and does not
  // make a new one.
  EXPECT_EQ(div->GetPseudoElement(kPseudoKindBefore), before);

  // A before whose new style has no content is recalculated, then cleared.
  style_.rules[kPseudoKindBefore] = {kDisplayBlock, 0};
  // The mark asks for a reattach of the before alone. Its new style has 0 content items and so
  // wants no box, which is why the element is removed, while the after keeps its 1 item and stays.
  before->SetFlag(kNodeReattachStyleChange);
  log_.clear();
  div->RecalculateStyle(2);
  EXPECT_EQ(div->GetPseudoElement(kPseudoKindBefore), nullptr);
  EXPECT_NE(div->GetPseudoElement(kPseudoKindAfter), nullptr);
  EXPECT_EQ(log_, DomLog({"destroyed <pseudo:before>", "destroy <pseudo:before>"}));
  EXPECT_EQ(before->ParentOrShadowHostNode(), nullptr);
}

TEST_F(PseudoElementTest, AFirstLetterFollowsItsTextSource) {
  // No content items are needed here: a first-letter takes its text from a source in the layout
  // tree.
  style_.rules[kPseudoKindFirstLetter] = {kDisplayBlock, 0};
  Element* div = AttachedDiv();
  EXPECT_EQ(div->GetPseudoElement(kPseudoKindFirstLetter), nullptr);  // no text to take it from
  // These two boxes serve as distinct addresses for a text source. They live on the stack, outside
  // layout_, and are not part of the box tree.
  Box text_a;
  Box text_b;
  layout_.first_letter_source = text_a.handle();
  div->RecalculateStyle(2);
  PseudoElement* first_letter = div->GetPseudoElement(kPseudoKindFirstLetter);
  ASSERT_NE(first_letter, nullptr);
  EXPECT_EQ(first_letter->text_source(), text_a.handle());
  LayoutNode* box = first_letter->GetLayoutNode();
  ASSERT_NE(box, nullptr);

  log_.clear();
  div->RecalculateStyle(2);  // the same source: recalculated in place
  // An unchanged box pointer shows that nothing was reattached.
  EXPECT_EQ(first_letter->GetLayoutNode(), box);
  layout_.first_letter_source = text_b.handle();
  div->RecalculateStyle(2);  // another source: reattached
  EXPECT_EQ(div->GetPseudoElement(kPseudoKindFirstLetter), first_letter);
  EXPECT_EQ(first_letter->text_source(), text_b.handle());
  // One box was destroyed over both recalculations, the one for the changed source. No "destroyed"
  // or "created" entry appears, so the pseudo-element itself lived on and just its box was
  // replaced.
  EXPECT_EQ(log_, DomLog({"destroy <pseudo:first-letter>"}));
  layout_.first_letter_source = nullptr;
  div->RecalculateStyle(2);  // no source left: cleared
  EXPECT_EQ(div->GetPseudoElement(kPseudoKindFirstLetter), nullptr);
}

TEST_F(PseudoElementTest, AMarkedElementWithPseudoRulesRefreshesItsPseudoElements) {
  style_.rules[kPseudoKindBefore] = {kDisplayBlock, 1};
  Element* div = AttachedDiv();
  ASSERT_NE(div->GetPseudoElement(kPseudoKindBefore), nullptr);
  // The element's own style comes back the same, yet its pseudo style is resolved again.
  int32_t resolutions = style_.resolutions;
  div->SetFlag(kNodeLocalStyleChange);
  // Change 0 means nothing is forced from above; the mark set on the div is what makes it
  // recalculate.
  div->RecalculateStyle(0);
  EXPECT_EQ(div->StyleChangeType(), 0u);
  // The single resolution is for the before, the one kind that has a rule.
  EXPECT_EQ(style_.resolutions, resolutions + 1);
  // Without pseudo rules an unchanged element leaves its children's walk alone.
  style_.rules.clear();
  Element* plain = AttachedDiv();
  plain->SetFlag(kNodeLocalStyleChange);
  plain->RecalculateStyle(0);
  EXPECT_EQ(style_.resolutions, resolutions + 1);
}

TEST_F(PseudoElementTest, AReattachUnderAnUnstyledParentOnlyMarksTheRebuild) {
  // Built without AttachedDiv(), so neither element has a box or a style when the walk reaches the
  // inner one.
  Element* outer = NewElement("div");
  Element* inner = NewElement("span");
  document()->AppendChild(outer, &errors_);
  outer->AppendChild(inner, &errors_);
  inner->SetFlag(kNodeReattachStyleChange);
  int32_t resolutions = style_.own_resolutions;
  inner->RecalculateStyle(0);
  // With no parent style to inherit from, the inner element's style is not even asked for; it
  // stays null until a rebuild.
  EXPECT_EQ(style_.own_resolutions, resolutions);
  EXPECT_EQ(inner->CurrentComputedStyle(), nullptr);
  EXPECT_TRUE(inner->HasFlag(kNodeNeedsLayoutReattach));
  // The mark for a child in need of reattachment is set on each ancestor up to the document, so
  // that a rebuild starting at the top can find its way down to the inner element.
  EXPECT_TRUE(outer->HasFlag(kNodeChildNeedsLayoutReattach));
  EXPECT_TRUE(document()->HasFlag(kNodeChildNeedsLayoutReattach));
}

}  // namespace
}  // namespace engine

// Editability by style, editing roots, element kinds and the structure around a place, over
// laid-out pages; and what a running page shows of it (focus of editing hosts, :read-write).

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/flat_tree_walks.h"
#include "engine/editing/positions/position.h"
#include "engine/html/forms/input_element.h"
#include "engine/html/forms/input_types.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/layout/layout_node.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "runtime_base/layout/line_box_sequence.h"

namespace engine {
namespace {

class EditabilityTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  Document* doc() { return frame_->document(); }
  Node* Text(const std::string& id) { return ById(id)->firstChild(); }
};

// Style decides: the nearest HTML element with a box (or the document) says, non-HTML elements
// and undisplayed elements are passed over, plaintext-only is editable but not richly, and
// nothing is editable while the document is not active.
TEST_F(EditabilityTest, EditabilityByStyle) {
  ShowTextPage(
      "<div id=host contenteditable>"
      "<svg id=svg><text id=svgtext>s</text></svg>"
      "<span id=hidden style='display:none'>h</span>"
      "<span id=off contenteditable=false>o<b id=on contenteditable>n</b></span>"
      "</div>"
      "<div id=plain contenteditable=plaintext-only>p</div>"
      "<div id=styled style='-webkit-user-modify: read-write-plaintext-only'>q</div>"
      "<div id=none>r</div>");
  struct Case {
    const char* id;
    bool editable;
    bool richly;
    bool host;
  } cases[] = {
      {"host", true, true, true},    {"svg", true, true, false},    {"svgtext", true, true, false},
      {"hidden", true, true, false}, {"off", false, false, false},  {"on", true, true, true},
      {"plain", true, false, true},  {"styled", true, false, true}, {"none", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Element* element = ById(c.id);
    EXPECT_EQ(element->IsEditableByStyle(), c.editable);
    EXPECT_EQ(element->IsRichlyEditableByStyle(), c.richly);
    EXPECT_EQ(element->IsEditingHost(), c.host);
    EXPECT_EQ(element->firstChild()->IsEditableByStyle(), c.editable);
  }
  EXPECT_EQ(ById("svgtext")->EditingRoot(), ById("host"));
  EXPECT_EQ(Text("on")->EditingRoot(), ById("on"));
  EXPECT_EQ(ById("off")->EditingRoot(), nullptr);
  for (int32_t state : {static_cast<int32_t>(kLifecycleConstructed), 19, 20}) {
    SCOPED_TRACE(state);
    int32_t was = doc()->lifecycle_state();
    doc()->SetLifecycleState(state);
    EXPECT_FALSE(ById("host")->IsEditableByStyle());
    EXPECT_FALSE(Text("host")->IsEditableByStyle());
    doc()->SetLifecycleState(was);
  }
  EXPECT_TRUE(ById("host")->IsEditableByStyle());
}

// The body is an editing host even inside an editable root element, and editing roots never
// climb above it; positions at the document node are not editable even when the document's own
// style (design mode) is.
TEST_F(EditabilityTest, TheBodyIsAlwaysAnEditingHost) {
  ShowTextPage("<div id=d>t</div>");
  Run("document.documentElement.contentEditable = 'true'");
  Relayout();
  Element* body = doc()->Body();
  EXPECT_TRUE(doc()->documentElement()->IsEditingHost());
  EXPECT_TRUE(body->IsEditingHost());
  EXPECT_EQ(Text("d")->EditingRoot(), body);
  EXPECT_EQ(EditingRootOfPosition(Position::Make(Text("d"), 0)), body);
  EXPECT_EQ(OutermostEditableRoot(Position::Make(Text("d"), 0)), body);
  Run("document.documentElement.removeAttribute('contenteditable'); document.designMode = 'on'");
  Relayout();
  EXPECT_TRUE(doc()->IsEditableByStyle());
  EXPECT_FALSE(IsEditablePosition(Position::Make(doc(), 0)));
  EXPECT_TRUE(IsRichlyEditablePosition(Position::Make(doc(), 0)));
  // Design mode makes the whole document editable by style, and leaving it makes it read-only.
  EXPECT_TRUE(doc()->documentElement()->IsRichlyEditableByStyle());
  EXPECT_TRUE(Text("d")->IsEditableByStyle());
  EXPECT_TRUE(IsRichlyEditablePosition(Position::Make(Text("d"), 0)));
  Run("document.designMode = 'off'");
  Relayout();
  EXPECT_FALSE(Text("d")->IsEditableByStyle());
  EXPECT_FALSE(doc()->documentElement()->IsEditableByStyle());
}

// In a shadow tree the editing root stays below the shadow root.
TEST_F(EditabilityTest, EditingRootsStayInTheirShadowTree) {
  ShowTextPage("<div id=host contenteditable></div>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = '<p contenteditable>in</p>'");
  Relayout();
  Element* host = ById("host");
  Node* p = host->OpenOrClosedShadowRoot()->firstChild();
  EXPECT_TRUE(p->firstChild()->IsEditableByStyle());
  EXPECT_EQ(p->firstChild()->EditingRoot(), p);
  EXPECT_EQ(EditingRootOfNearestEditable(p->firstChild()), p);
}

// The outermost editable root passes over non-editable islands; ancestor searches that may not
// cross the editable region skip non-editable nodes.
TEST_F(EditabilityTest, OutermostRootsAndAncestorSearches) {
  ShowTextPage(
      "<div id=outer contenteditable><div id=block>"
      "<span id=island contenteditable=false><div id=inner contenteditable>x</div></span>"
      "</div></div>"
      "<div id=e contenteditable><p id=para><span id=ro contenteditable=false>"
      "<b id=deep contenteditable>y</b></span></p></div>");
  Position inner = Position::Make(Text("inner"), 0);
  EXPECT_EQ(EditingRootOfPosition(inner), ById("inner"));
  EXPECT_EQ(OutermostEditableRoot(inner), ById("outer"));
  // The block around the deep text, passing the non-editable span.
  Position deep = Position::Make(Text("deep"), 0);
  EXPECT_EQ(NearestAncestorMatching(deep, &IsEnclosingBlock, BoundaryCrossing::Never),
            ById("para"));
  EXPECT_EQ(EnclosingBlock(Text("deep"), BoundaryCrossing::Never), ById("para"));
  EXPECT_EQ(EnclosingBlock(Text("deep"), BoundaryCrossing::SkipOver), ById("para"));
  EXPECT_EQ(OutermostAncestorMatching(deep, &IsEnclosingBlock, BoundaryCrossing::Never, nullptr),
            ById("e"));
  EXPECT_EQ(NearestAncestorMatching(Position(), &IsEnclosingBlock, BoundaryCrossing::Never),
            nullptr);
  // Tags match by local name and namespace, whatever the prefix.
  QualifiedName* prefixed = QualifiedName::Create("h", "p", "http://www.w3.org/1999/xhtml");
  EXPECT_EQ(NearestAncestorWithTag(deep, *prefixed), ById("para"));
  QualifiedName* other = QualifiedName::Create("", "p", "urn:other");
  EXPECT_EQ(NearestAncestorWithTag(deep, *other), nullptr);
}

// The flat-tree search climbs from slotted content into the shadow tree's blocks.
TEST_F(EditabilityTest, FlatTreeAncestorSearch) {
  ShowTextPage("<div id=host contenteditable><b id=slotted>s</b></div>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = '<p><slot></slot></p>'");
  Relayout();
  Node* p = ById("host")->OpenOrClosedShadowRoot()->firstChild();
  FlatPosition in_slotted = FlatPosition::Make(Text("slotted"), 0);
  EXPECT_EQ(
      NearestAncestorMatchingInFlatTree(in_slotted, &IsEnclosingBlock, BoundaryCrossing::SkipOver),
      p);
  EXPECT_EQ(NearestAncestorMatching(Position::Make(Text("slotted"), 0), &IsEnclosingBlock,
                                    BoundaryCrossing::SkipOver),
            ById("host"));
  EXPECT_EQ(
      NearestAncestorMatchingInFlatTree(FlatPosition(), &IsEnclosingBlock, BoundaryCrossing::Never),
      nullptr);
}

// User-select in force: text controls and editable content are text, none without a box.
TEST_F(EditabilityTest, UsedUserSelect) {
  ShowTextPage(
      "<div id=n style='user-select:none'>a</div><div id=a style='user-select:all'>b</div>"
      "<div id=t>c</div><div id=e contenteditable style='user-select:none'>d</div>"
      "<input id=i style='user-select:none'><span id=h style='display:none'>e</span>");
  EXPECT_EQ(UsedUserSelect(ById("n")), 0);
  EXPECT_EQ(UsedUserSelect(ById("a")), 2);
  EXPECT_EQ(UsedUserSelect(ById("t")), 1);
  EXPECT_EQ(UsedUserSelect(ById("e")), 1);
  EXPECT_EQ(UsedUserSelect(ById("i")), 1);
  EXPECT_EQ(UsedUserSelect(ById("h")), 0);
}

// Atomic nodes: void elements always; a childless non-editable node only inside editable content.
TEST_F(EditabilityTest, AtomicForEditing) {
  ShowTextPage(
      "<p id=p><img id=img><span id=empty></span></p>"
      "<div id=e contenteditable><img id=eimg><span id=ro contenteditable=false></span>"
      "<span id=rw></span></div>");
  EXPECT_TRUE(IsAtomicForEditing(ById("img")));
  EXPECT_FALSE(IsAtomicForEditing(ById("empty")));
  EXPECT_EQ(ById("empty")->MaxEditingOffset(), 0);
  EXPECT_TRUE(IsAtomicForEditing(ById("eimg")));
  EXPECT_TRUE(IsAtomicForEditing(ById("ro")));
  EXPECT_EQ(ById("ro")->MaxEditingOffset(), 1);
  EXPECT_FALSE(IsAtomicForEditing(ById("rw")));
  EXPECT_FALSE(IsAtomicForEditing(doc()));
  EXPECT_FALSE(IsAtomicForEditing(nullptr));
}

// Element kinds by tag and by layout. Tables and list items get no layout kinds of their own
// yet (block flows stand in), so the layout-kind tests answer only for undisplayed cells here.
TEST_F(EditabilityTest, ElementKinds) {
  ShowTextPage(
      "<table id=t><tr id=tr><td id=brcell><br id=br></td><td id=full><br>x</td>"
      "<td id=empty></td></tr></table>"
      "<table id=hidden style='display:none'><tr><td id=hcell>c</td></tr></table>"
      "<span id=tab>\tx</span><span id=notab><b>b</b>\t</span>"
      "<blockquote id=q type=cite>q</blockquote><blockquote id=nq>q</blockquote>"
      "<span id=inline>i</span><span id=undisplayed style='display:none'>u</span>"
      "<ul id=ul><li id=li>l</li></ul>"
      "<div id=rtl dir=rtl><span id=in_rtl>r</span></div>");
  EXPECT_TRUE(DisplaysInsideTable(ById("t")));
  EXPECT_FALSE(DisplaysInsideTable(ById("hidden")));
  EXPECT_TRUE(IsSpecialTagHtmlElement(ById("hidden")));
  EXPECT_TRUE(IsTableCell(ById("hcell")));
  EXPECT_FALSE(IsTableStructure(ById("t")));
  EXPECT_FALSE(IsEmptyTableCell(ById("full")));
  EXPECT_TRUE(IsTabSpanElement(ById("tab")));
  EXPECT_TRUE(IsTabSpanTextNode(Text("tab")));
  EXPECT_EQ(TabSpanOfTextNode(Text("tab")), ById("tab"));
  EXPECT_FALSE(IsTabSpanElement(ById("notab")));
  EXPECT_TRUE(IsQuotationBlock(ById("q")));
  EXPECT_FALSE(IsQuotationBlock(ById("nq")));
  EXPECT_TRUE(IsInline(ById("inline")));
  EXPECT_FALSE(IsInline(ById("ul")));
  EXPECT_TRUE(IsListContainerElement(ById("ul")));
  EXPECT_TRUE(IsEnclosingBlock(ById("li")));
  EXPECT_FALSE(IsEnclosingBlock(ById("inline")));
  EXPECT_FALSE(RendersAsBlockTableImageOrRule(ById("inline")));
  EXPECT_EQ(PrimaryDirectionOf(Text("in_rtl")), 0);
  EXPECT_EQ(PrimaryDirectionOf(Text("inline")), 1);
  EXPECT_EQ(PrimaryDirectionOf(ById("undisplayed")), 1);
  EXPECT_EQ(EnclosingBlockDirection(Position::Make(Text("in_rtl"), 0)), 0);
  EXPECT_EQ(EnclosingBlockDirection(Position::Make(Text("inline"), 0)), 1);
  EXPECT_EQ(EnclosingBlockDirection(Position()), 1);
  EXPECT_FALSE(ElementsMatchForMerge(ById("q"), ById("nq")));
}

// A place inside a field's editor knows its field; only password fields count as such.
TEST_F(EditabilityTest, PasswordFields) {
  ShowTextPage("<input id=pw type=password value=secret><input id=tx value=plain><p id=p>p</p>");
  for (const char* id : {"pw", "tx"}) {
    SCOPED_TRACE(id);
    auto* input = static_cast<InputElement*>(ById(id));
    Element* editor = static_cast<TextFieldInputBehavior*>(input->behavior())->InnerEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(TextControlHostOf(editor), input);
    EXPECT_EQ(IsInPasswordField(Position::Make(editor, 0)), std::string(id) == "pw");
  }
  EXPECT_FALSE(IsInPasswordField(Position::Make(Text("p"), 0)));
  EXPECT_EQ(TextControlHostOf(Text("p")), nullptr);
}

// Merging asks for the same tag and attributes and editability on both sides.
TEST_F(EditabilityTest, ElementsMatchForMerge) {
  ShowTextPage(
      "<div id=e contenteditable><b class=x>a</b><b class=x>b</b><b class=y>c</b>"
      "<i class=x>d</i><span contenteditable=false><b class=x>e</b></span></div>");
  Node* e = ById("e");
  auto at = [e](uint32_t i) { return static_cast<Element*>(e->ChildAt(i)); };
  EXPECT_TRUE(ElementsMatchForMerge(at(0), at(1)));
  EXPECT_FALSE(ElementsMatchForMerge(at(0), at(2)));
  EXPECT_FALSE(ElementsMatchForMerge(at(0), at(3)));
  EXPECT_FALSE(ElementsMatchForMerge(at(0), nullptr));
  auto* read_only = static_cast<Element*>(at(4)->firstChild());
  EXPECT_FALSE(read_only->IsEditableByStyle());
  EXPECT_FALSE(ElementsMatchForMerge(at(0), read_only));
}

// Tree-order neighbours that treat atomic nodes as leaves, lists, links and prunable ancestors.
TEST_F(EditabilityTest, EnclosingStructure) {
  ShowTextPage(
      "<div id=e contenteditable><p id=p><span id=s><i id=i>a</i></span></p>"
      "<ul id=ul>t<li id=li>l<ol id=ol><li id=li2>m</li></ol></li></ul>"
      "<a id=link href=#><b id=inlink>k</b></a></div>");
  EXPECT_EQ(NextNodeTreatingAtomicAsLeaf(ById("p")), ById("s"));
  EXPECT_EQ(NextNodeTreatingAtomicAsLeaf(Text("i")), ById("ul"));
  EXPECT_EQ(PreviousNodeTreatingAtomicAsLeaf(ById("ul")), Text("i"));
  EXPECT_EQ(NextAtomicLeafNode(ById("e")), Text("i"));
  EXPECT_EQ(PreviousAtomicLeafNode(ById("ul")), Text("i"));
  EXPECT_EQ(NearestListChild(Text("ul")), Text("ul"));
  EXPECT_EQ(NearestListChild(Text("li2")), ById("li2"));
  EXPECT_EQ(NearestListAncestor(Text("li2")), ById("ol"));
  EXPECT_EQ(OutermostListAncestor(Text("li2")), ById("ul"));
  EXPECT_EQ(NearestAnchorAncestor(Position::Make(Text("inlink"), 0)), ById("link"));
  EXPECT_EQ(NearestAnchorAncestor(Position::Make(Text("i"), 0)), nullptr);
  EXPECT_EQ(NearestTableCell(Position::Make(Text("i"), 0)), nullptr);
  EXPECT_TRUE(HasRenderedDescendant(ById("e"), ById("p")));
  EXPECT_FALSE(HasRenderedDescendant(ById("p"), ById("s")));
  EXPECT_EQ(NearestBlockFlowElement(Text("i")), ById("p"));
}

// A displayed table cell is a cell for editing, whatever element makes it, and the element
// kinds ask the box before the tag: a td displayed as a block is no cell. The list child of a
// place inside a cell is never found above the cell.
TEST_F(EditabilityTest, TableCellsBoundTheirListItems) {
  ShowTextPage(
      "<div id=e contenteditable><ul><li id=li>a<table><tr><td id=td>x</td>"
      "<td id=blocky style='display:block'>y</td></tr></table></li></ul>"
      "<ol><li id=li2><div id=styled style='display:table-cell'>z</div></li></ol></div>");
  struct Case {
    const char* id;
    bool cell;
    bool list_child_is_item;
  } cases[] = {
      {"li", false, true},
      {"td", true, false},
      {"blocky", false, true},
      {"styled", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_NE(ById(c.id)->GetLayoutNode(), nullptr);
    EXPECT_EQ(IsTableCell(ById(c.id)), c.cell);
    EXPECT_EQ(ById(c.id)->GetLayoutNode()->IsOfKind(kLayoutKindTableCell), c.cell);
    Node* item = NearestListChild(Text(c.id));
    EXPECT_EQ(item != nullptr && IsListItem(item), c.list_child_is_item);
  }
  EXPECT_EQ(NearestListChild(Text("li")), ById("li"));
  EXPECT_TRUE(ById("li")->GetLayoutNode()->IsOfKind(kLayoutKindListItem));
}

// Pruning climbs through ancestors that would hold nothing rendered, never to the editing root
// or the node to keep, and stops below an ancestor with other rendered content.
TEST_F(EditabilityTest, TopmostPrunableNode) {
  ShowTextPage(
      "<div id=e contenteditable><p id=p><span id=s><i id=i></i></span></p>"
      "<p id=q>x<span id=t><b id=b></b></span></p></div>");
  EXPECT_EQ(TopmostPrunableNode(ById("i"), nullptr), ById("p"));
  EXPECT_EQ(TopmostPrunableNode(ById("i"), ById("s")), ById("i"));
  EXPECT_EQ(TopmostPrunableNode(ById("b"), nullptr), ById("t"));
  // A node whose box cannot have children is not pruned by itself.
  EXPECT_EQ(TopmostPrunableNode(Text("q"), nullptr), nullptr);
}

// The flat-tree successor: after the last descendant of a slotted node comes the slot's next
// sibling; an unslotted light child has none; a stop node bounds the walk.
TEST_F(EditabilityTest, FlatTreeNextNode) {
  ShowTextPage(
      "<div id=host><b id=slotted>b<i id=last>i</i></b><u id=unslotted slot=x>u</u></div>");
  Run("host.attachShadow({mode: 'open'}).innerHTML = '<slot></slot><em>after</em>'");
  Relayout();
  Node* after = ById("host")->OpenOrClosedShadowRoot()->lastChild();
  Node* last_text = Text("last");
  EXPECT_EQ(FlatTreeNextNode(last_text, nullptr), after);
  EXPECT_EQ(FlatTreeNextSkippingChildrenWithin(ById("slotted"), nullptr), after);
  EXPECT_EQ(FlatTreeNextNode(ById("host"), nullptr), ById("slotted"));
  EXPECT_EQ(FlatTreeNextNode(Text("unslotted"), nullptr), nullptr);
  EXPECT_EQ(FlatTreeNextSkippingChildrenWithin(ById("unslotted"), nullptr), nullptr);
  EXPECT_EQ(FlatTreeNextNode(last_text, ById("slotted")), nullptr);
  EXPECT_EQ(FlatTreeNextNode(last_text, ById("last")), nullptr);
  EXPECT_FALSE(IsNonTextPositionContainer(last_text));
  EXPECT_TRUE(IsNonTextPositionContainer(ById("last")));
}

// Fallback content of a slot shows only while the slot takes no nodes: then the walk leaves it
// for the slot's next sibling; while the slot takes nodes nothing follows it. A node inside a
// built-in shadow tree (a text field's) goes on after its host.
TEST_F(EditabilityTest, FlatTreeNextNodeOverSlotFallbackAndBuiltInTrees) {
  ShowTextPage(
      "<div id=full><b id=taken>t</b></div><div id=empty></div><span id=after>a</span>"
      "<input id=field value=ab><p id=past>p</p>");
  Run("for (const id of ['full', 'empty'])"
      "  document.getElementById(id).attachShadow({mode: 'open'}).innerHTML ="
      "      '<slot id=s>f<i>g</i></slot><em>next</em>'");
  Relayout();
  auto fallback_end = [this](const char* host) {
    Node* slot = ById(host)->OpenOrClosedShadowRoot()->firstChild();
    return slot->lastChild()->firstChild();
  };
  auto next_in_shadow = [this](const char* host) {
    return ById(host)->OpenOrClosedShadowRoot()->lastChild();
  };
  struct Case {
    const char* what;
    Node* from;
    Node* successor;
  } cases[] = {
      {"fallback of a slot that takes nodes", fallback_end("full"), nullptr},
      {"fallback of a slot that takes nothing", fallback_end("empty"), next_in_shadow("empty")},
      {"the last node of a shadow tree", next_in_shadow("full")->firstChild(), ById("empty")},
      {"the slotted node", Text("taken"), next_in_shadow("full")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FlatTreeNextNode(c.from, nullptr), c.successor);
  }
  // The text field's own text, inside its built-in tree, is followed by the field's next sibling.
  Node* inner = ById("field");
  while (FlatTreeFirstChild(inner) != nullptr) inner = FlatTreeFirstChild(inner);
  ASSERT_NE(inner, ById("field"));
  EXPECT_EQ(FlatTreeNextNode(inner, nullptr), ById("past"));
}

// Legacy distribution: after a node a content point takes comes the point's next sibling in the
// shadow tree, a host child no point takes has no successor, fallback content of a point that took
// nothing goes on after the point, and a younger legacy root hides its older one's children.
TEST_F(EditabilityTest, FlatTreeNextNodeOverLegacyInsertionPoints) {
  ShowTextPage(
      "<div id=host><b id=taken>t</b><i id=left>u</i></div>"
      "<div id=empty><u id=kept>k</u></div><p id=past>p</p>");
  BindingErrorState errors;
  const auto Str = [](const char* text) {
    RefString out;
    MakeRefString(&out, text);
    return out;
  };
  ShadowRoot* root = ById("host")->CreateShadowRootOfKind(kShadowRootLegacy, &errors);
  ShadowRoot* other = ById("empty")->CreateShadowRootOfKind(kShadowRootLegacy, &errors);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(other, nullptr);
  root->SetInnerHtml(Str("<content select=b></content><em>next</em>"), &errors);
  other->SetInnerHtml(Str("<content select=s>f<i>g</i></content><em>more</em>"), &errors);
  Relayout();
  Node* next = root->lastChild();
  Node* fallback_end = other->firstChild()->lastChild()->firstChild();
  struct Case {
    const char* what;
    Node* from;
    Node* successor;
  } cases[] = {
      {"a node a point takes", Text("taken"), next},
      {"a host child no point takes", Text("left"), nullptr},
      {"fallback of a point that took nothing", fallback_end, other->lastChild()},
      {"the last node of a legacy tree", next->firstChild(), ById("empty")},
      {"the last node of the second tree", other->lastChild()->firstChild(), ById("past")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FlatTreeNextNode(c.from, nullptr), c.successor);
  }
  EXPECT_EQ(LegacyInsertionPointOf(ById("taken")), root->firstChild());
  EXPECT_EQ(LegacyInsertionPointOf(ById("left")), nullptr);
  EXPECT_NE(LegacyDistributionShadowOf(ById("taken")), nullptr);
  EXPECT_EQ(LegacyDistributionShadowOf(next), nullptr);
  EXPECT_EQ(LegacyTreeParent(next), ById("host"));
  EXPECT_EQ(LegacyTreeParent(root), nullptr);
  // A younger root hides the older one: its children have no legacy parent and no successor.
  ShadowRoot* younger = ById("host")->CreateShadowRootOfKind(kShadowRootLegacy, &errors);
  ASSERT_NE(younger, nullptr);
  younger->SetInnerHtml(Str("<em>young</em>"), &errors);
  Relayout();
  EXPECT_EQ(LegacyTreeParent(next), nullptr);
  EXPECT_EQ(FlatTreeNextNode(next->firstChild(), nullptr), nullptr);
  EXPECT_EQ(FlatTreeNextNode(younger->firstChild()->firstChild(), nullptr), ById("empty"));
}

// Empty inline boxes hold only collapsible spaces, floats and other empty inlines.
TEST_F(EditabilityTest, EmptyInlineBoxes) {
  ShowTextPage(
      "<div><span id=spaces>  <img style='float:left'> <b> </b></span>"
      "<span id=text> x </span></div>");
  EXPECT_TRUE(IsEmptyInlineBox(ById("spaces")->GetLayoutNode()));
  EXPECT_FALSE(IsEmptyInlineBox(ById("text")->GetLayoutNode()));
  EXPECT_FALSE(IsEmptyInlineBox(nullptr));
  EXPECT_EQ(OwnNonPseudoNode(ById("text")->GetLayoutNode()), ById("text"));
}

// A line's selection height is its selection bottom less its top, never below 0.
TEST(SelectionHeightTest, NeverBelowZero) {
  runtime_base::RootLineBox line;
  line.rect = runtime_base::SubpixelRect::FromInt(0, 10, 50, 12);
  EXPECT_EQ(SelectionHeight(line), runtime_base::SubpixelLength::FromInt(12));
  line.rect = runtime_base::SubpixelRect::FromInt(0, 10, 50, -5);
  EXPECT_EQ(SelectionHeight(line), runtime_base::SubpixelLength());
  line.rect = runtime_base::SubpixelRect::FromInt(0, -2147483647, 50, 2147483647);
  EXPECT_GE(SelectionHeight(line), runtime_base::SubpixelLength());
}

// A running page: an editing host takes the focus from focus() without a tab index, a
// non-editable child inside it does not, and editable content matches :read-write.
TEST_F(EditabilityTest, EditingHostsInARunningPage) {
  ShowTextPage(
      "<div id=host contenteditable>a<span id=child contenteditable=false>b</span>"
      "<i id=inner>c</i></div><div id=plain>d</div>");
  EXPECT_EQ(Run("host.focus(); document.activeElement === host"), "true");
  EXPECT_EQ(Run("child.focus(); document.activeElement === host"), "true");
  EXPECT_EQ(Run("plain.focus(); document.activeElement === host"), "true");
  EXPECT_EQ(Run("[host.matches(':read-write'), inner.matches(':read-write'),"
                " child.matches(':read-write'), plain.matches(':read-write')].join()"),
            "true,true,false,false");
  EXPECT_EQ(Run("host.isContentEditable && inner.isContentEditable && !child.isContentEditable"),
            "true");
}

}  // namespace
}  // namespace engine

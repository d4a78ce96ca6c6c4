// Style rules of shadow trees in shown pages: :host rules style the host, ::slotted() rules the
// elements shown through a slot, and a tree's own rules stay inside it; the cascade takes each
// as its own author scope, in the order host rules, slots (outermost first), the element's own
// scope.

#include <gtest/gtest.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/resolver/scoped_rule_data.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class ShadowTreeStyleFrameTest : public RenderedFrameTest {
 protected:
  // Shows `body` under `style`, then runs `script` (which builds shadow trees) and brings the
  // page's style up to date.
  void Show(const std::string& style, const std::string& body, const std::string& script) {
    ShowPage("<!doctype html><style>" + style + "</style>" + body);
    EXPECT_EQ(Run("try { " + script + "; 'ok' } catch (e) { String(e) }"), "ok");
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  std::string ColorOf(const std::string& expression) {
    return Run("getComputedStyle(" + expression + ").color");
  }
};

// An open shadow tree holding `sheet` and `markup` for the host `host_expression`, kept in the
// script variable `name`.
std::string AttachTreeTo(const std::string& name, const std::string& host_expression,
                         const std::string& sheet, const std::string& markup) {
  return "var " + name + " = " + host_expression +
         ".attachShadow({mode: 'open'});"
         "var style = document.createElement('style'); style.textContent = '" +
         sheet + "';" + name +
         ".appendChild(style);"
         "var holder = document.createElement('div'); holder.innerHTML = '" +
         markup +
         "';"
         "while (holder.firstChild) " +
         name + ".appendChild(holder.firstChild);";
}

// The same for the element of id `host`, kept as root_HOST.
std::string AttachTree(const std::string& host, const std::string& sheet,
                       const std::string& markup) {
  return AttachTreeTo("root_" + host, "document.getElementById('" + host + "')", sheet, markup);
}

TEST_F(ShadowTreeStyleFrameTest, HostRulesStyleTheHostBeneathItsOwnScope) {
  Show("#b { color: rgb(0, 0, 9) } #c { color: rgb(0, 0, 9) !important }",
       "<div id=a></div><div id=b></div><div id=c></div><div id=d class=x></div>",
       AttachTree("a", ":host { color: rgb(1, 0, 0) }", "") +
           AttachTree("b", ":host { color: rgb(2, 0, 0) }", "") +
           AttachTree("c", ":host { color: rgb(3, 0, 0) !important }", "") +
           AttachTree("d",
                      ":host(.x) { color: rgb(4, 0, 0) } :host(.y) { color: red }"
                      " div { color: red }",
                      ""));
  struct Case {
    const char* id;
    const char* color;
  } cases[] = {
      {"a", "rgb(1, 0, 0)"},  // only the host rule
      {"b", "rgb(0, 0, 9)"},  // the element's own scope wins over normal host rules
      {"c", "rgb(3, 0, 0)"},  // an important host rule wins over the own scope's
      {"d", "rgb(4, 0, 0)"},  // :host() tests the host; a plain type selector never reaches it
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.id);
    EXPECT_EQ(ColorOf(test.id), test.color);
  }
}

TEST_F(ShadowTreeStyleFrameTest, TreeRulesStayInsideAndReachTheHostOnlyThroughHost) {
  Show("span { color: rgb(0, 0, 7) } div span.in { color: red }",
       "<div id=h><span id=light>x</span></div>",
       AttachTree("h",
                  ":host > span { color: rgb(5, 0, 0) } div span { color: red }"
                  " p span { color: rgb(6, 0, 0) }",
                  "<span id=top>t</span><p><span id=deep class=in>d</span></p><slot></slot>"));
  EXPECT_EQ(ColorOf("root_h.querySelector('#top')"), "rgb(5, 0, 0)");
  // The document's rules stop at the boundary, and the tree's `div span` does not reach the
  // host from inside.
  EXPECT_EQ(ColorOf("root_h.querySelector('#deep')"), "rgb(6, 0, 0)");
  // The tree's rules do not style the host's light children without ::slotted().
  EXPECT_EQ(ColorOf("light"), "rgb(0, 0, 7)");
}

// A tree's own style elements style the tree and never the document, and the tree's sheets
// follow its owners: a sheet added later joins the ones before it, a removed one stops styling.
TEST_F(ShadowTreeStyleFrameTest, ATreesStyleElementsStyleOnlyThatTree) {
  Show("", "<div id=h></div><p id=outside>o</p>",
       AttachTree("h", "p { color: rgb(1, 2, 3) }", "<p id=inside>i</p>"));
  const std::string inside = "root_h.querySelector('#inside')";
  EXPECT_EQ(ColorOf(inside), "rgb(1, 2, 3)");
  EXPECT_EQ(ColorOf("outside"), "rgb(0, 0, 0)");
  auto update = [&](const std::string& script) {
    EXPECT_EQ(Run("try { " + script + "; 'ok' } catch (e) { String(e) }"), "ok");
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  };
  update(
      "var later = document.createElement('style');"
      "later.textContent = 'p { color: rgb(4, 5, 6) }'; root_h.appendChild(later)");
  EXPECT_EQ(ColorOf(inside), "rgb(4, 5, 6)");
  update("later.remove()");
  EXPECT_EQ(ColorOf(inside), "rgb(1, 2, 3)");
  update("root_h.querySelector('style').remove()");
  EXPECT_EQ(ColorOf(inside), "rgb(0, 0, 0)");
  EXPECT_EQ(ColorOf("outside"), "rgb(0, 0, 0)");
}

TEST_F(ShadowTreeStyleFrameTest, SlottedRulesStyleOnlyWhatIsAssigned) {
  Show("#own { font-size: 13px }",
       "<div id=h><span id=s>x</span><span id=own>y</span><em id=e slot=n>z</em>"
       "<b id=b slot=m>w</b></div>",
       AttachTree("h",
                  "::slotted(span) { color: rgb(1, 1, 0) } ::slotted(#own) { font-size: 2px }"
                  " span { color: red } slot[name=n]::slotted(*) { color: rgb(2, 2, 0) }"
                  " ::slotted(b) { color: red }",
                  "<slot></slot><slot name=n></slot><span id=inside>i</span>"));
  struct Case {
    const char* element;
    const char* property;
    const char* value;
  } cases[] = {
      {"s", "color", "rgb(1, 1, 0)"},
      // The compound before ::slotted() tests the slot.
      {"e", "color", "rgb(2, 2, 0)"},
      // The element's own scope beats slot rules.
      {"own", "fontSize", "13px"},
      // Assigned to no slot: no slot rule.
      {"b", "color", "rgb(0, 0, 0)"},
      // ::slotted() never styles the tree's own elements.
      {"root_h.querySelector('#inside')", "color", "rgb(255, 0, 0)"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.element) + " " + test.property);
    EXPECT_EQ(Run("getComputedStyle(" + std::string(test.element) + ")." + test.property),
              test.value);
  }
}

// The text of `property` in the last set of the list's author scope `index` that declares it.
std::string DeclaredIn(const MatchedDeclarationList& list, uint32_t index, int32_t property) {
  MatchedDeclarationRange scope = list.AuthorScope(index);
  for (uint32_t i = scope.end; i-- > scope.begin;) {
    const PropertySet* set = list.entry(i).properties;
    if (set->FindIndex(property) >= 0) return RefStringToUtf8(set->GetPropertyText(property));
  }
  return "";
}

TEST_F(ShadowTreeStyleFrameTest, AuthorScopesComeHostsSlotsOutermostFirstThenTheOwnScope) {
  // #o's children show through #o's slot, itself a child of the host #ih inside #o's tree, so
  // through #ih's slot too: the slot of #ih's tree is the outermost.
  Show("#s { margin-left: 3px } #o { margin-left: 4px }",
       "<div id=o><span id=s>x</span><i id=plain>y</i></div>",
       AttachTree("o", "::slotted(span) { color: rgb(1, 1, 0) } :host { color: rgb(4, 0, 0) }",
                  "<div id=ih></div>") +
           "root_o.querySelector('#ih').appendChild(document.createElement('slot'));" +
           AttachTreeTo("root_ih", "root_o.querySelector('#ih')",
                        "::slotted(*) { color: rgb(2, 2, 0) } :host { color: rgb(5, 0, 0) }",
                        "<slot></slot>") +
           AttachTreeTo("root_s", "document.getElementById('s')", ":host { margin-top: 1px }", ""));
  Document* document = frame_->document();
  StyleEngineState* state = document->style_engine();
  ASSERT_NE(state, nullptr);
  auto collect = [&](const char* id, MatchedDeclarationList* list) {
    Element* element = document->GetElementById(InternedString(id));
    ASSERT_NE(element, nullptr) << id;
    DeclarationCollector collector(*element, nullptr, list);
    CollectAllDeclarations(state, nullptr, &collector);
  };
  MatchedDeclarationList s;
  collect("s", &s);
  // #s: its own tree's host rules, #ih's slot, #o's slot, its own scope.
  ASSERT_EQ(s.AuthorScopeCount(), 4u);
  EXPECT_EQ(DeclaredIn(s, 0, kPropertyMarginTop), "1px");
  EXPECT_EQ(DeclaredIn(s, 1, kPropertyColor), "rgb(2, 2, 0)");
  EXPECT_EQ(DeclaredIn(s, 2, kPropertyColor), "rgb(1, 1, 0)");
  EXPECT_EQ(DeclaredIn(s, 3, kPropertyMarginLeft), "3px");
  // The default sheet's entries alone come before the author start.
  for (uint32_t i = 0; i < s.author_start_index(); ++i) {
    EXPECT_EQ(s.entry(i).properties->FindIndex(kPropertyColor), -1);
  }
  // #plain matches no rule of its own scope and no ::slotted(span): empty scopes leave no
  // boundary, only #ih's slot rule makes one.
  MatchedDeclarationList plain;
  collect("plain", &plain);
  ASSERT_EQ(plain.AuthorScopeCount(), 1u);
  EXPECT_EQ(DeclaredIn(plain, 0, kPropertyColor), "rgb(2, 2, 0)");
  // Keyframes: the host's tree is searched before its own scope; a miss flags both.
  Element* o = document->GetElementById(InternedString("o"));
  ASSERT_NE(o, nullptr);
  ScopedRuleData* tree_data = state->RuleDataForScope(o->FirstShadowRoot());
  ScopedRuleData* own_data = state->RuleDataForScope(document);
  ASSERT_NE(tree_data, nullptr);
  ASSERT_NE(own_data, nullptr);
  EXPECT_EQ(LookupKeyframesRule(state, *o, InternedString("missing")), nullptr);
  EXPECT_TRUE(tree_data->has_unresolved_keyframes());
  EXPECT_TRUE(own_data->has_unresolved_keyframes());
  // The host: its tree's host rules first, then its own scope.
  MatchedDeclarationList host;
  collect("o", &host);
  ASSERT_EQ(host.AuthorScopeCount(), 2u);
  EXPECT_EQ(DeclaredIn(host, 0, kPropertyColor), "rgb(4, 0, 0)");
  EXPECT_EQ(DeclaredIn(host, 1, kPropertyMarginLeft), "4px");
}

// Documents that have only legacy trees cascade every author rule in one scope, ordered by
// cascade order: host rules of the oldest tree first, then the element's own rules, then the
// crossing rules (deep combinators) of the trees within its scope counting up from the number
// of crossing scopes and of the trees around it counting down from twice that number.
TEST_F(ShadowTreeStyleFrameTest, LegacyTreesCascadeHostsThenOwnThenCrossingRules) {
  Show(
      "#h /deep/ span { color: rgb(1, 0, 0) } span { color: rgb(0, 0, 9) }"
      " #h { margin-left: 5px }",
      "<div id=h><span id=light>l</span></div>"
      "<div id=older><style>:host { margin-top: 1px; margin-left: 1px }"
      " :host /deep/ span { font-size: 11px }</style></div>"
      "<div id=younger><style>:host { margin-top: 2px } span#in { color: rgb(3, 0, 0) }"
      "</style><span id=in>i</span></div>",
      "");
  Document* document = frame_->document();
  auto by_id = [&](const char* id) { return document->GetElementById(InternedString(id)); };
  Element* host = by_id("h");
  ASSERT_NE(host, nullptr);
  // Two legacy trees for #h, each taking the children of its source element.
  for (const char* source_id : {"older", "younger"}) {
    BindingErrorState errors;
    ShadowRoot* root = host->CreateLegacyShadowRoot(&errors);
    ASSERT_NE(root, nullptr) << source_id;
    Element* source = by_id(source_id);
    while (Node* child = source->firstChild()) root->AppendChild(child, &errors);
  }
  ASSERT_EQ(document->shadow_cascade_order(), 1);
  Element* inside = nullptr;
  for (ShadowRoot* root = host->FirstShadowRoot(); root != nullptr && inside == nullptr;
       root = root->younger_shadow_root()) {
    inside = static_cast<NodeScope*>(root)->GetElementById(InternedString("in"));
  }
  ASSERT_NE(inside, nullptr);
  document->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  StyleEngineState* state = document->style_engine();
  ASSERT_NE(state, nullptr);
  // The document and the older tree have crossing rules, in that order.
  ASSERT_EQ(state->BoundaryCrossingScopeList().size(), 2u);

  struct Case {
    const char* what;
    Element* element;
    int32_t property;
    const char* value;
  } cases[] = {
      // Host rules 1 (older) and 2 (younger): the younger tree wins; own rules (3) beat both.
      {"host top", host, kPropertyMarginTop, "2px"},
      {"host left", host, kPropertyMarginLeft, "5px"},
      // A light child: own rules 1, the document's crossing rules 2 (inner), the older tree's
      // crossing rules 3 (inner: the child is inside that tree's host).
      {"light color", by_id("light"), kPropertyColor, "rgb(1, 0, 0)"},
      {"light size", by_id("light"), kPropertyFontSize, "11px"},
      // Inside the younger tree: own rules 1, the older tree's crossing rules 3 (a tree of the
      // same host), the document's 4 (outer): the document's deep rule beats the tree's own id.
      {"inside color", inside, kPropertyColor, "rgb(1, 0, 0)"},
      {"inside size", inside, kPropertyFontSize, "11px"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_NE(test.element, nullptr);
    MatchedDeclarationList list;
    DeclarationCollector collector(*test.element, nullptr, &list);
    CollectAllDeclarations(state, nullptr, &collector);
    ASSERT_EQ(list.AuthorScopeCount(), 1u);
    EXPECT_EQ(DeclaredIn(list, 0, test.property), test.value);
  }
  // The page's own resolution agrees.
  EXPECT_EQ(ColorOf("light"), "rgb(1, 0, 0)");
  EXPECT_EQ(Run("getComputedStyle(h).marginTop"), "2px");
}

// Deep combinators: inside one scope they act as descendant combinators; a standard tree's
// rules never reach an element of the document through them.
TEST_F(ShadowTreeStyleFrameTest, DeepCombinatorsMatchAcrossHostsButNotOutOfATree) {
  Show("div /deep/ b { color: rgb(7, 0, 0) }",
       "<div id=h><b id=light>l</b></div><p><b id=plain>p</b></p>",
       AttachTree("h", "* /deep/ b { color: red } p /deep/ b { color: rgb(8, 0, 0) }",
                  "<p><b id=inner>b</b></p>"));
  EXPECT_EQ(ColorOf("light"), "rgb(7, 0, 0)");
  EXPECT_EQ(ColorOf("plain"), "rgb(0, 0, 0)");
  EXPECT_EQ(ColorOf("root_h.querySelector('#inner')"), "rgb(8, 0, 0)");
}

// Once a document with standard trees has had a legacy tree too, the crossing rules of the
// scopes around an element reach it, each scope's as an author scope after the element's own.
TEST_F(ShadowTreeStyleFrameTest, AfterALegacyTreeOuterCrossingRulesFollowTheOwnScope) {
  Show("#h /deep/ span { color: rgb(1, 0, 0) }", "<div id=h></div><div id=l></div>",
       AttachTree("h", "span { color: rgb(2, 0, 0) }", "<span id=in>i</span>"));
  const std::string inside = "root_h.querySelector('#in')";
  // Standard trees alone: the document's deep rule stays out of the tree.
  EXPECT_EQ(ColorOf(inside), "rgb(2, 0, 0)");
  Document* document = frame_->document();
  Element* legacy_host = document->GetElementById(InternedString("l"));
  ASSERT_NE(legacy_host, nullptr);
  BindingErrorState errors;
  ASSERT_NE(legacy_host->CreateLegacyShadowRoot(&errors), nullptr);
  ASSERT_EQ(document->shadow_cascade_order(), 2);
  ASSERT_TRUE(document->may_contain_legacy_roots());
  document->SetFlag(kNodeChildNeedsStyleRecalc);
  document->SetFlag(kNodeSubtreeStyleChange);
  document->SetLifecycleState(kLifecycleUpdatePending);
  view_->RunFullLifecycle();
  EXPECT_EQ(ColorOf(inside), "rgb(1, 0, 0)");
  Element* host = document->GetElementById(InternedString("h"));
  ASSERT_NE(host, nullptr);
  Element* element =
      static_cast<NodeScope*>(host->FirstShadowRoot())->GetElementById(InternedString("in"));
  ASSERT_NE(element, nullptr);
  MatchedDeclarationList list;
  DeclarationCollector collector(*element, nullptr, &list);
  CollectAllDeclarations(document->style_engine(), nullptr, &collector);
  ASSERT_EQ(list.AuthorScopeCount(), 2u);
  EXPECT_EQ(DeclaredIn(list, 0, kPropertyColor), "rgb(2, 0, 0)");
  EXPECT_EQ(DeclaredIn(list, 1, kPropertyColor), "rgb(1, 0, 0)");
}

// A shadow tree acts as one unit: an editable host's editability does not flow into its tree,
// while an element shown through one of its slots keeps its own parent's.
TEST_F(ShadowTreeStyleFrameTest, EditabilityStopsAtTheShadowBoundaryButFollowsSlottedElements) {
  Show("", "<div id=h contenteditable><b id=l>light</b></div><div id=p><i id=q>x</i></div>",
       AttachTreeTo("root", "document.getElementById('h')", "",
                    "<span id=s>inner</span><slot></slot>") +
           AttachTreeTo("other", "document.getElementById('p')", "", "<slot></slot>"));
  struct Case {
    const char* expression;
    const char* editability;
  };
  const Case cases[] = {
      {"document.getElementById('h')", "read-write"},
      {"root.getElementById('s')", "read-only"},
      {"document.getElementById('l')", "read-write"},
      {"document.getElementById('q')", "read-only"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run("getComputedStyle(" + std::string(c.expression) + ").webkitUserModify"),
              c.editability)
        << c.expression;
  }
}

}  // namespace
}  // namespace engine

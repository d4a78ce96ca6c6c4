// Form owners in deep trees, as the parser and the node-tree operations leave them: the owner
// search that stops at a form-associated ancestor must give what a plain walk up the ancestors
// gives, and the parser's associations hold under open forms, in templates and in misnested
// tables, through removals and re-insertions.

#include "engine/html/forms/form_association.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/tree_root_lookup.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/template_element.h"
#include "engine/html/forms/field_set_element.h"
#include "engine/html/forms/form_control_element.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_element_classes.h"
#include "engine/html/forms/test/form_test_support.h"

namespace engine {
namespace {

class FormOwnerLookupTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // The parser makes the element classes of a page.
    InstallHtmlElementClasses();
    InstallFormElementClasses();
  }
  FieldSetElement* NewFieldSet(FormAttributes attributes = {}) {
    FieldSetElement* field_set = FieldSetElement::Create(*document());
    for (const auto& [name, value] : attributes) SetAttr(field_set, name, value);
    return field_set;
  }
  void Remove(Node* node) {
    node->parentNode()->RemoveChild(node, &errors_);
    ASSERT_FALSE(errors_.HadError());
  }

  // A new document with `markup` parsed into it.
  Document* Parse(const std::string& markup) {
    parsed_ = HtmlDocument::Create(DocumentInit::Create("https://forms.test/", nullptr));
    MarkupDocumentParser* parser = parsed_->ImplicitOpen();
    parser->AppendBytes(reinterpret_cast<const uint8_t*>(markup.data()), markup.size());
    parser->Finish();
    parsed_->DetachParser();
    return parsed_.Get();
  }

  // Each form-associated element below `root` in tree order (template contents where the
  // template stands) as "name:owner", the owner "-" when there is none; an element is named by
  // its id, else by its tag and its place among the elements of that kind.
  std::string Owners(Node* root) {
    std::vector<Node*> forms;
    std::vector<Node*> controls;
    Collect(root, &forms, &controls);
    const auto name = [&](Node* node, const std::vector<Node*>& kind, const char* tag) {
      RefString id = static_cast<Element*>(node)->GetStoredAttribute(AttributeName("id"));
      if (!id.IsNull() && !id.IsEmpty()) return Utf8Of(id);
      size_t index = 0;
      while (kind[index] != node) ++index;
      return std::string(tag) + std::to_string(index);
    };
    std::string out;
    for (Node* node : controls) {
      auto* control = static_cast<FormControlElement*>(node);
      if (!out.empty()) out += ' ';
      out += name(node, controls, "control") + ':';
      FormElement* owner = control->form_owner();
      if (owner == nullptr) {
        out += '-';
      } else if (std::find(forms.begin(), forms.end(), owner) == forms.end()) {
        out += "elsewhere";
      } else {
        out += name(owner, forms, "form");
      }
    }
    return out;
  }

  // For every form-associated element below `root` that has no form attribute and no owner from
  // the parser, its owner is the nearest form ancestor a plain walk finds.
  void ExpectOwnersAreNearestFormAncestors(Node* root) {
    std::vector<Node*> forms;
    std::vector<Node*> controls;
    Collect(root, &forms, &controls);
    for (Node* node : controls) {
      auto* control = static_cast<FormControlElement*>(node);
      if (control->set_by_parser() ||
          !control->GetStoredAttribute(AttributeName("form")).IsNull()) {
        continue;
      }
      FormElement* nearest = nullptr;
      for (Node* up = node->parentNode(); up != nullptr && nearest == nullptr;
           up = up->parentNode()) {
        nearest = dynamic_cast<FormElement*>(up);
      }
      EXPECT_EQ(control->form_owner(), nearest) << Owners(root);
    }
  }

 private:
  static void Collect(Node* node, std::vector<Node*>* forms, std::vector<Node*>* controls) {
    for (Node* child = node->firstChild(); child != nullptr; child = child->nextSibling()) {
      if (dynamic_cast<FormElement*>(child) != nullptr) forms->push_back(child);
      if (dynamic_cast<FormControlElement*>(child) != nullptr) controls->push_back(child);
      if (auto* template_element = dynamic_cast<TemplateElement*>(child)) {
        Collect(template_element->Content(), forms, controls);
      }
      Collect(child, forms, controls);
    }
  }

  GcRootHandle<Document> parsed_;
};

// Field sets appended one inside the other take their owner from the nearest form ancestor,
// never from a field set above them that names another form, nor from one the parser associated,
// and keep it so through removals, moves and the insertion of a chain built apart.
TEST_F(FormOwnerLookupTest, ScriptBuiltChainsTakeTheNearestFormAncestor) {
  FormElement* named = Append(Root(), NewForm({{"id", "g"}}));
  FormElement* outer = Append(Root(), NewForm({{"id", "outer"}}));
  FieldSetElement* a = Append(outer, NewFieldSet({{"id", "a"}}));
  FieldSetElement* b = Append(a, NewFieldSet({{"id", "b"}, {"form", "g"}}));
  FieldSetElement* c = Append(b, NewFieldSet({{"id", "c"}}));
  FormElement* inner = Append(c, NewForm({{"id", "inner"}}));
  FieldSetElement* d = Append(inner, NewFieldSet({{"id", "d"}}));
  Append(d, NewFieldSet({{"id", "e"}}));
  EXPECT_EQ(b->form_owner(), named);
  EXPECT_EQ(c->form_owner(), outer);
  EXPECT_EQ(Owners(Root()), "a:outer b:g c:outer d:inner e:inner");
  ExpectOwnersAreNearestFormAncestors(Root());

  // Taking the chain out of its form: the inner form goes with it and keeps its field sets.
  Remove(a);
  EXPECT_EQ(Owners(a), "b:- c:- d:inner e:inner");
  ExpectOwnersAreNearestFormAncestors(a);
  // The inner form back into the document, and the rest of the chain into it.
  Append(Root(), inner);
  Append(inner, a);
  EXPECT_EQ(Owners(Root()), "d:inner e:inner a:inner b:g c:inner");
  ExpectOwnersAreNearestFormAncestors(Root());

  // A chain built apart, deep enough that a search from its bottom would be long, then put
  // under a form at once and moved out again.
  FieldSetElement* top = NewFieldSet({{"id", "top"}});
  Node* parent = top;
  for (int i = 0; i < 200; ++i) parent = Append(parent, NewFieldSet());
  InputElement* bottom = Append(parent, NewInput({{"id", "bottom"}}));
  EXPECT_EQ(bottom->form_owner(), nullptr);
  Append(outer, top);
  EXPECT_EQ(bottom->form_owner(), outer);
  ExpectOwnersAreNearestFormAncestors(Root());
  Append(Root(), top);
  EXPECT_EQ(bottom->form_owner(), nullptr);
  ExpectOwnersAreNearestFormAncestors(Root());

  // A field set whose owner came from the parser does not answer for the elements below it.
  FieldSetElement* parsed = Append(Root(), NewFieldSet({{"id", "parsed"}}));
  parsed->AssociateByParser(named);
  ASSERT_EQ(parsed->form_owner(), named);
  Append(Append(parsed, NewFieldSet({{"id", "below"}})), NewInput({{"id", "deeper"}}));
  EXPECT_EQ(Owners(parsed), "below:- deeper:-");
}

// What the parser leaves as owners: the form element pointer associates the controls made while
// it is set (also outside the form, as misnested markup leaves them), not inside templates, not
// after the form's end tag, and not a control with a form attribute.
TEST_F(FormOwnerLookupTest, ParsedOwnersUnderOpenFormsTemplatesAndMisnestedTables) {
  std::string deep = "<form id=f>";
  for (int i = 0; i < 300; ++i) deep += "<div>";
  deep += "<input id=a><fieldset id=b><select id=c></select></fieldset>";
  struct Case {
    std::string markup;
    const char* owners;
  } cases[] = {
      {deep, "a:f b:f c:f"},
      {"<form id=f><template><input id=t></template><input id=b>", "t:- b:f"},
      {"<template><form id=f><fieldset id=t></fieldset></form></template>", "t:f"},
      {"<table><form id=f><tr><td><input id=a></td></tr></table><input id=b>", "a:f b:f"},
      {"<div><form id=f></div><input id=i>", "i:f"},
      {"<form id=f></form><input id=i>", "i:-"},
      {"<form id=f><input id=a form=g></form><form id=g></form>", "a:g"},
      {"<table><form><tr><td><form><table><td></form></table></td><caption><form><select>"
       "<table><tr><form></select></caption></td></tr>"
       "<table><form><tr><td><form><table><td></form></table></td><caption><form><select>"
       "<table><tr><form></select></caption></td></tr>",
       "control0:form1 control1:form2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    Document* parsed = Parse(c.markup);
    EXPECT_EQ(Owners(parsed), c.owners);
  }
}

// A control the parser gave a form outside its ancestors keeps it while the two share a tree,
// also through a removal and re-insertion of both; moving it alone loses it for good.
TEST_F(FormOwnerLookupTest, ParsedOwnersThroughRemovalAndReinsertion) {
  Document* parsed = Parse("<div id=w><div><form id=f></div><input id=i></div><div id=e></div>");
  ASSERT_EQ(Owners(parsed), "i:f");
  Element* w = parsed->GetElementById(InternedString("w"));
  Element* e = parsed->GetElementById(InternedString("e"));
  Element* i = parsed->GetElementById(InternedString("i"));
  ASSERT_NE(w, nullptr);
  Node* body = w->parentNode();
  Remove(w);
  EXPECT_EQ(Owners(w), "i:f");
  Append(body, w);
  EXPECT_EQ(Owners(parsed), "i:f");
  Append(e, i);
  EXPECT_EQ(Owners(parsed), "i:-");
  Append(w, i);
  EXPECT_EQ(Owners(parsed), "i:-");
}

// The root found from a node's scope is the root a walk up finds, in the document, in a detached
// tree and for a node just taken out of the document.
TEST_F(FormOwnerLookupTest, TreeRootFromTheScopeMatchesTheWalk) {
  Element* deep = Root();
  for (int i = 0; i < 5; ++i) deep = Append(deep, NewElement("div"));
  Element* loose = NewElement("div");
  Element* loose_child = Append(loose, NewElement("span"));
  for (Node* node : {static_cast<Node*>(deep), static_cast<Node*>(loose_child)}) {
    EXPECT_EQ(TreeRootOf(*node), node->TreeRoot());
  }
  EXPECT_EQ(TreeRootOf(*deep), document());
  Element* taken = static_cast<Element*>(deep->parentNode());
  Remove(taken);
  EXPECT_EQ(TreeRootOf(*deep), taken);
}

}  // namespace
}  // namespace engine

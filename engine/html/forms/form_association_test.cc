#include "engine/html/forms/form_association.h"

#include <gtest/gtest.h>

#include <string>

#include "base/tasks/task_loop.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_collection.h"
#include "engine/html/forms/input_behavior.h"
#include "engine/html/forms/test/form_test_support.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

class FormAssociationTest : public FormTest {
 protected:
  void Remove(Node* node) {
    node->parentNode()->RemoveChild(node, &errors_);
    EXPECT_FALSE(errors_.HadError());
  }
};

TEST_F(FormAssociationTest, OwnerIsTheAncestorFormAndFollowsMoves) {
  FormElement* first = Append(Root(), NewForm());
  FormElement* second = Append(Root(), NewForm());
  Element* wrapper = Append(first, NewElement("div"));
  InputElement* input = Append(wrapper, NewInput());
  EXPECT_EQ(input->form_owner(), first);
  EXPECT_TRUE(first->HasStateBit(FormElement::kAssociatedListDirty));
  EXPECT_FALSE(first->HasStateBit(FormElement::kAssociatedThroughFormAttribute));

  // Moving the wrapper takes the input into the second form.
  first->ClearStateBit(FormElement::kAssociatedListDirty);
  Append(second, wrapper);
  EXPECT_EQ(input->form_owner(), second);
  EXPECT_TRUE(first->HasStateBit(FormElement::kAssociatedListDirty));

  // Leaving every form, and leaving the document, leave no owner.
  Append(Root(), wrapper);
  EXPECT_EQ(input->form_owner(), nullptr);
  Append(second, wrapper);
  Remove(wrapper);
  EXPECT_EQ(input->form_owner(), nullptr);
}

TEST_F(FormAssociationTest, FormAttributeNamesTheOwnerInTheTreeScope) {
  struct Case {
    const char* form_attribute;
    int owner;  // 0 none, 1 the form with id "f", 2 the enclosing form
  } cases[] = {
      {"f", 1},
      {"d", 0},  // names a div: no owner, even inside a form
      {"", 0},   // empty: no owner
      {"nothing", 0},
  };
  FormElement* target = Append(Root(), NewForm({{"id", "f"}}));
  SetAttr(Append(Root(), NewElement("div")), "id", "d");
  FormElement* enclosing = Append(Root(), NewForm());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form_attribute);
    InputElement* input = Append(enclosing, NewInput({{"form", c.form_attribute}}));
    FormElement* expected = c.owner == 1 ? target : c.owner == 2 ? enclosing : nullptr;
    EXPECT_EQ(input->form_owner(), expected);
    Remove(input);
  }
  EXPECT_TRUE(target->HasStateBit(FormElement::kAssociatedThroughFormAttribute));

  // Removing the attribute falls back to the ancestor.
  InputElement* input = Append(enclosing, NewInput({{"form", "d"}}));
  EXPECT_EQ(input->form_owner(), nullptr);
  RemoveAttr(input, "form");
  EXPECT_EQ(input->form_owner(), enclosing);
}

TEST_F(FormAssociationTest, IdObserverMovesTheOwnerWithTheId) {
  FormElement* first = Append(Root(), NewForm({{"id", "f"}}));
  FormElement* second = Append(Root(), NewForm());
  InputElement* input = Append(Root(), NewInput({{"form", "f"}}));
  ASSERT_EQ(input->form_owner(), first);
  ASSERT_NE(input->id_observer(), nullptr);

  // The id moves to the second form.
  RemoveAttr(first, "id");
  EXPECT_EQ(input->form_owner(), nullptr);
  SetAttr(second, "id", "f");
  EXPECT_EQ(input->form_owner(), second);

  // A form taking the id earlier in tree order takes over; the attribute can follow another id.
  FormElement* earlier = FormElement::Create(*document());
  SetAttr(earlier, "id", "f");
  Root()->InsertBefore(earlier, Root()->firstChild(), &errors_);
  EXPECT_EQ(input->form_owner(), earlier);
  SetAttr(first, "id", "g");
  SetAttr(input, "form", "g");
  EXPECT_EQ(input->form_owner(), first);
  RemoveAttr(earlier, "id");
  EXPECT_EQ(input->form_owner(), first);

  // A disconnected input observes nothing.
  Remove(input);
  EXPECT_EQ(input->id_observer(), nullptr);
  SetAttr(second, "id", "g");
  EXPECT_EQ(input->id_observer(), nullptr);
}

TEST_F(FormAssociationTest, ParserAssociationHoldsWhileTheControlAndItsFormShareATree) {
  Element* container = Append(Root(), NewElement("div"));
  FormElement* form = Append(container, NewForm());
  Element* sibling = Append(container, NewElement("div"));
  InputElement* input = Append(sibling, NewInput());
  ASSERT_EQ(input->form_owner(), nullptr);
  form->SetStateBit(FormElement::kFinishedParsingChildren);
  input->AssociateByParser(form);
  EXPECT_EQ(input->form_owner(), form);
  EXPECT_TRUE(input->set_by_parser());
  EXPECT_TRUE(form->HasStateBit(FormElement::kAssociatedByParser));
  EXPECT_EQ(document()->FeatureUseCount(kFormAssociationByParserFeature), 1);

  // The control and its form leave together: they still share a tree, so the owner stays.
  Remove(container);
  EXPECT_EQ(input->form_owner(), form);
  EXPECT_TRUE(input->set_by_parser());
  Append(Root(), container);
  EXPECT_EQ(input->form_owner(), form);

  // The control alone leaves its form's tree: the owner is recomputed from its ancestors (none
  // is a form), and the parser's choice is gone for good, even when it comes back.
  Remove(input);
  EXPECT_EQ(input->form_owner(), nullptr);
  EXPECT_FALSE(input->set_by_parser());
  Append(sibling, input);
  EXPECT_EQ(input->form_owner(), nullptr);

  // A disconnected form is not associated by the parser.
  FormElement* loose = NewForm();
  input->AssociateByParser(loose);
  EXPECT_EQ(input->form_owner(), nullptr);
}

TEST_F(FormAssociationTest, CustomValidityOnlyWhileTheElementValidates) {
  FormElement* form = Append(Root(), NewForm());
  InputElement* input = Append(form, NewInput());
  EXPECT_TRUE(input->Valid());
  input->SetCustomValidity(Str("Pick another"));
  EXPECT_FALSE(input->Valid());
  EXPECT_TRUE(input->Validity()->customError());
  EXPECT_FALSE(input->Validity()->valid());
  EXPECT_EQ(Utf8Of(input->ValidationMessage()), "Pick another");
  EXPECT_EQ(input->Validity(), input->Validity());

  SetAttr(input, "disabled", "");
  EXPECT_TRUE(input->Valid());
  EXPECT_TRUE(input->ValidationMessage().IsNull());

  // An owner that does not validate hides the tool tip of a control in error.
  InputElement* number = Append(form, NewNumberInput({{"min", "5"}, {"value", "1"}}));
  EXPECT_FALSE(number->Valid());
  EXPECT_FALSE(number->behavior()->DefaultToolTip().IsEmpty());
  SetAttr(form, "novalidate", "");
  EXPECT_TRUE(number->behavior()->DefaultToolTip().IsNull());
}

// Form controls of a frame's document, whose page client hears of new associations.
class FormOwnerNoticeTest : public testing::Test {
 protected:
  FormOwnerNoticeTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        loop_(base::TaskLoop::kTypeDefault),
        frames_(&log_),
        services_({.frame = &frames_, .html = &html_}) {}
  void SetUp() override {
    document_ = frames_.NewFrame("a")->document;
    root_ = document_->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get());
    Append(document_, root_);
  }
  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }
  void Append(Node* parent, Node* child) {
    static_cast<ParentNode*>(parent)->AppendChild(child, &errors_);
    ASSERT_FALSE(errors_.HadError());
  }
  // The page client's notices given once the posted tasks ran.
  DomLog Notices() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
    DomLog notices = log_;
    log_.clear();
    return notices;
  }

  int heap_;
  base::TaskLoop loop_;
  DomLog log_;
  TestFrameHooks frames_;
  RecordingHtmlHooks html_;
  ScopedDomServices services_;
  BindingErrorState errors_;
  Document* document_ = nullptr;
  Element* root_ = nullptr;
};

TEST_F(FormOwnerNoticeTest, ThePageHearsOfConnectedOwnersTheParserDidNotSet) {
  const DomLog kNotified = {"a: page notified"};
  FormElement* form = FormElement::Create(*document_);
  Append(root_, form);
  (void)Notices();

  // An input taking a connected form as owner: one notice, on a later task, however many join.
  InputElement* first = InputElement::Create(*document_);
  InputElement* second = InputElement::Create(*document_);
  Append(form, first);
  Append(form, second);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Notices(), kNotified);

  // Losing the owner in the document: the control joined it without one, which is news too.
  Append(root_, first);
  ASSERT_EQ(first->form_owner(), nullptr);
  EXPECT_EQ(Notices(), kNotified);

  // The parser's association is reported with the parsed document, not here.
  InputElement* parsed = InputElement::Create(*document_);
  Append(root_, parsed);
  (void)Notices();
  parsed->AssociateByParser(form);
  ASSERT_EQ(parsed->form_owner(), form);
  EXPECT_TRUE(Notices().empty());

  // A form outside the document is not the page's news.
  Element* detached = document_->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get());
  FormElement* loose = FormElement::Create(*document_);
  Append(detached, loose);
  InputElement* unshown = InputElement::Create(*document_);
  Append(loose, unshown);
  ASSERT_EQ(unshown->form_owner(), loose);
  EXPECT_TRUE(Notices().empty());

  // Without a page nothing is asked.
  frames_.pageless = true;
  Append(form, InputElement::Create(*document_));
  frames_.pageless = false;
  EXPECT_TRUE(Notices().empty());
}

// Controls that join the document without a form owner: the page hears of those that reach the
// document, once per task, and of none outside it or without a page.
TEST_F(FormOwnerNoticeTest, ThePageHearsOfOwnerlessControlsJoiningTheDocument) {
  const DomLog kNotified = {"a: page notified"};
  struct Case {
    const char* name;
    bool into_document;
    bool pageless;
    DomLog expected;
  } cases[] = {
      {"into the document", true, false, kNotified},
      {"into a detached subtree", false, false, {}},
      {"into the document of a frame without a page", true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (void)Notices();
    Element* detached = document_->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("div")).get());
    frames_.pageless = c.pageless;
    InputElement* input = InputElement::Create(*document_);
    Append(c.into_document ? root_ : detached, input);
    Append(c.into_document ? root_ : detached, InputElement::Create(*document_));
    ASSERT_EQ(input->form_owner(), nullptr);
    frames_.pageless = false;
    EXPECT_EQ(Notices(), c.expected);
  }
}

}  // namespace
}  // namespace engine

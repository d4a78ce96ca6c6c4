/*
 * Checks attribute operations by comparing one shared text log with the expected sequence of
 * notifications. The probes, the logging element, the event listener and the record sink append to
 * the same log, so each comparison covers the order between them as well as their content. A hook
 * in the first probe lets a test change the element in the middle of an operation. Other tests
 * look at letter case, prefixed names, error codes and the flags derived from attribute values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/hooks/attribute_record_sink.h"
#include "engine/dom/hooks/dom_probes.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

// Logs the attribute probes; `on_will_modify` runs inside the first one, as element code may.
class AttributeProbes final : public DomProbes {
 public:
  explicit AttributeProbes(DomLog* log) : log_(log) {}
  void WillModifyAttribute(Element*, const RefString& old_value,
                           const RefString& new_value) override {
    log_->push_back("will " + Utf8(old_value) + "->" + Utf8(new_value));
    if (on_will_modify) {
      // The hook is taken out of the member before it runs, since it changes attributes itself and
      // so enters this method again.
      auto run = std::move(on_will_modify);
      run();
    }
  }
  void DidModifyAttribute(Element*, const QualifiedName* name, const RefString& value) override {
    log_->push_back("did " + Utf8(name->ToString()) + "=" + Utf8(value));
  }
  void DidRemoveAttribute(Element*, const QualifiedName* name) override {
    log_->push_back("removed " + Utf8(name->ToString()));
  }
  std::function<void()> on_will_modify;

 private:
  DomLog* log_;
};

// Logs every attribute change the element is told of.
class LoggingElement final : public HtmlElement {
 public:
  LoggingElement(QualifiedName* tag, Document* document, DomLog* log)
      : HtmlElement(tag, document), log_(log) {}
  void OnAttributeChanged(const AttributeChange& change) override {
    // The base class goes first, so the log line is written once the element's own reaction to the
    // change is done.
    HtmlElement::OnAttributeChanged(change);
    log_->push_back("changed " + Utf8(change.name->ToString()) + " " + Utf8(change.old_value) +
                    "->" + Utf8(change.new_value));
  }

 private:
  DomLog* log_;
};

class ElementAttributeOperationsTest : public DomTest {
 protected:
  ElementAttributeOperationsTest() : probes_(&log_), services_({.probes = &probes_}) {}

  LoggingElement* NewLoggingElement() {
    QualifiedNameRef tag = QualifiedNameRef::Adopt(HtmlTagName("div"));
    return MakeNode<LoggingElement>(tag.get(), document(), &log_);
  }

  // Members are built in this order and destroyed in reverse: the log exists before the probes
  // that write to it, and the services let go of the probes before these are destroyed.
  DomLog log_;
  AttributeProbes probes_;
  ScopedDomServices services_;
};

TEST_F(ElementAttributeOperationsTest, NamesAreLowerCasedOnlyOnHtmlElementsOfHtmlDocuments) {
  Element* div = NewElement("div");
  div->SetAttributeByName(Str("ID"), Str("a"), &errors_);
  EXPECT_EQ(Utf8(div->AttributeAt(0).name->ToString()), "id");
  EXPECT_EQ(Utf8(div->GetAttributeByName(Str("Id"))), "a");

  BindingErrorState errors;
  // With a null namespace this is no HTML element, so "ID" keeps its case even though the document
  // is an HTML one.
  Element* plain = document()->CreateElementNS(RefString(), Str("x"), &errors);
  plain->SetAttributeByName(Str("ID"), Str("b"), &errors_);
  EXPECT_EQ(Utf8(plain->AttributeAt(0).name->ToString()), "ID");
  EXPECT_TRUE(plain->GetAttributeByName(Str("id")).IsNull());

  GcRootHandle<Document> xml(XmlDocument::Create(DocumentInit::Create("", nullptr)));
  Element* in_xml =
      xml->CreateElementForQualifiedName(QualifiedNameRef::Adopt(HtmlTagName("div")).get(), 0);
  in_xml->SetAttributeByName(Str("ID"), Str("c"), &errors_);
  EXPECT_EQ(Utf8(in_xml->AttributeAt(0).name->ToString()), "ID");
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(ElementAttributeOperationsTest, PrefixedNamesAreFoundByTheirQualifiedText) {
  Element* div = NewElement("div");
  div->SetAttributeNS(Str("urn:x"), Str("p:local"), Str("1"), &errors_);
  ASSERT_FALSE(errors_.HadError());
  EXPECT_EQ(Utf8(div->GetAttributeByName(Str("p:local"))), "1");
  // The local name alone doesn't find a prefixed entry when looking up by name; the lookup by
  // namespace below does.
  EXPECT_TRUE(div->GetAttributeByName(Str("local")).IsNull());
  // setAttribute of the same text keeps the entry's prefix and namespace.
  div->SetAttributeByName(Str("p:local"), Str("2"), &errors_);
  ASSERT_EQ(div->AttributeCount(), 1u);
  EXPECT_EQ(Utf8(div->AttributeAt(0).name->namespace_uri().string()), "urn:x");
  EXPECT_EQ(Utf8(div->GetAttributeNS(Str("urn:x"), Str("local"))), "2");
  EXPECT_TRUE(div->HasAttributeNS(Str("urn:x"), Str("local")));
  div->RemoveAttributeNS(Str("urn:x"), Str("local"));
  EXPECT_EQ(div->AttributeCount(), 0u);
}

TEST_F(ElementAttributeOperationsTest, AChangeNotifiesInOrderAndAnEqualValueWritesNothing) {
  LoggingElement* element = NewLoggingElement();
  element->SetAttributeByName(Str("title"), Str("a"), &errors_);
  ElementAttributeStore* store = element->attribute_store();
  log_.clear();
  element->SetAttributeByName(Str("title"), Str("a"), &errors_);
  // Setting the same value again still runs the whole sequence of notifications. Only the write is
  // skipped, which the unchanged store pointer confirms.
  EXPECT_EQ(log_, (DomLog{"will a->a", "changed title a->a", "did title=a"}));
  EXPECT_EQ(element->attribute_store(), store);
  log_.clear();
  element->SetAttributeByName(Str("title"), Str("b"), &errors_);
  EXPECT_EQ(log_, (DomLog{"will a->b", "changed title a->b", "did title=b"}));
  log_.clear();
  element->RemoveAttributeByName(Str("title"));
  // A null new value is logged as nothing after the arrow. The removal ends with the removed probe
  // in place of the did probe.
  EXPECT_EQ(log_, (DomLog{"will b->", "changed title b->", "removed title"}));
}

TEST_F(ElementAttributeOperationsTest, AddAndRemoveFireSubtreeModifiedAndAChangeDoesNot) {
  Element* div = NewElement("div");
  // The listener sits on the document, so the div has to be in the tree for its event to get
  // there.
  document()->AppendChild(div, &errors_);
  RecordEvents(document(), &log_, {"DOMSubtreeModified"});
  div->SetAttributeByName(Str("title"), Str("a"), &errors_);
  EXPECT_EQ(log_.size(), 3u);  // will, did, the event
  log_.clear();
  div->SetAttributeByName(Str("title"), Str("b"), &errors_);
  EXPECT_EQ(log_, (DomLog{"will a->b", "did title=b"}));
  log_.clear();
  div->RemoveAttributeByName(Str("title"));
  ASSERT_EQ(log_.size(), 3u);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix
  // and leaves the rest of the event text open.
  EXPECT_EQ(log_[2].rfind("event DOMSubtreeModified at div", 0), 0u) << log_[2];
}

TEST_F(ElementAttributeOperationsTest, TheEntryIsFoundAgainAfterTheNotifications) {
  Element* div = NewElement("div");
  div->SetAttributeByName(Str("a"), Str("1"), &errors_);
  div->SetAttributeByName(Str("b"), Str("2"), &errors_);
  // A notification removes the entry before it: the change must still land on "b".
  probes_.on_will_modify = [&] { div->RemoveAttributeByName(Str("a")); };
  // "b" starts at index 1, and the hook's removal of "a" moves it to 0. An index kept from before
  // the probe would point past the one remaining entry.
  div->SetAttributeByName(Str("b"), Str("3"), &errors_);
  ASSERT_EQ(div->AttributeCount(), 1u);
  EXPECT_EQ(Utf8(div->GetAttributeByName(Str("b"))), "3");

  // A removal whose notification removed another entry first removes the right one.
  div->SetAttributeByName(Str("c"), Str("4"), &errors_);
  probes_.on_will_modify = [&] { div->RemoveAttributeByName(Str("b")); };
  // The same shift during a removal: "c" moves from index 1 to 0 when the hook takes out "b". Both
  // are gone in the end.
  div->RemoveAttributeByName(Str("c"));
  EXPECT_EQ(div->AttributeCount(), 0u);

  // A notification that removes the entry being removed leaves nothing to do.
  div->SetAttributeByName(Str("d"), Str("5"), &errors_);
  div->SetAttributeByName(Str("e"), Str("6"), &errors_);
  // A counted reference, because the hook removes the entry that holds this name and then still
  // needs the name for its call.
  QualifiedNameRef d = div->AttributeAt(0).name;
  probes_.on_will_modify = [&] { div->SetAttributeInternal(d.get(), RefString()); };
  // The hook has already removed "d" and "e" has moved into its index 0. Removing by the old index
  // would delete "e" instead.
  div->RemoveAttributeByName(Str("d"));
  ASSERT_EQ(div->AttributeCount(), 1u);
  EXPECT_EQ(Utf8(div->GetAttributeByName(Str("e"))), "6");
}

// Records attribute mutation records into the fixture's log.
DomLog* g_record_log = nullptr;
// Writes through a global pointer, since the finder below is a plain function and can't carry the
// fixture's log with it.
class LoggingRecordSink final : public AttributeRecordSink {
 public:
  void EnqueueAttributeRecord(Element*, const QualifiedName* name,
                              const RefString& old_value) override {
    g_record_log->push_back("record " + Utf8(name->ToString()) + " old " +
                            (old_value.IsNull() ? "null" : Utf8(old_value)));
  }
};
AttributeRecordSink* FindLoggingSink(Element*, const QualifiedName*) {
  // The one sink is static, so the pointer handed out stays valid after the call. It is returned
  // for whatever element and name is asked about.
  static LoggingRecordSink sink;
  return &sink;
}

TEST_F(ElementAttributeOperationsTest, AttributeRecordsComeBeforeTheProbesWhileObserved) {
  g_record_log = &log_;
  // The finder is global state that outlasts this test, so the previous one is kept and put back
  // at the end.
  AttributeObserverFinder previous = SetAttributeObserverFinder(&FindLoggingSink);
  Element* div = NewElement("div");
  div->SetAttributeByName(Str("a"), Str("1"), &errors_);
  EXPECT_EQ(log_, (DomLog{"will ->1", "did a=1"}));  // no observers in the document yet
  log_.clear();
  // Installing a finder isn't enough: records are made only once the document is marked as having
  // attribute observers.
  document()->AddMutationObserverTypes(kAttributeObservers);
  div->SetAttributeByName(Str("a"), Str("2"), &errors_);
  div->RemoveAttributeByName(Str("a"));
  div->SetAttributeByName(Str("b"), Str("3"), &errors_);
  // Each operation gives its record first, with the value from before the change. For the new "b"
  // the old value is null, which the sink spells out while the probe prints nothing.
  EXPECT_EQ(log_, (DomLog{"record a old 1", "will 1->2", "did a=2", "record a old 2", "will 2->",
                          "removed a", "record b old null", "will ->3", "did b=3"}));
  SetAttributeObserverFinder(previous);
  g_record_log = nullptr;
}

TEST_F(ElementAttributeOperationsTest, NameChecksReportTheirCodes) {
  Element* div = NewElement("div");
  struct Case {
    const char* namespace_uri;
    const char* name;
    int32_t code;
  } cases[] = {
      {nullptr, "1a", kInvalidCharacterErrorCode},
      {"urn:x", "xmlns:a", kNamespaceErrorCode},
      {nullptr, "p:a", kNamespaceErrorCode},
      {"urn:x", "xml:a", kNamespaceErrorCode},
      {"urn:x", "a:b:c", kNamespaceErrorCode},
      {"http://www.w3.org/2000/xmlns/", "xmlns:a", 0},
      {"http://www.w3.org/2000/xmlns/", "a", kNamespaceErrorCode},
      {"http://www.w3.org/XML/1998/namespace", "xml:lang", 0},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so an error from one row can't show up in the next. Code 0 stands for a
    // name that was accepted.
    BindingErrorState errors;
    div->SetAttributeNS(c.namespace_uri ? Str(c.namespace_uri) : RefString(), Str(c.name), Str("v"),
                        &errors);
    EXPECT_EQ(errors.code(), c.code) << c.name;
  }
  BindingErrorState errors;
  div->SetAttributeByName(Str("a b"), Str("v"), &errors);
  EXPECT_EQ(errors.code(), kInvalidCharacterErrorCode);
  // Just the two accepted rows, xmlns:a and xml:lang, left an attribute behind; the rejected names
  // changed nothing.
  EXPECT_EQ(div->AttributeCount(), 2u);
}

TEST_F(ElementAttributeOperationsTest, DerivedStateFollowsTheValues) {
  Element* div = NewElement("div");
  // A negative number counts as an explicit tab index as well: the flag tells whether the text is
  // a number, not whether it is positive.
  for (const char* value : {"-1", "3"}) {
    div->SetAttributeByName(Str("tabindex"), Str(value), &errors_);
    EXPECT_TRUE(div->ExtraData()->HasFlag(kExtraHasExplicitTabIndex)) << value;
  }
  EXPECT_EQ(div->TabIndex(), 3);
  // The attribute is still there, but text that is no integer clears the flag the earlier values
  // had set.
  for (const char* value : {"abc", ""}) {
    div->SetAttributeByName(Str("tabindex"), Str(value), &errors_);
    EXPECT_FALSE(div->ExtraData()->HasFlag(kExtraHasExplicitTabIndex)) << value;
  }
  // This flag follows the presence of the attribute and not its value, so an empty name sets it
  // and only the removal clears it.
  div->SetAttributeByName(Str("name"), Str(""), &errors_);
  EXPECT_TRUE(div->HasFlag(kNodeHasNameAttribute));
  div->RemoveAttributeByName(Str("name"));
  EXPECT_FALSE(div->HasFlag(kNodeHasNameAttribute));
  div->SetBooleanAttribute(GetDomNames().slot_attr, true);
  // Presence is checked on its own, since the empty value read next says little about whether the
  // attribute exists.
  EXPECT_TRUE(div->HasAttribute(GetDomNames().slot_attr));
  EXPECT_TRUE(div->GetAttributeByQualifiedName(GetDomNames().slot_attr).IsEmpty());
  div->SetBooleanAttribute(GetDomNames().slot_attr, false);
  EXPECT_FALSE(div->HasAttributeByName(Str("slot")));
}

}  // namespace
}  // namespace engine

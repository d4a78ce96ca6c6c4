#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/collections/collection_index_cache.h"
#include "engine/dom/collections/element_collection.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

class HtmlElementCollectionTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // These tests check the generic collections: a form's own controls collection, which the
    // form element class registers once per process when pages are set up, is left out.
    saved_controls_creator_ = SetCollectionCreator(kFormControlsCollection, nullptr);
    html_ = NewElement("html");
    document()->AppendChild(html_, &errors_);
  }
  void TearDown() override {
    SetCollectionCreator(kFormControlsCollection, saved_controls_creator_);
    DomTest::TearDown();
  }

  // A child of `parent` with attributes given as "name=value" texts.
  Element* Add(Node* parent, const char* tag, std::initializer_list<const char*> attributes = {}) {
    Element* element = NewElement(tag);
    for (const char* attribute : attributes) {
      std::string text(attribute);
      size_t equals = text.find('=');
      names_.push_back(QualifiedNameRef::Adopt(AttributeName(text.substr(0, equals).c_str())));
      element->SetAttribute(names_.back().get(), Str(text.substr(equals + 1).c_str()));
    }
    static_cast<ParentNode*>(parent)->AppendChild(element, &errors_);
    return element;
  }

  ElementCollection* Collection(ParentNode* owner, uint32_t kind, const char* name = nullptr) {
    return static_cast<ElementCollection*>(
        owner->EnsureCachedCollection(kind, name ? InternedString(name) : InternedString()));
  }

  static std::vector<Node*> Items(ElementCollection* collection) {
    std::vector<Node*> items;
    for (uint32_t i = 0; i < collection->Length(); ++i) items.push_back(collection->Item(i));
    return items;
  }

  Element* html_ = nullptr;
  CollectionCreator saved_controls_creator_ = nullptr;
  std::vector<QualifiedNameRef> names_;
};

TEST_F(HtmlElementCollectionTest, TheIndexCacheLearnsTheLengthFromItsWalks) {
  Element* list = Add(html_, "ul");
  ElementCollection* children = Collection(list, kChildrenCollection);
  const CollectionIndexCache& cache = children->index_cache();
  // item(0) of an empty list makes the length known: 0, without another walk.
  EXPECT_EQ(children->Item(0), nullptr);
  EXPECT_TRUE(cache.IsLengthValid());
  uint64_t steps = cache.steps();
  EXPECT_EQ(children->Length(), 0u);
  EXPECT_EQ(cache.steps(), steps);

  std::vector<Element*> items;
  for (int i = 0; i < 6; ++i) items.push_back(Add(list, "li"));
  EXPECT_FALSE(cache.IsLengthValid());
  // Past the end: the walk counts the items it saw.
  EXPECT_EQ(children->Item(9), nullptr);
  EXPECT_TRUE(cache.IsLengthValid());
  EXPECT_FALSE(cache.IsListValid());
  steps = cache.steps();
  EXPECT_EQ(children->Item(7), nullptr);
  EXPECT_EQ(cache.steps(), steps);
  // Backward from the cached item, one step per item.
  EXPECT_EQ(children->Item(4), items[4]);
  EXPECT_EQ(cache.steps(), steps + 1);

  // Once the length was asked, reads in any order are vector reads.
  Add(list, "li");
  EXPECT_EQ(children->Length(), 7u);
  EXPECT_TRUE(cache.IsListValid());
  steps = cache.steps();
  for (uint32_t i = 7; i-- > 0;) EXPECT_NE(children->Item(i), nullptr);
  EXPECT_EQ(children->Item(5), items[5]);
  EXPECT_EQ(cache.steps(), steps);
  // A change below the root starts over from the first item.
  list->RemoveChild(items[0], &errors_);
  EXPECT_FALSE(cache.IsListValid());
  EXPECT_EQ(children->Item(0), items[1]);
  EXPECT_EQ(children->Length(), 6u);
}

TEST_F(HtmlElementCollectionTest, AJumpNearTheEndStartsFromTheLastItem) {
  Element* list = Add(html_, "ol");
  std::vector<Element*> items;
  for (int i = 0; i < 20; ++i) items.push_back(Add(list, "li"));
  ElementCollection* children = Collection(list, kChildrenCollection);
  EXPECT_EQ(children->Item(30), nullptr);  // length 20 known, cached at 19
  EXPECT_EQ(children->Item(1), items[1]);  // from the first: strictly nearer
  uint64_t steps = children->index_cache().steps();
  EXPECT_EQ(children->Item(18), items[18]);  // from the last, one step back
  EXPECT_EQ(children->index_cache().steps(), steps + 2);
}

// Each kind's test on one tree: document-wide kinds see the whole tree scope, element kinds
// what lies below their owner.
TEST_F(HtmlElementCollectionTest, KindsSelectTheirElements) {
  Element* body = Add(html_, "body");
  Element* img = Add(body, "img");
  Element* embed = Add(body, "embed");
  Element* form = Add(body, "form");
  Element* link = Add(body, "a", {"href=#"});
  Element* anchor = Add(body, "a", {"name=top"});
  Element* area = Add(body, "area", {"href=#"});
  Element* script = Add(body, "script");
  Element* table = Add(body, "table");
  Element* tbody = Add(table, "tbody");
  Element* row = Add(tbody, "tr");
  Element* cell = Add(row, "td");
  Element* head_cell = Add(row, "th");
  Element* datalist = Add(body, "datalist");
  Element* option = Add(datalist, "option", {"selected="});
  Element* map = Add(body, "map");
  Element* map_area = Add(map, "area");
  struct Case {
    ParentNode* owner;
    uint32_t kind;
    std::vector<Node*> items;
  } cases[] = {
      {body, kDocumentImagesCollection, {img}},
      {img, kDocumentImagesCollection, {img}},  // rooted at the document, whoever owns it
      {body, kDocumentAppletsCollection, {}},
      {body, kDocumentEmbedsCollection, {embed}},
      {body, kDocumentFormsCollection, {form}},
      {body, kDocumentLinksCollection, {link, area}},
      {body, kDocumentAnchorsCollection, {anchor}},
      {body, kDocumentScriptsCollection, {script}},
      {table, kTableBodiesCollection, {tbody}},
      {tbody, kSectionRowsCollection, {row}},
      {row, kRowCellsCollection, {cell, head_cell}},
      {datalist, kDataListOptionsCollection, {option}},
      {datalist, kSelectedOptionsCollection, {option}},
      {map, kMapAreasCollection, {map_area}},
      {table, kChildrenCollection, {tbody}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(Items(Collection(c.owner, c.kind)), c.items);
  }
  EXPECT_EQ(Collection(body, kDocumentAllCollection)->Length(), 18u);
  // Links follow their href attribute.
  names_.push_back(QualifiedNameRef::Adopt(AttributeName("href")));
  link->RemoveAttribute(names_.back().get());
  EXPECT_EQ(Items(Collection(body, kDocumentLinksCollection)), (std::vector<Node*>{area}));
}

TEST_F(HtmlElementCollectionTest, TableRowsComeHeadBodyFoot) {
  Element* table = Add(html_, "table");
  Element* foot = Add(table, "tfoot");
  Element* foot_row = Add(foot, "tr");
  Element* own_row = Add(table, "tr");
  Element* body = Add(table, "tbody");
  Element* body_row = Add(body, "tr");
  Element* head = Add(table, "thead");
  Element* head_row = Add(head, "tr");
  Add(Add(body_row, "td"), "tr");  // nested deeper: not a row of this table
  ElementCollection* rows = Collection(table, kTableRowsCollection);
  EXPECT_EQ(Items(rows), (std::vector<Node*>{head_row, own_row, body_row, foot_row}));
  EXPECT_EQ(rows->Item(2), body_row);
  EXPECT_EQ(rows->Item(0), head_row);
}

TEST_F(HtmlElementCollectionTest, SelectOptionsReachIntoOptgroupsOnly) {
  Element* select = Add(html_, "select");
  Element* direct = Add(select, "option");
  Element* group = Add(select, "optgroup");
  Element* grouped = Add(group, "option");
  Add(Add(group, "div"), "option");                         // inside optgroup, but deeper
  Add(Add(select, "div"), "option");                        // not in an optgroup
  Add(Add(Add(select, "optgroup"), "optgroup"), "option");  // a nested optgroup
  EXPECT_EQ(Items(Collection(select, kSelectOptionsCollection)),
            (std::vector<Node*>{direct, grouped}));
}

TEST_F(HtmlElementCollectionTest, FieldsetControlsStayInsideFormControlsSpanTheScope) {
  Element* body = Add(html_, "body");
  Element* form = Add(body, "form");
  Element* fieldset = Add(form, "fieldset");
  Element* inner = Add(fieldset, "input");
  Add(fieldset, "input", {"type=IMAGE"});
  Element* outer = Add(body, "textarea");
  Add(body, "div");
  EXPECT_EQ(Items(Collection(fieldset, kFormControlsCollection)), (std::vector<Node*>{inner}));
  EXPECT_EQ(Items(Collection(form, kFormControlsCollection)),
            (std::vector<Node*>{fieldset, inner, outer}));
  // A detached fieldset has only its own subtree; a detached form too.
  EXPECT_FALSE(Collection(fieldset, kFormControlsCollection)->rooted_at_tree_scope());
  EXPECT_TRUE(Collection(form, kFormControlsCollection)->rooted_at_tree_scope());
}

TEST_F(HtmlElementCollectionTest, WindowAndDocumentNamedItems) {
  Element* body = Add(html_, "body");
  Element* img_by_name = Add(body, "img", {"name=n"});
  Element* img_by_id = Add(body, "img", {"id=n"});
  Element* img_by_id_named = Add(body, "img", {"id=n", "name=other"});
  Element* div_by_id = Add(body, "div", {"id=n"});
  Add(body, "div", {"name=n"});
  Element* form = Add(body, "form", {"name=n"});
  Element* iframe = Add(body, "iframe", {"name=n"});
  Element* object = Add(body, "object", {"id=n"});
  Add(object, "embed", {"name=n"});  // fallback of an object: not exposed
  EXPECT_EQ(Items(Collection(body, kWindowNamedItemsCollection, "n")),
            (std::vector<Node*>{img_by_name, img_by_id, img_by_id_named, div_by_id, form, object,
                                object->firstChild()}));
  EXPECT_EQ(Items(Collection(body, kDocumentNamedItemsCollection, "n")),
            (std::vector<Node*>{img_by_name, img_by_id_named, form, iframe, object}));
}

// The two named-item factories make lists that differ only in their kind, both in the document's
// all-lists set and following id and name changes anywhere below the root's scope.
TEST_F(HtmlElementCollectionTest, NamedItemFactoriesMakeRegisteredListsOfTheirKind) {
  struct Case {
    const char* label;
    ElementCollection* (*create)(ParentNode* root, const InternedString& name);
    uint32_t kind;
    uint32_t flags;
  };
  const Case cases[] = {
      {"document named items", &CreateNameCollectionA, kDocumentNamedItemsCollection, 0x265},
      {"window named items", &CreateNameCollectionB, kWindowNamedItemsCollection, 0x245},
  };
  Element* body = Add(html_, "body");
  Element* image = Add(body, "img");
  QualifiedNameRef name_attr = QualifiedNameRef::Adopt(AttributeName("name"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    (void)image->RemoveAttribute(name_attr.get());
    ElementCollection* list = c.create(body, InternedString("n"));
    EXPECT_EQ(list->flags(), c.flags);
    EXPECT_EQ(list->kind(), c.kind);
    EXPECT_EQ(list->root(), body);
    EXPECT_EQ(list->Length(), 0u);
    // The document tells the list when a name changes, so the next read walks again.
    image->SetAttribute(name_attr.get(), Str("n"));
    EXPECT_EQ(Items(list), (std::vector<Node*>{image}));
    // The cached collection of the kind is made by the same factory.
    EXPECT_EQ(Collection(html_, c.kind, "n")->flags(), c.flags);
  }
}

TEST_F(HtmlElementCollectionTest, NamedItemPrefersIdsOverEarlierNames) {
  Element* body = Add(html_, "body");
  Element* named = Add(body, "input", {"name=key"});
  Element* with_id = Add(body, "input", {"id=key"});
  Element* plain = Add(body, "div", {"name=hidden"});
  ElementCollection* all = Collection(body, kDocumentAllCollection);
  EXPECT_EQ(all->NamedItem(InternedString("key")), with_id);
  // The all-elements collection names only the elements that may be named there.
  EXPECT_EQ(all->NamedItem(InternedString("hidden")), nullptr);
  ElementCollection* children = Collection(body, kChildrenCollection);
  EXPECT_EQ(children->NamedItem(InternedString("hidden")), plain);
  std::vector<Element*> found;
  children->CollectNamedItems(InternedString("key"), &found);
  EXPECT_EQ(found, (std::vector<Element*>{with_id, named}));
  std::vector<std::string> supported;
  for (const RefString& name : children->SupportedPropertyNames()) supported.push_back(Utf8(name));
  EXPECT_EQ(supported, (std::vector<std::string>{"key", "hidden"}));
  // Named lookups follow attribute changes.
  with_id->RemoveAttribute(GetDomNames().id_attr);
  EXPECT_EQ(children->NamedItem(InternedString("key")), named);
}

// The all-elements collection's call with a name and an index counts the elements of that id
// first, then those of that name: with two of the id and one of the name, index 2 is the named
// one and index 3 nothing. An element whose id and name are both the text counts once.
TEST_F(HtmlElementCollectionTest, NamedItemAtCountsIdsThenNames) {
  Element* body = Add(html_, "body");
  Element* named = Add(body, "input", {"name=key"});
  Element* first_id = Add(body, "div", {"id=key"});
  Element* second_id = Add(body, "form", {"id=key", "name=key"});
  ElementCollection* all = Collection(body, kDocumentAllCollection);
  struct Case {
    uint32_t index;
    Element* expected;
  } cases[] = {{0, first_id}, {1, second_id}, {2, named}, {3, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(all->NamedItemAt(InternedString("key"), c.index), c.expected);
  }
  EXPECT_EQ(all->NamedItemAt(InternedString(""), 0), nullptr);
  EXPECT_EQ(all->NamedItemAt(InternedString("none"), 0), nullptr);
}

}  // namespace
}  // namespace engine

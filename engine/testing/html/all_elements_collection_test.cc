/*
 * Scripts and direct calls check a collection of four img elements that is looked up by index or
 * by name. The fixture appends the elements, then publishes the collection to the frame's global
 * as `all` and the elements beside it as e0 to e3, so a case is one script and the string it
 * should yield. Use counts are read back from the frame's document, and a fixed list is built
 * straight from a vector, without a script.
 */
#include "engine/html/documents/all_elements_collection.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

class AllElementsCollectionTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    all_ = MakeGarbageCollected<AllElementsCollection>();
    // The two elements named pair sit at indices 1 and 2, so that name gives a list, and an index
    // beside it picks from the list. The element with the empty name still counts towards the
    // length.
    for (const char* name : {"first", "pair", "pair", ""}) {
      Node* element = Element::Create(QualifiedNameRef::Adopt(HtmlTagName("img")).get(), nullptr);
      elements_.push_back(element);
      all_->Append(element, name);
    }
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    v8::Local<v8::Object> global = context->Global();
    global->Set(context, MemberName(isolate(), "all"), WrapNative(all_, global, isolate())).Check();
    for (size_t i = 0; i < elements_.size(); ++i) {
      std::string name = "e" + std::to_string(i);
      global
          ->Set(context, MemberName(isolate(), name.c_str()),
                WrapNative(elements_[i], global, isolate()))
          .Check();
    }
  }
  int32_t Count(uint16_t feature) { return frame_->document()->FeatureUseCount(feature); }

  InProcessFrame* frame_ = nullptr;
  AllElementsCollection* all_ = nullptr;
  std::vector<Node*> elements_;
};

TEST_F(AllElementsCollectionTest, CallsFindByIndexOrByName) {
  // Results are compared as strings. In the pair case join() writes the null from l.item(5) as an
  // empty piece, which is why "2,true,true," ends in a comma.
  struct Case {
    const char* call;
    const char* result;
  } cases[] = {
      {"all() === undefined", "true"},
      {"all(1) === e1", "true"},
      {"all('1') === e1", "true"},  // the string of an index is an index
      {"all(9) === null", "true"},
      {"all('first') === e0", "true"},
      {"all('nobody') === undefined", "true"},
      {"const l = all('pair'); [l.length, l.item(0) === e1, l[1] === e2, l.item(5)].join()",
       "2,true,true,"},
      {"all('pair', 1) === e2", "true"},
      {"all('pair', 2) === undefined", "true"},
      {"all('', 0) === undefined", "true"},  // the empty name names nothing
      {"all.length", "4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(RunInFrame(frame_, c.call), c.result);
  }
}

// A list of elements of one name is a NodeList like the node tree's lists: one interface object
// and prototype whose members read either kind of list.
TEST_F(AllElementsCollectionTest, ListsOfANameShareTheNodeListInterface) {
  // The order of the cases matters: the first declares `l` and `c` at the top level of its script,
  // and the later ones read them.
  struct Case {
    const char* call;
    const char* result;
  } cases[] = {
      {"const l = all('pair'); const c = document.childNodes;"
       "[l instanceof NodeList, c instanceof NodeList,"
       " Object.getPrototypeOf(l) === Object.getPrototypeOf(c)].join()",
       "true,true,true"},
      {"const item = NodeList.prototype.item;"
       "[item.call(l, 1) === e2, item.call(l, 2), item.call(c, 0) === (document.firstChild || "
       "null),"
       " Object.getOwnPropertyDescriptor(NodeList.prototype, 'length').get.call(l)].join()",
       "true,,true,2"},
      {"[...l].every((e, i) => e === [e1, e2][i]) && l.length === 2", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(RunInFrame(frame_, c.call), c.result);
  }
}

TEST_F(AllElementsCollectionTest, CallsCountTheirKind) {
  // The four calls with arguments make kAllCall 4, and all() is counted apart. Both all(1) and
  // all('2') are indexed lookups, the second also counting as an index from a string. The call
  // with two arguments adds to neither the indexed nor the named count.
  RunInFrame(frame_, "all(); all(1); all('2'); all('first'); all('pair', 0)");
  EXPECT_EQ(Count(kAllCallWithoutArguments), 1);
  EXPECT_EQ(Count(kAllCall), 4);
  EXPECT_EQ(Count(kAllIndexedLookup), 2);
  EXPECT_EQ(Count(kAllIndexFromString), 1);
  EXPECT_EQ(Count(kAllNamedLookup), 1);
  EXPECT_EQ(Count(kAllCallWithTwoArguments), 1);
  // A name that cannot be made a string throws, having counted the named lookup.
  EXPECT_EQ(
      RunInFrame(frame_, "try { all({ toString() { throw 1 } }) } catch (e) { 'threw ' + e }"),
      "threw 1");
  EXPECT_EQ(Count(kAllNamedLookup), 2);
}

TEST_F(AllElementsCollectionTest, AFixedListAdoptsTheElements) {
  // The elements are given out of document order, so the list must keep the vector's order. Adopt
  // empties the vector it is handed.
  std::vector<WrappableObject*> elements = {elements_[3], elements_[0]};
  FixedElementList* list = FixedElementList::Adopt(&elements);
  EXPECT_TRUE(elements.empty());
  EXPECT_EQ(list->length(), 2u);
  EXPECT_EQ(list->Item(0), elements_[3]);
  EXPECT_EQ(list->Item(2), nullptr);
}

}  // namespace
}  // namespace engine

/*
 * Checks a data transfer from two sides: directly through its native methods, and through script
 * that reaches it as the global `dt`. The fixture builds a transfer with three items, and the
 * tests vary its access mode, which decides whether types can be listed, data read or contents
 * changed. The keyword and type tables need no transfer at all. String callbacks arrive through
 * the task loop, so their test must run the loop before it looks at the results, and must drop its
 * script and root references before the final collection.
 */
#include "engine/editing/data_transfer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/data_transfer_items.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

using Types = std::vector<std::u16string>;

class DataTransferTest : public BindingTest {
 protected:
  void TearDown() override {
    // Transfers and data objects own memory outside the engine heap: they are finalized here.
    CollectGarbageNow();
    // A second pass can take what was still held until the first one finished. The same pairing is
    // used after the base class has torn the context down.
    CollectGarbageNow();
    BindingTest::TearDown();
    // What the context's wrappers kept goes once the context is gone.
    CollectGarbageNow();
    CollectGarbageNow();
  }
  // A transfer of `mode` over text, HTML and one file.
  DataTransfer* Filled(int32_t mode, int32_t type = kCopyAndPaste) {
    // The order matters to the tests: index 0 is the text, 1 the HTML and 2 the file, and they
    // address the items by these numbers.
    NativeDataObject* data = NativeDataObject::CreateFromString(u"text");
    data->SetData(u"text/html", u"<b>");
    data->AddItem(
        NativeDataObjectItem::CreateFromFile(MakeGarbageCollected<File>(File::FromPath(u"/f"))));
    // The constructor takes the type before the mode, the reverse of this helper's parameters.
    // Both are plain integers, so the compiler would accept them swapped.
    return MakeGarbageCollected<DataTransfer>(type, mode, data);
  }
  void Expose(const char* name, DataTransfer* transfer) {
    SetGlobal(name, WrapNative(transfer, context()->Global(), isolate()));
  }
  void RunPendingTasks() {
    base::LoopRun run;
    // Must be set before Run(), which would otherwise have no reason to return once the queue is
    // empty.
    run.StopWhenIdle();
    run.Run();
  }
};

TEST_F(DataTransferTest, EffectKeywordsAndOperations) {
  struct Case {
    const char16_t* keyword;
    int32_t operation;
    const char16_t* back;
  };
  // Operations are bit sets. Move is 4 and 16 together, so copyMove is 1 + 4 + 16 = 21 and
  // linkMove is 2 + 4 + 16 = 22. All bits set (-1) stands for both "all" and "uninitialized",
  // which is why the latter comes back as "all". Keywords are case-sensitive: an unknown one gives
  // 8, and that bit maps back to "none".
  const Case kCases[] = {
      {u"uninitialized", -1, u"all"},
      {u"none", 0, u"none"},
      {u"copy", 1, u"copy"},
      {u"link", 2, u"link"},
      {u"move", 20, u"move"},
      {u"copyLink", 3, u"copyLink"},
      {u"copyMove", 21, u"copyMove"},
      {u"linkMove", 22, u"linkMove"},
      {u"all", -1, u"all"},
      {u"LINKMOVE", 8, u"none"},
      {u"", 8, u"none"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.keyword, c.keyword + std::char_traits<char16_t>::length(c.keyword)));
    EXPECT_EQ(EffectAllowedToDragOperation(c.keyword), c.operation);
    EXPECT_EQ(DragOperationToEffectAllowed(c.operation), c.back);
  }
  // Either move bit is enough on the way back: 1 | 2 | 4 is "all" without 16, 16 | 2 is "linkMove"
  // without 4, and 4 alone is "move".
  EXPECT_EQ(DragOperationToEffectAllowed(1 | 2 | 4), u"all");
  EXPECT_EQ(DragOperationToEffectAllowed(16 | 2), u"linkMove");
  EXPECT_EQ(DragOperationToEffectAllowed(4), u"move");
}

TEST_F(DataTransferTest, TypesAreNormalised) {
  struct Case {
    const char16_t* type;
    const char16_t* normalized;
    bool is_url;
  };
  // Surrounding white space is trimmed and case is folded. The short names "text" and "url" become
  // full types, and text/plain loses its parameters, but a type that merely begins with the same
  // letters, such as text/plainer, is left alone.
  const Case kCases[] = {
      {u" Text ", u"text/plain", false},
      {u"TEXT/PLAIN;charset=utf-8", u"text/plain", false},
      {u"text/plainer", u"text/plainer", false},
      {u"\tURL\n", u"text/uri-list", true},
      {u"Image/PNG", u"image/png", false},
      {u"", u"", false},
  };
  for (const Case& c : kCases) {
    // Starts as the opposite of the expected value, so the check fails if the function leaves the
    // flag unwritten.
    bool is_url = !c.is_url;
    EXPECT_EQ(NormalizeDataTransferType(c.type, &is_url), c.normalized);
    EXPECT_EQ(is_url, c.is_url);
  }
}

TEST_F(DataTransferTest, AccessModesGateEveryRead) {
  struct Case {
    int32_t mode;
    bool types;
    bool data;
  };
  // Mode 3 is the one that separates the two kinds of reading: the types and the item count are
  // visible, while strings and files come back empty. Modes 0, 1 and 5 show nothing.
  const Case kCases[] = {{0, false, false}, {1, false, false}, {2, true, true},
                         {3, true, false},  {4, true, true},   {5, false, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.mode);
    DataTransfer* transfer = Filled(c.mode);
    const Types all = {u"text/plain", u"text/html", u"Files"};
    EXPECT_EQ(transfer->Types(), c.types ? all : Types{});
    EXPECT_EQ(transfer->GetData(u"Text"), c.data ? u"text" : u"");
    EXPECT_EQ(transfer->Files()->length(), c.data ? 1u : 0u);
    EXPECT_EQ(transfer->items()->length(), c.types ? 3u : 0u);
    // Tried last, because in mode 2 it adds a fourth type and would upset the checks above. The
    // result is read from the data object itself, so a mode that hides data cannot be mistaken for
    // one that refused the write.
    transfer->SetData(u"text/csv", u"x");
    EXPECT_EQ(transfer->data_object()->GetData(u"text/csv"), c.mode == 2 ? u"x" : u"");
  }
}

TEST_F(DataTransferTest, WritersFillTheDataObject) {
  DataTransfer* transfer = DataTransfer::CreateWritable();
  EXPECT_EQ(transfer->drop_effect(), u"none");
  EXPECT_EQ(transfer->effect_allowed(), u"none");
  transfer->WriteUrl(nullptr, "https://a.example/", u"A");
  EXPECT_EQ(transfer->Types(), (Types{u"text/uri-list", u"text/plain", u"text/html"}));
  EXPECT_EQ(transfer->GetData(u"URL"), u"https://a.example/");
  // The plain text is the address, not the title "A" that was passed in.
  EXPECT_EQ(transfer->GetData(u"text"), u"https://a.example/");
  // Index 2 is the HTML item, which also keeps the address as its base URL.
  EXPECT_EQ(transfer->data_object()->items()[2]->base_url(), "https://a.example/");

  // Writing the frame's selection is shown over real pages (selection_queries_frame_test.cc).
}

TEST_F(DataTransferTest, EffectsAndTheDragImageFollowTheirRules) {
  DataTransfer* transfer = Filled(kDataTransferWritable, kDragAndDrop);
  EXPECT_EQ(transfer->drop_effect(), u"uninitialized");
  // An unknown keyword is ignored and the earlier value stays, instead of being reset to "none".
  transfer->SetDropEffect(u"bogus");
  EXPECT_EQ(transfer->drop_effect(), u"uninitialized");
  transfer->SetDropEffect(u"link");
  EXPECT_EQ(transfer->drop_effect(), u"link");
  transfer->SetEffectAllowed(u"linkMove");
  EXPECT_EQ(transfer->effect_allowed(), u"linkMove");

  auto* element = Element::Create(QualifiedNameRef::Adopt(HtmlTagName("img")).get(), nullptr);
  transfer->SetDragImage(element, 3, 4);
  EXPECT_EQ(transfer->drag_image_element(), element);
  EXPECT_EQ(transfer->drag_x(), 3);
  // Copy and paste, or a read-only mode, keep no drag image.
  for (DataTransfer* other :
       {Filled(kDataTransferWritable), Filled(kDataTransferReadable, kDragAndDrop)}) {
    other->SetDragImage(element, 1, 1);
    EXPECT_EQ(other->drag_image_element(), nullptr);
    other->SetEffectAllowed(u"copy");
  }
  EXPECT_EQ(Filled(kDataTransferReadable)->effect_allowed(), u"uninitialized");
}

TEST_F(DataTransferTest, ScriptsReadAndChangeItems) {
  DataTransfer* transfer = Filled(kDataTransferWritable);
  // Roots the transfer in the engine heap for the whole test, whatever collections happen while
  // the script runs.
  GcRootHandle<DataTransfer> keep(transfer);
  Expose("dt", transfer);
  EXPECT_TRUE(
      RunBool("dt.types.join() == 'text/plain,text/html,Files' && "
              "Object.isFrozen(dt.types)"));
  EXPECT_TRUE(RunBool("dt.items === dt.items && dt.items.length == 3"));
  // `dt.items` is one lasting object, but indexing it makes a new item object each time, so two
  // reads of the same index are not identical. An index past the end gives undefined.
  EXPECT_TRUE(
      RunBool("dt.items[0].kind == 'string' && dt.items[2].kind == 'file' && "
              "dt.items[3] === undefined && dt.items[0] !== dt.items[0]"));
  // "Text" is normalised to text/plain, so this replaces the existing string instead of adding a
  // second one. With the HTML cleared, two of the three items remain.
  Run("dt.setData('Text', 'again'); dt.clearData('text/html');");
  EXPECT_TRUE(
      RunBool("dt.getData('text/plain') == 'again' && dt.types.join() == "
              "'text/plain,Files'"));

  // A second string item of one type: code 7 (NotSupportedError), the list unchanged.
  Run("var error; try { dt.items.add('x', 'text/plain'); } catch (e) { error = e; }");
  EXPECT_TRUE(RunBool("error.name == 'NotSupportedError' && error.code == 9"));
  EXPECT_TRUE(RunBool("error.message.includes(\"type 'text/plain'\") && dt.items.length == 2"));
  EXPECT_TRUE(RunBool("dt.items.add('y', 'text/csv').type == 'text/csv' && dt.items.length == 3"));
  // The list is now file, text/plain, text/csv, since the setData above put its string behind the
  // file. Removing index 0 therefore takes the file and leaves text/plain first.
  Run("dt.items.remove(3); dt.items.remove(0);");  // one past the end is ignored
  EXPECT_TRUE(RunBool("dt.items.length == 2 && dt.items[0].type == 'text/plain'"));

  // Outside the writable mode removal fails with code 9 (InvalidStateError), adding gives null.
  transfer->set_access_mode(kDataTransferReadable);
  Run("error = undefined; try { dt.items.remove(0); } catch (e) { error = e; }");
  EXPECT_TRUE(RunBool("error.name == 'InvalidStateError' && dt.items.length == 2"));
  EXPECT_TRUE(RunBool("dt.items.add('z', 'text/z') === null"));
}

TEST_F(DataTransferTest, StringsReachCallbacksInALaterTask) {
  DataTransfer* transfer = Filled(kDataTransferReadable);
  GcRootHandle<DataTransfer> keep(transfer);
  v8::HandleScope scope(isolate());
  Expose("dt", transfer);
  Run("var got = []; dt.items[0].getAsString(s => got.push(s));"
      "dt.items[2].getAsString(s => got.push('file'));");
  // Nothing may arrive during the call itself. After the loop has run, only the string has
  // arrived: the file item's callback is not called.
  EXPECT_TRUE(RunBool("got.length == 0"));
  RunPendingTasks();
  EXPECT_TRUE(RunBool("got.join() == 'text'"));

  // Listing only: items are there, their data is not.
  transfer->set_access_mode(kDataTransferTypesReadable);
  // The length stays 1 below because this callback does not run while data is unreadable, though
  // the item's type can still be read.
  Run("dt.items[0].getAsString(s => got.push(s));");
  RunPendingTasks();
  EXPECT_TRUE(RunBool("got.length == 1 && dt.items[0].type == 'text/plain'"));
  EXPECT_EQ(transfer->items()->Item(2)->GetAsFile(), nullptr);
  transfer->set_access_mode(kDataTransferReadable);
  EXPECT_NE(transfer->items()->Item(2)->GetAsFile(), nullptr);

  // The callbacks' holders count the context's state: they go before the engine instance.
  Run("dt = got = null");
  // The script heap goes first, so that its wrappers and callbacks let go of engine objects. Only
  // then is the root cleared and the engine heap collected.
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  keep = nullptr;
  EXPECT_TRUE(CollectGarbageNow());
}

}  // namespace
}  // namespace engine

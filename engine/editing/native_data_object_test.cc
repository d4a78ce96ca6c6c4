#include "engine/editing/native_data_object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/text/utf_conversion.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/ui/clipboard.h"

namespace engine {
namespace {

using runtime_base::Clipboard;
using runtime_base::ClipboardWriteBatch;
using runtime_base::kClipboardBufferStandard;
using Types = std::vector<std::u16string>;

class NativeDataObjectTest : public BindingTest {
 protected:
  void TearDown() override {
    Clipboard::Clear(kClipboardBufferStandard);
    NativeDataObject::SetDropPreparationHook(nullptr);
    // The data objects own memory outside the engine heap: they are finalized here (the files
    // their items rooted go in the second collection).
    CollectGarbageNow();
    CollectGarbageNow();
    BindingTest::TearDown();
  }
  File* FileAt(const char16_t* path) { return MakeGarbageCollected<File>(File::FromPath(path)); }
};

TEST_F(NativeDataObjectTest, ATypeSetAgainIsOneItemAtTheEnd) {
  NativeDataObject* data = NativeDataObject::Create();
  data->SetData(u"text/plain", u"first");
  data->SetData(u"text/html", u"<b>");
  data->SetData(u"text/plain", u"second");
  EXPECT_EQ(data->Types(), (Types{u"text/html", u"text/plain"}));
  EXPECT_EQ(data->GetData(u"text/plain"), u"second");
  EXPECT_EQ(data->item_count(), 2u);
  // A string item of a type already there is refused; another type is appended.
  EXPECT_FALSE(data->AddStringItem(NativeDataObjectItem::CreateFromString(u"text/html", u"x")));
  EXPECT_TRUE(data->AddStringItem(NativeDataObjectItem::CreateFromString(u"text/csv", u"x")));
  data->ClearData(u"text/html");
  EXPECT_EQ(data->Types(), (Types{u"text/plain", u"text/csv"}));
  EXPECT_EQ(data->GetData(u"text/html"), u"");
}

TEST_F(NativeDataObjectTest, TheFilesTypeComesOnceAfterTheStrings) {
  NativeDataObject* data = NativeDataObject::Create();
  data->AddItem(NativeDataObjectItem::CreateFromFile(FileAt(u"/tmp/a.txt")));
  data->SetData(u"text/plain", u"t");
  data->AddItem(NativeDataObjectItem::CreateFromFile(FileAt(u"/tmp/b.txt")));
  data->AddSharedBuffer(std::make_shared<const std::string>("png"), "https://a.example/i.png",
                        u".png", u"inline");
  EXPECT_EQ(data->Types(), (Types{u"text/plain", u"Files"}));
  EXPECT_EQ(data->Filenames(), (Types{u"/tmp/a.txt", u"/tmp/b.txt"}));
  File* made = data->items()[3]->GetAsFile();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(*made->fields().bytes, "png");
  EXPECT_EQ(made->fields().size, 3u);
  EXPECT_FALSE(made->fields().last_modified != made->fields().last_modified);  // a real time
  EXPECT_EQ(data->items()[1]->GetAsFile(), nullptr);  // a string item has no file
}

TEST_F(NativeDataObjectTest, ClipboardDataIsReadByModeAndFetchedWhenAsked) {
  {
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteText(u"pasted");
    writer.WriteHtml(u"<i>pasted</i>", "https://a.example/");
    writer.WriteData(Clipboard::PngFormat(), "\x89PNG");
  }
  NativeDataObject* plain = NativeDataObject::CreateFromClipboard(kPastePlainTextOnly);
  EXPECT_EQ(plain->Types(), (Types{u"text/plain"}));
  NativeDataObject* all = NativeDataObject::CreateFromClipboard(kPasteAll);
  Types types = all->Types();
  EXPECT_EQ(types.back(), u"Files");  // the image is a file item
  EXPECT_NE(std::find(types.begin(), types.end(), u"text/html"), types.end());
  EXPECT_EQ(all->GetData(u"text/html"), u"<i>pasted</i>");
  uint64_t sequence = Clipboard::GetSequenceNumber(kClipboardBufferStandard);
  for (const NativeDataObject::ItemPtr& item : all->items()) {
    EXPECT_EQ(item->source(), NativeDataObjectItem::kClipboardSource);
    EXPECT_EQ(item->clipboard_sequence_number(), sequence);
  }
  // String data is read from the clipboard when it is asked for, and only while the clipboard
  // still holds what the items were listed from: a change, even to the same type, leaves null.
  EXPECT_EQ(plain->items()[0]->GetAsString(), std::u16string(u"pasted"));
  {
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteText(u"changed");
  }
  EXPECT_EQ(plain->items()[0]->GetAsString(), std::nullopt);
  EXPECT_EQ(plain->GetData(u"text/plain"), u"");
}

TEST_F(NativeDataObjectTest, OnlyAClipboardImageItemReadsAFileFromTheClipboard) {
  {
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteText(u"t");
  }
  uint64_t sequence = Clipboard::GetSequenceNumber(kClipboardBufferStandard);
  struct Case {
    const char16_t* type;
    bool gives_file;
  };
  // No image on the clipboard: even the image type gives no file.
  const Case without_image[] = {{u"text/plain", false}, {u"image/png", false}, {u"x/y", false}};
  for (const Case& c : without_image) {
    SCOPED_TRACE(base::ConvertWideToUtf8(c.type));
    EXPECT_EQ(NativeDataObjectItem::CreateFromClipboard(c.type, sequence)->GetAsFile(), nullptr);
  }
  {
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteData(Clipboard::PngFormat(), "\x89PNG");
  }
  sequence = Clipboard::GetSequenceNumber(kClipboardBufferStandard);
  EXPECT_EQ(NativeDataObjectItem::CreateFromClipboard(u"text/plain", sequence)->GetAsFile(),
            nullptr);
  File* image = NativeDataObjectItem::CreateFromClipboard(u"image/png", sequence)->GetAsFile();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(*image->fields().bytes, "\x89PNG");
  EXPECT_EQ(image->fields().type, "image/png");
  EXPECT_EQ(image->name(), u"image.png");
}

TEST_F(NativeDataObjectTest, InternalItemsNeverTouchTheClipboard) {
  {
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteData(Clipboard::PngFormat(), "\x89PNG");
  }
  auto text = NativeDataObjectItem::CreateFromString(u"text/plain", u"own");
  EXPECT_EQ(text->GetAsFile(), nullptr);
  EXPECT_FALSE(text->IsFileWithBlob());
  File* file = FileAt(u"/tmp/own.txt");
  auto with_file = NativeDataObjectItem::CreateFromFile(file);
  EXPECT_EQ(with_file->GetAsFile(), file);
  EXPECT_TRUE(with_file->IsFileWithBlob());
  EXPECT_FALSE(with_file->HasFileSystemId());  // an empty id is none
  EXPECT_TRUE(NativeDataObjectItem::CreateFromFile(file, u"fs")->HasFileSystemId());
  // Internal strings stay what they were whatever the clipboard does.
  {
    ClipboardWriteBatch writer(kClipboardBufferStandard);
    writer.WriteText(u"other");
  }
  EXPECT_EQ(text->GetAsString(), std::u16string(u"own"));
  // Bytes take the type their extension names.
  auto bytes = NativeDataObjectItem::CreateFromSharedBuffer(
      std::make_shared<const std::string>("gif"), "https://a.example/i.gif", u".gif", u"");
  EXPECT_EQ(bytes->type(), u"image/gif");
  EXPECT_EQ(bytes->GetAsFile()->fields().type, "image/gif");
}

int g_created = 0;

TEST_F(NativeDataObjectTest, EditingWritesAndTheCreatedHook) {
  WritePlainTextToClipboard(u"a\u00A0b");
  std::u16string text;
  ASSERT_TRUE(Clipboard::ReadText(kClipboardBufferStandard, &text));
  EXPECT_EQ(text, u"a b");

  uint64_t before = Clipboard::GetSequenceNumber(kClipboardBufferStandard);
  WriteImageToClipboard(gfx2d::Bitmap(), "https://a.example/i.png", u"I");  // nothing to write
  EXPECT_EQ(Clipboard::GetSequenceNumber(kClipboardBufferStandard), before);
  gfx2d::Bitmap image;
  ASSERT_TRUE(image.Allocate(gfx2d::ImageInfo::MakeN32Premul(2, 2)));
  WriteImageToClipboard(image, "https://a.example/i.png", u"I");
  EXPECT_TRUE(Clipboard::IsFormatAvailable(Clipboard::PngFormat(), kClipboardBufferStandard));
  std::u16string title;
  std::string address;
  ASSERT_TRUE(Clipboard::ReadBookmark(&title, &address));
  EXPECT_EQ(title, u"I");
  EXPECT_EQ(address, "https://a.example/i.png");

  g_created = 0;
  NativeDataObject::SetTransferDataCreatedHook([](NativeDataObject*) { ++g_created; });
  NativeDataObject::CreateFromString(u"x");
  NativeDataObject::CreateFromClipboard(kPasteAll);
  NativeDataObject::SetTransferDataCreatedHook(nullptr);
  NativeDataObject::Create();
  EXPECT_EQ(g_created, 2);
}

int g_prepared = 0;

TEST_F(NativeDataObjectTest, DragDataRoundTrips) {
  win::DesktopDrag drag;
  drag.modifiers = 5;
  drag.file_system_id = u"fs1";
  auto add = [&](int storage, std::u16string type, std::u16string data) {
    win::DesktopDragItem item;
    item.storage = storage;
    item.type = std::move(type);
    item.data = std::move(data);
    drag.items.push_back(std::move(item));
    return &drag.items.back();
  };
  add(win::kDragItemString, u"text/uri-list", u"# comment\r\nhttps://a.example/\r\nhttps://b/")
      ->title = u"A";
  add(win::kDragItemString, u"text/html", u"<p>")->base_url = "https://a.example/";
  add(win::kDragItemString, u"text/plain", u"plain");
  add(win::kDragItemFileName, u"", u"")->path = u"/tmp/drop.txt";
  add(win::kDragItemBytes, u"", u"")->bytes = "ignored";
  win::DesktopDragItem* system_file = add(win::kDragItemFileSystemFile, u"", u"");
  system_file->file_system_url = "filesystem:https://a.example/temporary/f";
  system_file->file_size = 42;
  system_file->file_system_id = u"fs2";
  add(7, u"", u"");  // an unknown storage kind is skipped

  g_prepared = 0;
  NativeDataObject::SetDropPreparationHook([](NativeDataObject*) { ++g_prepared; });
  NativeDataObject* data = NativeDataObject::CreateFromDragData(drag);
  EXPECT_EQ(g_prepared, 1);
  EXPECT_EQ(data->Types(), (Types{u"text/uri-list", u"text/html", u"text/plain", u"Files"}));
  std::u16string title;
  EXPECT_EQ(data->UrlAndTitle(&title), u"https://a.example/");
  EXPECT_EQ(title, u"A");
  EXPECT_EQ(data->Filenames(), (Types{u"/tmp/drop.txt"}));
  EXPECT_EQ(data->file_system_id(), u"fs1");
  EXPECT_EQ(data->items()[3]->file_system_id(), u"fs1");

  data->AddSharedBuffer(std::make_shared<const std::string>("img"), "https://a.example/i.png",
                        u".png", u"attachment");
  win::DesktopDrag back = data->ToDragData();
  EXPECT_EQ(back.modifiers, 5);
  ASSERT_EQ(back.items.size(), 6u);
  const int kStorage[] = {win::kDragItemString,         win::kDragItemString,
                          win::kDragItemString,         win::kDragItemFileName,
                          win::kDragItemFileSystemFile, win::kDragItemBytes};
  for (size_t i = 0; i < back.items.size(); ++i) EXPECT_EQ(back.items[i].storage, kStorage[i]);
  EXPECT_EQ(back.items[0].title, u"A");
  EXPECT_EQ(back.items[1].base_url, "https://a.example/");
  EXPECT_EQ(back.items[3].path, u"/tmp/drop.txt");
  EXPECT_EQ(back.items[3].display_name, u"drop.txt");
  EXPECT_EQ(back.items[4].file_size, 42u);
  EXPECT_EQ(back.items[4].file_system_id, u"fs2");
  EXPECT_EQ(back.items[5].bytes, "img");
  EXPECT_EQ(back.items[5].content_disposition, u"attachment");

  // Without files the preparation hook is not called.
  win::DesktopDrag text_only;
  text_only.items.push_back(drag.items[2]);
  NativeDataObject::CreateFromDragData(text_only);
  EXPECT_EQ(g_prepared, 1);
}

TEST_F(NativeDataObjectTest, RemovingMovesLaterItemsDown) {
  NativeDataObject* data = NativeDataObject::CreateFromString(u"one");
  data->SetData(u"text/html", u"two");
  data->SetData(u"text/csv", u"three");
  data->RemoveItem(3);  // past the end: nothing
  data->RemoveItem(0);
  EXPECT_EQ(data->Types(), (Types{u"text/html", u"text/csv"}));
}

}  // namespace
}  // namespace engine

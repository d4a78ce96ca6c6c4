#include "engine/editing/native_data_object.h"

#include "base/text/utf_conversion.h"
#include "base/time/time_values.h"
#include "engine/editing/editor/clipboard_option_commands.h"
#include "engine/heap/gc_allocation.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/loader/mime_types.h"
#include "runtime_base/ui/clipboard.h"

namespace engine {

namespace {

using Item = NativeDataObjectItem;
using runtime_base::Clipboard;

void (*g_drop_preparation_hook)(NativeDataObject*) = nullptr;
void (*g_transfer_data_created_hook)(NativeDataObject*) = nullptr;

std::string ToUtf8(const std::u16string& text) { return base::ConvertWideToUtf8(text); }
std::u16string ToWide(const std::string& text) {
  return base::ConvertUtf8ToWide(base::StringSpan(text.data(), text.size()));
}

// The first line of a URI list that is no comment.
std::u16string FirstUrlOf(const std::u16string& list) {
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = list.size();
    std::u16string line = list.substr(start, end - start);
    if (!line.empty() && line[0] != u'#') return line;
    start = end + 1;
  }
  return u"";
}

double NowInMilliseconds() {
  return static_cast<double>(
             (base::MonotonicTime::Now() - base::MonotonicTime::AtUnixEpoch()).ToMicroseconds()) /
         1000.0;
}

}  // namespace

PlainRefPointer<Item> Item::CreateFromString(const std::u16string& type,
                                             const std::u16string& data) {
  auto item = PlainRefPointer<Item>::Adopt(new Item(kInternalSource, kStringKind, type));
  item->data_ = data;
  return item;
}

PlainRefPointer<Item> Item::CreateFromUriList(const std::u16string& url,
                                              const std::u16string& title) {
  PlainRefPointer<Item> item = CreateFromString(kMimeTypeTextUriList, url);
  item->title_ = title;
  return item;
}

PlainRefPointer<Item> Item::CreateFromHtml(const std::u16string& markup,
                                           const std::string& base_url) {
  PlainRefPointer<Item> item = CreateFromString(kMimeTypeTextHtml, markup);
  item->base_url_ = base_url;
  return item;
}

PlainRefPointer<Item> Item::CreateFromFile(File* file, const std::u16string& file_system_id) {
  auto item = PlainRefPointer<Item>::Adopt(new Item(kInternalSource, kFileKind, u""));
  item->file_ = file;
  item->file_system_id_ = file_system_id;
  return item;
}

PlainRefPointer<Item> Item::CreateFromSharedBuffer(std::shared_ptr<const std::string> bytes,
                                                   const std::string& source_url,
                                                   const std::u16string& extension,
                                                   const std::u16string& content_disposition) {
  // The type the extension names (without its dot); none for an unknown one.
  std::string type;
  std::string bare =
      ToUtf8(extension.size() > 0 && extension[0] == u'.' ? extension.substr(1) : extension);
  if (!bare.empty()) runtime_base::GetMimeTypeFromExtension(bare, &type);
  auto item = PlainRefPointer<Item>::Adopt(new Item(kInternalSource, kFileKind, ToWide(type)));
  item->shared_buffer_ = std::move(bytes);
  item->source_url_ = source_url;
  item->extension_ = extension;
  item->content_disposition_ = content_disposition;
  return item;
}

PlainRefPointer<Item> Item::CreateFromClipboard(const std::u16string& type,
                                                uint64_t sequence_number) {
  Kind kind = type == kMimeTypeImagePng ? kFileKind : kStringKind;
  auto item = PlainRefPointer<Item>::Adopt(new Item(kClipboardSource, kind, type));
  item->sequence_number_ = sequence_number;
  return item;
}

std::optional<std::u16string> Item::GetAsString() const {
  if (source_ == kInternalSource) return data_;
  int32_t buffer = CurrentClipboardBuffer();
  std::u16string text;
  if (type_ == kMimeTypeTextPlain) {
    Clipboard::ReadText(buffer, &text);
  } else if (type_ == kMimeTypeTextHtml) {
    std::string source;
    uint32_t start = 0;
    uint32_t end = 0;
    if (Clipboard::ReadHtml(buffer, &text, &source, &start, &end))
      text = text.substr(start, end - start);
  } else {
    std::string data;
    if (Clipboard::ReadData(Clipboard::FormatFromName(ToUtf8(type_)), &data)) text = ToWide(data);
  }
  // The text is the item's only while the clipboard still holds what it was listed from.
  if (Clipboard::GetSequenceNumber(buffer) != sequence_number_) return std::nullopt;
  return text;
}

File* Item::GetAsFile() const {
  if (kind_ != kFileKind) return nullptr;
  if (file_.Get() != nullptr) return file_.Get();
  File::Fields fields;
  fields.backing = File::Backing::kBytes;
  fields.last_modified = NowInMilliseconds();
  if (shared_buffer_ != nullptr) {
    fields.bytes = shared_buffer_;
    fields.name = u"image" + extension_;
    fields.type = ToUtf8(type_);
  } else {
    // An image on the clipboard, read now; a clipboard without one gives no file.
    if (source_ != kClipboardSource || type_ != kMimeTypeImagePng) return nullptr;
    auto bytes = std::make_shared<std::string>();
    if (!Clipboard::ReadData(Clipboard::PngFormat(), bytes.get())) return nullptr;
    fields.bytes = std::move(bytes);
    fields.name = u"image.png";
    fields.type = ToUtf8(type_);
  }
  fields.size = fields.bytes->size();
  return MakeGarbageCollected<File>(std::move(fields));
}

void NativeDataObject::SetDropPreparationHook(void (*hook)(NativeDataObject*)) {
  g_drop_preparation_hook = hook;
}

void NativeDataObject::SetTransferDataCreatedHook(void (*hook)(NativeDataObject*)) {
  g_transfer_data_created_hook = hook;
}

NativeDataObject* NativeDataObject::Create() {
  auto* data = MakeGarbageCollected<NativeDataObject>();
  if (g_transfer_data_created_hook != nullptr) g_transfer_data_created_hook(data);
  return data;
}

NativeDataObject* NativeDataObject::CreateFromClipboard(PasteMode mode) {
  NativeDataObject* data = Create();
  int32_t buffer = CurrentClipboardBuffer();
  uint64_t sequence = Clipboard::GetSequenceNumber(buffer);
  std::vector<std::u16string> types;
  Clipboard::ReadAvailableFormats(buffer, &types);
  for (const std::u16string& type : types) {
    if (mode == kPastePlainTextOnly && type != kMimeTypeTextPlain) continue;
    data->items_.push_back(Item::CreateFromClipboard(type, sequence));
  }
  return data;
}

NativeDataObject* NativeDataObject::CreateFromString(const std::u16string& text) {
  NativeDataObject* data = Create();
  data->items_.push_back(Item::CreateFromString(kMimeTypeTextPlain, text));
  return data;
}

NativeDataObject* NativeDataObject::CreateFromDragData(const win::DesktopDrag& drag) {
  NativeDataObject* data = Create();
  bool has_files = false;
  for (const win::DesktopDragItem& entry : drag.items) {
    switch (entry.storage) {
      case win::kDragItemString:
        if (entry.type == kMimeTypeTextUriList) {
          data->SetUrlAndTitle(entry.data, entry.title);
        } else if (entry.type == kMimeTypeTextHtml) {
          data->SetHtmlAndBaseUrl(entry.data, entry.base_url);
        } else {
          data->SetData(entry.type, entry.data);
        }
        break;
      case win::kDragItemFileName: {
        auto* file = MakeGarbageCollected<File>(File::FromPath(entry.path, entry.display_name));
        data->AddItem(Item::CreateFromFile(file, drag.file_system_id));
        has_files = true;
        break;
      }
      case win::kDragItemBytes:
        break;
      case win::kDragItemFileSystemFile: {
        File::Fields fields;
        fields.backing = File::Backing::kFileSystem;
        fields.file_system_url = entry.file_system_url;
        fields.size = entry.file_size;
        fields.user_visible = false;
        data->AddItem(Item::CreateFromFile(MakeGarbageCollected<File>(std::move(fields)),
                                           entry.file_system_id));
        has_files = true;
        break;
      }
      default:
        break;  // a storage kind of a newer record: nothing to take
    }
  }
  data->modifiers_ = drag.modifiers;
  data->file_system_id_ = drag.file_system_id;
  if (has_files && g_drop_preparation_hook != nullptr) g_drop_preparation_hook(data);
  return data;
}

win::DesktopDrag NativeDataObject::ToDragData() const {
  win::DesktopDrag drag;
  drag.modifiers = modifiers_;
  for (const ItemPtr& item : items_) {
    win::DesktopDragItem entry;
    if (item->kind() == Item::kStringKind) {
      entry.storage = win::kDragItemString;
      entry.type = item->type();
      entry.data = item->GetAsString().value_or(u"");
      entry.title = item->title();
      entry.base_url = item->base_url();
    } else if (item->shared_buffer() != nullptr) {
      entry.storage = win::kDragItemBytes;
      entry.bytes = *item->shared_buffer();
      entry.source_url = item->source_url();
      entry.file_name_extension = item->file_name_extension();
      entry.content_disposition = item->content_disposition();
    } else if (File* file = item->file(); file != nullptr && file->HasBackingPath()) {
      entry.storage = win::kDragItemFileName;
      entry.path = file->fields().path;
      entry.display_name = file->name();
    } else if (file != nullptr && file->IsFileSystemFile()) {
      entry.storage = win::kDragItemFileSystemFile;
      entry.file_system_url = file->fields().file_system_url;
      entry.file_size = file->fields().size;
      entry.file_system_id = item->file_system_id();
    } else {
      // Any other file travels as its name.
      File* made = item->GetAsFile();
      entry.storage = win::kDragItemString;
      entry.type = kMimeTypeTextPlain;
      entry.data = made == nullptr ? u"" : made->name();
    }
    drag.items.push_back(std::move(entry));
  }
  return drag;
}

const Item* NativeDataObject::FindStringItem(const std::u16string& type) const {
  for (const ItemPtr& item : items_) {
    if (item->kind() == Item::kStringKind && item->type() == type) return item.get();
  }
  return nullptr;
}

void NativeDataObject::ClearData(const std::u16string& type) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->kind() == Item::kStringKind && items_[i]->type() == type) {
      items_.erase(items_.begin() + static_cast<ptrdiff_t>(i));
      return;
    }
  }
}

void NativeDataObject::SetData(const std::u16string& type, const std::u16string& data) {
  ClearData(type);
  AddStringItem(Item::CreateFromString(type, data));
}

std::vector<std::u16string> NativeDataObject::Types() const {
  std::vector<std::u16string> types;
  bool has_files = false;
  for (const ItemPtr& item : items_) {
    if (item->kind() == Item::kStringKind) {
      types.push_back(item->type());
    } else {
      has_files = true;
    }
  }
  if (has_files) types.push_back(kFilesType);
  return types;
}

std::u16string NativeDataObject::GetData(const std::u16string& type) const {
  const Item* item = FindStringItem(type);
  return item == nullptr ? u"" : item->GetAsString().value_or(u"");
}

std::u16string NativeDataObject::UrlAndTitle(std::u16string* title) const {
  const Item* item = FindStringItem(kMimeTypeTextUriList);
  if (item == nullptr) return u"";
  if (title != nullptr) *title = item->title();
  return FirstUrlOf(item->GetAsString().value_or(u""));
}

void NativeDataObject::SetUrlAndTitle(const std::u16string& url, const std::u16string& title) {
  ClearData(kMimeTypeTextUriList);
  AddStringItem(Item::CreateFromUriList(url, title));
}

void NativeDataObject::SetHtmlAndBaseUrl(const std::u16string& markup,
                                         const std::string& base_url) {
  ClearData(kMimeTypeTextHtml);
  AddStringItem(Item::CreateFromHtml(markup, base_url));
}

std::vector<std::u16string> NativeDataObject::Filenames() const {
  std::vector<std::u16string> paths;
  for (const ItemPtr& item : items_) {
    if (item->kind() == Item::kFileKind && item->HasFile() && item->file()->HasBackingPath()) {
      paths.push_back(item->file()->fields().path);
    }
  }
  return paths;
}

void NativeDataObject::AddSharedBuffer(std::shared_ptr<const std::string> bytes,
                                       const std::string& source_url,
                                       const std::u16string& extension,
                                       const std::u16string& disposition) {
  items_.push_back(
      Item::CreateFromSharedBuffer(std::move(bytes), source_url, extension, disposition));
}

bool NativeDataObject::AddStringItem(ItemPtr item) {
  if (FindStringItem(item->type()) != nullptr) return false;
  items_.push_back(std::move(item));
  return true;
}

void NativeDataObject::RemoveItem(uint32_t index) {
  if (index >= items_.size()) return;
  items_.erase(items_.begin() + index);
}

void WritePlainTextToClipboard(const std::u16string& text) {
  std::u16string normalised = text;
  for (char16_t& unit : normalised) {
    if (unit == u'\u00A0') unit = u' ';
  }
  runtime_base::ClipboardWriteBatch writer(runtime_base::kClipboardBufferStandard);
  writer.WriteText(normalised);
}

void WriteImageToClipboard(const gfx2d::Bitmap& image, const std::string& url,
                           const std::u16string& title) {
  if (image.IsNull() || image.IsEmpty()) return;
  runtime_base::ClipboardWriteBatch writer(runtime_base::kClipboardBufferStandard);
  writer.WriteImage(image);
  writer.WriteBookmark(title, url);
}

}  // namespace engine

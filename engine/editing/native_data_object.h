// NativeDataObject: the data behind a clipboard event's or a drag's DataTransfer: an ordered list
// of items, each a string of some type or a file, exchanged with the system clipboard and with
// the desktop's drag record. NativeDataObjectItem is one item.
//
//   auto* data = engine::NativeDataObject::CreateFromClipboard(engine::kPasteAll);
//   for (const std::u16string& type : data->Types()) ...   // "text/plain", ..., then "Files"
//   data->SetData(u"text/plain", u"replaced");               // one item per type, moved to the end
//   win::DesktopDrag drag = data->ToDragData();
//
// A string item read from the clipboard is fetched from it when its data is asked for, and only
// while the clipboard still holds the content the item was listed from: after any change of the
// clipboard the item reads as null, even when the new content has the same type. Types are
// the string items' types in order, then the files type once when any file item exists. Items are
// counted objects (shared by the data object and the script items over it); files are kept alive
// by root handles. The data object lives on the collected heap; all of it belongs to the thread
// of that heap.

#ifndef ENGINE_EDITING_NATIVE_DATA_OBJECT_H_
#define ENGINE_EDITING_NATIVE_DATA_OBJECT_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/editing/transfer_file_list.h"
#include "engine/heap/gc_root_handle.h"
#include "win/desktop/drag_drop.h"

namespace gfx2d {
class Bitmap;
}  // namespace gfx2d

namespace engine {

// The fixed types.
inline constexpr char16_t kMimeTypeTextPlain[] = u"text/plain";
inline constexpr char16_t kMimeTypeTextHtml[] = u"text/html";
inline constexpr char16_t kMimeTypeTextUriList[] = u"text/uri-list";
inline constexpr char16_t kMimeTypeImagePng[] = u"image/png";
inline constexpr char16_t kFilesType[] = u"Files";

// Paste modes of CreateFromClipboard.
enum PasteMode { kPastePlainTextOnly, kPasteAll };

// The clipboard buffer clipboard reads use is CurrentClipboardBuffer
// (engine/editing/editor/clipboard_option_commands.h), shared with the editing commands.

class NativeDataObjectItem {
 public:
  enum Source : int32_t { kClipboardSource = 0, kInternalSource = 1 };
  enum Kind : int32_t { kStringKind = 0, kFileKind = 1 };

  // An internal string item.
  static PlainRefPointer<NativeDataObjectItem> CreateFromString(const std::u16string& type,
                                                                const std::u16string& data);
  static PlainRefPointer<NativeDataObjectItem> CreateFromUriList(const std::u16string& url,
                                                                 const std::u16string& title);
  static PlainRefPointer<NativeDataObjectItem> CreateFromHtml(const std::u16string& markup,
                                                              const std::string& base_url);
  static PlainRefPointer<NativeDataObjectItem> CreateFromFile(
      File* file, const std::u16string& file_system_id = u"");
  // A file item over bytes; its type is the one the file-name extension (".png") names.
  static PlainRefPointer<NativeDataObjectItem> CreateFromSharedBuffer(
      std::shared_ptr<const std::string> bytes, const std::string& source_url,
      const std::u16string& extension, const std::u16string& content_disposition);
  // An item of `type` whose data stays on the clipboard (a file item for the image type).
  static PlainRefPointer<NativeDataObjectItem> CreateFromClipboard(const std::u16string& type,
                                                                   uint64_t sequence_number);

  Source source() const { return source_; }
  Kind kind() const { return kind_; }
  const std::u16string& type() const { return type_; }
  const std::u16string& title() const { return title_; }
  const std::string& base_url() const { return base_url_; }
  const std::u16string& file_system_id() const { return file_system_id_; }
  uint64_t clipboard_sequence_number() const { return sequence_number_; }
  // The shared buffer's parts (a file item made from bytes).
  const std::shared_ptr<const std::string>& shared_buffer() const { return shared_buffer_; }
  const std::string& source_url() const { return source_url_; }
  const std::u16string& file_name_extension() const { return extension_; }
  const std::u16string& content_disposition() const { return content_disposition_; }

  // The string data: for a clipboard item, what the clipboard holds for the type now, or null
  // (nullopt) when the clipboard changed since the item was made.
  std::optional<std::u16string> GetAsString() const;
  // A file item's file: the stored one, else a new file made from the item's bytes with the
  // current time as its modification time; for a clipboard item, the clipboard's image (only for
  // the image type; null when the clipboard holds none); null for string items.
  File* GetAsFile() const;
  // True for a file item that holds a stored file.
  bool HasFile() const { return file_.Get() != nullptr; }
  bool IsFileWithBlob() const { return kind_ == kFileKind && HasFile(); }
  // True for a file item with a non-empty file-system id.
  bool HasFileSystemId() const { return kind_ == kFileKind && !file_system_id_.empty(); }
  File* file() const { return file_.Get(); }

  void AddRef() { ++count_; }
  void Release() {
    if (--count_ == 0) delete this;
  }

 private:
  NativeDataObjectItem(Source source, Kind kind, std::u16string type)
      : source_(source), kind_(kind), type_(std::move(type)) {}

  int32_t count_ = 1;
  Source source_;
  Kind kind_;
  std::u16string type_;
  std::u16string data_;
  GcRootHandle<File> file_;
  std::shared_ptr<const std::string> shared_buffer_;
  std::string source_url_;
  std::u16string extension_;
  std::u16string content_disposition_;
  std::u16string title_;
  std::string base_url_;
  std::u16string file_system_id_;
  uint64_t sequence_number_ = 0;
};

class NativeDataObject {
 public:
  using ItemPtr = PlainRefPointer<NativeDataObjectItem>;

  // Every data object starts here; the created hook (when set) hears of each.
  static NativeDataObject* Create();
  static NativeDataObject* CreateFromClipboard(PasteMode mode);
  // One internal plain-text item holding `text`.
  static NativeDataObject* CreateFromString(const std::u16string& text);
  static NativeDataObject* CreateFromDragData(const win::DesktopDrag& drag);
  win::DesktopDrag ToDragData() const;

  // Called with every data object made from drag data that holds files, when set.
  static void SetDropPreparationHook(void (*hook)(NativeDataObject* data));
  // Called with every newly made data object, when set (null removes it).
  static void SetTransferDataCreatedHook(void (*hook)(NativeDataObject* data));

  void ClearAll() { items_.clear(); }
  // Removes the first string item of `type`.
  void ClearData(const std::u16string& type);
  // Replaces the data of `type`: the old item goes, a new internal one is appended.
  void SetData(const std::u16string& type, const std::u16string& data);
  std::vector<std::u16string> Types() const;
  // The first string item of `type`'s data; empty when there is none.
  std::u16string GetData(const std::u16string& type) const;
  // The URI list's first URL (its title into `title` when given); empty without a URI list.
  std::u16string UrlAndTitle(std::u16string* title) const;
  void SetUrlAndTitle(const std::u16string& url, const std::u16string& title);
  void SetHtmlAndBaseUrl(const std::u16string& markup, const std::string& base_url);
  // The paths of the file items that hold files with paths, in order.
  std::vector<std::u16string> Filenames() const;
  void AddSharedBuffer(std::shared_ptr<const std::string> bytes, const std::string& source_url,
                       const std::u16string& extension, const std::u16string& disposition);
  // Appends a string item unless one of its type exists (then false).
  bool AddStringItem(ItemPtr item);
  // Appends any item.
  void AddItem(ItemPtr item) { items_.push_back(std::move(item)); }
  // Removes the item at `index` (later ones move down); an index past the end does nothing.
  void RemoveItem(uint32_t index);

  const std::vector<ItemPtr>& items() const { return items_; }
  uint32_t item_count() const { return static_cast<uint32_t>(items_.size()); }
  int32_t modifiers() const { return modifiers_; }
  void set_modifiers(int32_t modifiers) { modifiers_ = modifiers; }
  const std::u16string& file_system_id() const { return file_system_id_; }

  void Trace(GcTracer*) const {}

 private:
  const NativeDataObjectItem* FindStringItem(const std::u16string& type) const;

  std::vector<ItemPtr> items_;
  int32_t modifiers_ = 0;
  std::u16string file_system_id_;
};

// Clipboard writes of the editing commands, each one clipboard change. Plain text is written with
// its non-breaking spaces made ordinary ones (the text as a reader expects it); an image that
// does not encode writes nothing, and a written image carries its address and title as a
// bookmark.
void WritePlainTextToClipboard(const std::u16string& text);
void WriteImageToClipboard(const gfx2d::Bitmap& image, const std::string& url,
                           const std::u16string& title);

}  // namespace engine

#endif  // ENGINE_EDITING_NATIVE_DATA_OBJECT_H_

// DataTransfer: what clipboard events and drags give scripts: a NativeDataObject behind an access
// mode, the drop effect and effect allowed keywords, the drag image and its location, with the
// engine's writers (a URL, a selection) and its script interface (dropEffect, effectAllowed,
// types, getData, setData, clearData, items).
//
//   auto* transfer = engine::DataTransfer::CreateWritable();     // copy-and-paste, writable
//   transfer->WriteUrl(nullptr, "https://a.example/", u"A");
//   transfer->Types();                                           // uri list, plain text, HTML
//   engine::EffectAllowedToDragOperation(u"linkMove");           // 22
//
// Access modes: 1 only the drag image may be set, 2 writable, 3 only types readable, 4 readable;
// any other gives no access. Types are readable in modes 2 to 4, data in 2 and 4, the drag image
// settable in 1 and 2. Lives on the collected heap of its thread.

#ifndef ENGINE_EDITING_DATA_TRANSFER_H_
#define ENGINE_EDITING_DATA_TRANSFER_H_

#include <stdint.h>

#include <string>
#include <vector>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/editing/editing_stand_ins.h"
#include "engine/editing/native_data_object.h"
#include "engine/editing/transfer_file_list.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class DataTransferItemList;
class Element;
class SelectionOwner;
class Node;

inline constexpr int32_t kDataTransferImageWritable = 1;
inline constexpr int32_t kDataTransferWritable = 2;
inline constexpr int32_t kDataTransferTypesReadable = 3;
inline constexpr int32_t kDataTransferReadable = 4;

inline constexpr int32_t kCopyAndPaste = 0;
inline constexpr int32_t kDragAndDrop = 1;

// Drag-operation flags.
inline constexpr int32_t kDragOperationNone = 0;
inline constexpr int32_t kDragOperationCopy = 1;
inline constexpr int32_t kDragOperationLink = 2;
inline constexpr int32_t kDragOperationGeneric = 4;
inline constexpr int32_t kDragOperationPrivate = 8;
inline constexpr int32_t kDragOperationMove = 16;
inline constexpr int32_t kDragOperationEvery = -1;

int32_t EffectAllowedToDragOperation(const std::u16string& keyword);
std::u16string DragOperationToEffectAllowed(int32_t operation);
// White space stripped and lower-cased; "text" and plain text with parameters give plain text,
// "url" gives the URI list and sets `*is_url` (when given).
std::u16string NormalizeDataTransferType(const std::u16string& type, bool* is_url = nullptr);

class DataTransfer final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;

  // Both effects start as "uninitialized".
  DataTransfer(int32_t transfer_type, int32_t access_mode, NativeDataObject* data);
  // A copy-and-paste transfer in the writable mode over a new data object, both effects "none".
  static DataTransfer* CreateWritable();

  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  bool CanReadTypes() const { return mode_ >= 2 && mode_ <= 4; }
  bool CanReadData() const {
    return mode_ == kDataTransferWritable || mode_ == kDataTransferReadable;
  }
  bool CanWriteData() const { return mode_ == kDataTransferWritable; }
  bool CanSetDragImage() const {
    return mode_ == kDataTransferImageWritable || mode_ == kDataTransferWritable;
  }
  int32_t access_mode() const { return mode_; }
  void set_access_mode(int32_t mode) { mode_ = mode; }
  int32_t transfer_type() const { return transfer_type_; }
  NativeDataObject* data_object() const { return data_; }

  const std::u16string& drop_effect() const { return drop_effect_; }
  // Keeps only the four keywords of a drop effect.
  void SetDropEffect(const std::u16string& effect);
  const std::u16string& effect_allowed() const { return effect_allowed_; }
  // Keeps the keyword as its drag operation gives it back; only while data may be written.
  void SetEffectAllowed(const std::u16string& effect);

  std::vector<std::u16string> Types() const;
  TransferFileList* Files() const;
  // The data of the normalised type (a URL type gives the list's first URL); empty when data may
  // not be read.
  std::u16string GetData(const std::u16string& type) const;
  void SetData(const std::u16string& type, const std::u16string& data);
  // Without a type every string item goes.
  void ClearData(const std::u16string* type);

  // The element becomes the drag image, at (x, y); only for drags in modes 1 and 2.
  void SetDragImage(Node* element, int32_t x, int32_t y);
  Node* drag_image_element() const { return drag_image_element_; }
  int32_t drag_x() const { return drag_x_; }
  int32_t drag_y() const { return drag_y_; }
  // No drag image element and the location (0, 0).
  void ClearDragImage();

  // The script item list over the data object (made on first use, then the same).
  DataTransferItemList* items();

  void WriteUrl(const Node* node, const std::string& url, const std::u16string& title);
  // The frame's selection: its markup (unless it starts in a text control) with the document's
  // address, and its text with line ends made CR LF and no-break spaces plain.
  void WriteSelection(SelectionOwner& selection);
  // A dragged image: the link's address when it is valid, else the image's, as the URL with
  // `title`; the image's bytes as a file (WriteImageToDataObject); the element's markup.
  void DeclareAndWriteDragImage(Element* element, const runtime_base::ParsedUrl& link_url,
                                const runtime_base::ParsedUrl& image_url,
                                const std::u16string& title);

 private:
  int32_t transfer_type_;
  int32_t mode_;
  std::u16string drop_effect_;
  std::u16string effect_allowed_;
  NativeDataObject* data_;
  int32_t drag_x_ = 0;
  int32_t drag_y_ = 0;
  Node* drag_image_element_ = nullptr;
  DataTransferItemList* items_ = nullptr;
};

// The loaded image of `element` (an image element shown as an image) as a file item of `data`:
// its fetched bytes under `image_url`, named with the extension of its type. Nothing while the
// image is not loaded, failed, or kept no bytes.
void WriteImageToDataObject(NativeDataObject& data, Element* element, const std::string& image_url);

// The interface template of "DataTransfer" for `world`'s class.
v8::Local<v8::FunctionTemplate> DataTransferTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world);

}  // namespace engine

#endif  // ENGINE_EDITING_DATA_TRANSFER_H_

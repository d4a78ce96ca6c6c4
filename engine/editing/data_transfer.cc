/*
 * Implements the object through which script and the engine read and fill the data of a paste or
 * drag, together with its script interface. Script calls arrive at the static callbacks, which
 * convert the arguments and forward to the DataTransfer in the receiver's wrapper. Its methods
 * check the access mode, normalize the type name and pass the work to the shared NativeDataObject.
 * The engine's own writers for a link, a selection or a dragged image check for a data object but
 * not the access mode. Each of them stores several forms of the same content, so a receiver can
 * take the one it understands.
 */
#include "engine/editing/data_transfer.h"

#include "base/text/utf_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/css/values/style_image.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/data_transfer_items.h"
#include "engine/editing/internal/script_text.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/image_element.h"
#include "engine/html/forms/text_control_element.h"
#include "runtime_base/loader/mime_types.h"

namespace engine {

namespace {

using internal::ScriptTextOf;
using internal::ToWideText;

bool IsAsciiSpace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r' || unit == u'\f';
}

// Line ends become CR LF and no-break spaces plain spaces: the clipboard's plain-text form.
std::u16string ClipboardPlainText(const std::u16string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    // A line feed gets a carriage return unless it already follows one: "a\nb" becomes "a\r\nb",
    // and "a\r\nb" stays as it is. A lone carriage return is kept.
    if (unit == u'\n' && (i == 0 || text[i - 1] != u'\r')) {
      out += u"\r\n";
    } else if (unit == 0x00A0) {
      out += u' ';
    } else {
      out += unit;
    }
  }
  return out;
}

// Script interface.

DataTransfer* HolderTransfer(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // The cast relies on the signature given to the accessors and methods at installation: V8
  // refuses a receiver that was not made from this interface's template.
  return static_cast<DataTransfer*>(NativeOfWrapper(info.Holder()));
}

void DropEffectGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(ScriptTextOf(info.GetIsolate(), HolderTransfer(info)->drop_effect()));
}
void DropEffectSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "DataTransfer", "dropEffect");
  std::u16string effect;
  // When the conversion fails the effect is left unchanged; the same holds for effectAllowed
  // below.
  if (ToWideText(info.GetIsolate(), info[0], &effect, errors)) {
    HolderTransfer(info)->SetDropEffect(effect);
  }
}
void EffectAllowedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(
      ScriptTextOf(info.GetIsolate(), HolderTransfer(info)->effect_allowed()));
}
void EffectAllowedSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, "DataTransfer", "effectAllowed");
  std::u16string effect;
  if (ToWideText(info.GetIsolate(), info[0], &effect, errors)) {
    HolderTransfer(info)->SetEffectAllowed(effect);
  }
}
void TypesGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Each read builds a new frozen array, so script can neither change the list it gets nor reach
  // the stored types through it.
  std::vector<std::u16string> types = HolderTransfer(info)->Types();
  std::vector<v8::Local<v8::Value>> values;
  for (const std::u16string& type : types) values.push_back(ScriptTextOf(isolate, type));
  v8::Local<v8::Array> array = v8::Array::New(isolate, values.data(), values.size());
  array->SetIntegrityLevel(isolate->GetCurrentContext(), v8::IntegrityLevel::kFrozen).Check();
  info.GetReturnValue().Set(array);
}
void ItemsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(
      WrapNative(HolderTransfer(info)->items(), info.Holder(), info.GetIsolate()));
}

void GetDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DataTransfer", "getData");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  std::u16string type;
  if (!ToWideText(info.GetIsolate(), info[0], &type, errors)) return;
  info.GetReturnValue().Set(ScriptTextOf(info.GetIsolate(), HolderTransfer(info)->GetData(type)));
}
void SetDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DataTransfer", "setData");
  // Both arguments are converted before anything is stored, so a failing second conversion leaves
  // the data untouched.
  if (info.Length() < 2) {
    errors.ThrowTypeError(BuildArgumentCountMessage(2, static_cast<uint32_t>(info.Length())));
    return;
  }
  std::u16string type;
  std::u16string data;
  if (!ToWideText(info.GetIsolate(), info[0], &type, errors) ||
      !ToWideText(info.GetIsolate(), info[1], &data, errors)) {
    return;
  }
  HolderTransfer(info)->SetData(type, data);
}
void ClearDataMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "DataTransfer", "clearData");
  // An explicit undefined counts as no argument and clears every string item, instead of being
  // converted to the type name "undefined".
  if (info.Length() < 1 || info[0]->IsUndefined()) {
    HolderTransfer(info)->ClearData(nullptr);
    return;
  }
  std::u16string type;
  if (ToWideText(info.GetIsolate(), info[0], &type, errors)) HolderTransfer(info)->ClearData(&type);
}

constexpr uint32_t kBothWorlds = kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kBothWorldMethods = kMethodMainWorld | kMethodOtherWorlds;
// A null setter makes an attribute read-only, as for types and items.
const MemberEntry kAccessors[] = {
    {"dropEffect", &DropEffectGetter, &DropEffectSetter, nullptr, nullptr,
     kMemberOnPrototype | kBothWorlds},
    {"effectAllowed", &EffectAllowedGetter, &EffectAllowedSetter, nullptr, nullptr,
     kMemberOnPrototype | kBothWorlds},
    {"types", &TypesGetter, nullptr, nullptr, nullptr, kMemberOnPrototype | kBothWorlds},
    {"items", &ItemsGetter, nullptr, nullptr, nullptr, kMemberOnPrototype | kBothWorlds},
};
const MethodEntry kMethods[] = {
    {"getData", &GetDataMethod, 1, kMemberOnPrototype | kBothWorldMethods},
    {"setData", &SetDataMethod, 2, kMemberOnPrototype | kBothWorldMethods},
    {"clearData", &ClearDataMethod, 0, kMemberOnPrototype | kBothWorldMethods},
};

void InstallDataTransfer(v8::Isolate* isolate, const ScriptWorld& world,
                         v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "DataTransfer", {}, 2);
  // Ties the callbacks to receivers made from this template, which HolderTransfer's cast depends
  // on.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
}

}  // namespace

const WrapperTypeRecord DataTransfer::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &DataTransferTemplate,    nullptr, nullptr, nullptr,
    "DataTransfer",         kWrapperClassIdOther << 1};

v8::Local<v8::FunctionTemplate> DataTransferTemplate(v8::Isolate* isolate,
                                                     const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DataTransfer::kWrapperTypeRecord,
                                       &InstallDataTransfer);
}

// Translates an effectAllowed keyword to the operation mask of a drag. A keyword with "move" sets
// both the generic and the move bit, and DragOperationToEffectAllowed accepts either as a move. A
// word outside the list gives the private operation.
int32_t EffectAllowedToDragOperation(const std::u16string& keyword) {
  if (keyword == u"uninitialized") return kDragOperationEvery;
  if (keyword == u"none") return kDragOperationNone;
  if (keyword == u"copy") return kDragOperationCopy;
  if (keyword == u"link") return kDragOperationLink;
  if (keyword == u"move") return kDragOperationGeneric | kDragOperationMove;
  if (keyword == u"copyLink") return kDragOperationCopy | kDragOperationLink;
  if (keyword == u"copyMove") {
    return kDragOperationCopy | kDragOperationGeneric | kDragOperationMove;
  }
  if (keyword == u"linkMove") {
    return kDragOperationLink | kDragOperationGeneric | kDragOperationMove;
  }
  if (keyword == u"all") return kDragOperationEvery;
  return kDragOperationPrivate;
}

std::u16string DragOperationToEffectAllowed(int32_t operation) {
  bool moves = (operation & (kDragOperationGeneric | kDragOperationMove)) != 0;
  bool copies = (operation & kDragOperationCopy) != 0;
  bool links = (operation & kDragOperationLink) != 0;
  // The combinations are tested from widest to narrowest, since a single test such as the one for
  // copy also holds for a mask with more bits. Copy with link gives "copyLink", not "copy".
  if (operation == kDragOperationEvery || (moves && copies && links)) return u"all";
  if (moves && copies) return u"copyMove";
  if (moves && links) return u"linkMove";
  if (copies && links) return u"copyLink";
  if (moves) return u"move";
  if (copies) return u"copy";
  if (links) return u"link";
  return u"none";
}

// Trims ASCII white space, lowercases and maps the two short names, so " Text " becomes the
// plain-text type. Types it does not know come back trimmed and lowercased.
std::u16string NormalizeDataTransferType(const std::u16string& type, bool* is_url) {
  size_t start = 0;
  size_t end = type.size();
  while (start < end && IsAsciiSpace(type[start])) ++start;
  while (end > start && IsAsciiSpace(type[end - 1])) --end;
  std::u16string clean = type.substr(start, end - start);
  for (char16_t& unit : clean) {
    // Changes ASCII letters alone; other characters keep their case.
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + (u'a' - u'A'));
  }
  // Cleared first, so the flag is set for the short name "url" and for no other spelling.
  if (is_url != nullptr) *is_url = false;
  const std::u16string plain = kMimeTypeTextPlain;
  // The comparison includes the semicolon, so the plain type with parameters after it is reduced
  // to the plain type, but a longer type name that merely begins the same way is not.
  if (clean == u"text" || clean.compare(0, plain.size() + 1, plain + u";") == 0) return plain;
  if (clean == u"url") {
    if (is_url != nullptr) *is_url = true;
    return kMimeTypeTextUriList;
  }
  return clean;
}

DataTransfer::DataTransfer(int32_t transfer_type, int32_t access_mode, NativeDataObject* data)
    : transfer_type_(transfer_type),
      mode_(access_mode),
      drop_effect_(u"uninitialized"),
      effect_allowed_(u"uninitialized"),
      data_(data) {}

DataTransfer* DataTransfer::CreateWritable() {
  auto* transfer = MakeGarbageCollected<DataTransfer>(kCopyAndPaste, kDataTransferWritable,
                                                      NativeDataObject::Create());
  // Set directly on the members, replacing the "uninitialized" the constructor stores in both.
  transfer->drop_effect_ = u"none";
  transfer->effect_allowed_ = u"none";
  return transfer;
}

// The data object, the drag image element and the item list are collected objects, so they are
// reported here to stay alive as long as the transfer does.
void DataTransfer::Trace(GcTracer* tracer) const {
  tracer->TraceMember(data_);
  tracer->TraceMember(drag_image_element_);
  tracer->TraceMember(items_);
}

void DataTransfer::SetDropEffect(const std::u16string& effect) {
  // Any other word is ignored and the former effect stays.
  if (effect != u"none" && effect != u"copy" && effect != u"link" && effect != u"move") return;
  drop_effect_ = effect;
}

void DataTransfer::SetEffectAllowed(const std::u16string& effect) {
  if (!CanWriteData()) return;
  // The round trip through the mask stores a normalized keyword: "copyMove" comes back as itself,
  // while "uninitialized" is stored as "all".
  effect_allowed_ = DragOperationToEffectAllowed(EffectAllowedToDragOperation(effect));
}

std::vector<std::u16string> DataTransfer::Types() const {
  // The types have their own access check, apart from the one for data, so a transfer can show
  // which types it holds without giving out their content.
  if (!CanReadTypes() || data_ == nullptr) return {};
  return data_->Types();
}

TransferFileList* DataTransfer::Files() const {
  // A new list is made for each call and is returned empty, not null, when reading is not allowed.
  auto* files = MakeGarbageCollected<TransferFileList>();
  if (!CanReadData() || data_ == nullptr) return files;
  for (const NativeDataObject::ItemPtr& item : data_->items()) {
    if (item->kind() != NativeDataObjectItem::kFileKind) continue;
    File* file = item->GetAsFile();
    if (file != nullptr && file->IsFile()) files->Append(file);
  }
  return files;
}

std::u16string DataTransfer::GetData(const std::u16string& type) const {
  if (!CanReadData() || data_ == nullptr) return u"";
  bool is_url = false;
  std::u16string normalized = NormalizeDataTransferType(type, &is_url);
  // The short name "url" asks the data object for its URL, with null for the title as it is not
  // wanted, rather than for the raw URI list.
  if (is_url) return data_->UrlAndTitle(nullptr);
  return data_->GetData(normalized);
}

void DataTransfer::SetData(const std::u16string& type, const std::u16string& data) {
  if (!CanWriteData() || data_ == nullptr) return;
  // No URL flag is asked for here, so data set under "url" is stored as the URI list type.
  data_->SetData(NormalizeDataTransferType(type), data);
}

void DataTransfer::ClearData(const std::u16string* type) {
  if (!CanWriteData() || data_ == nullptr) return;
  if (type != nullptr) {
    data_->ClearData(NormalizeDataTransferType(*type));
    return;
  }
  // Walks backwards so that a removal does not shift the items still to be visited. With string,
  // file, string it removes index 2, passes over 1 and removes 0, which leaves the file.
  for (uint32_t i = data_->item_count(); i > 0; --i) {
    if (data_->items()[i - 1]->kind() == NativeDataObjectItem::kStringKind)
      data_->RemoveItem(i - 1);
  }
}

void DataTransfer::SetDragImage(Node* element, int32_t x, int32_t y) {
  // Outside a drag, or when the access mode forbids it, the call has no effect and the former
  // image stays.
  if (transfer_type_ != kDragAndDrop || !CanSetDragImage()) return;
  // FIXME: a disconnected image element gives its image resource instead, once image elements
  // and their resources exist; every element is the drag image element until then.
  drag_image_element_ = element;
  drag_x_ = x;
  drag_y_ = y;
}

DataTransferItemList* DataTransfer::items() {
  // Made on first use and kept, so later calls return the same list.
  if (items_ == nullptr) items_ = MakeGarbageCollected<DataTransferItemList>(this);
  return items_;
}

void DataTransfer::ClearDragImage() {
  drag_image_element_ = nullptr;
  drag_x_ = 0;
  drag_y_ = 0;
}

// Stores the address three ways: as a URL with its title, as plain text, and as the markup of the
// node with the address as its base. Without a node the markup is empty.
void DataTransfer::WriteUrl(const Node* node, const std::string& url, const std::u16string& title) {
  if (data_ == nullptr) return;
  std::u16string wide_url = base::ConvertUtf8ToWide(base::StringSpan(url.data(), url.size()));
  data_->SetUrlAndTitle(wide_url, title);
  data_->SetData(kMimeTypeTextPlain, wide_url);
  data_->SetHtmlAndBaseUrl(node == nullptr ? u"" : SerializeNodeSubtree(node, true, true), url);
}

void DataTransfer::WriteSelection(SelectionOwner& selection) {
  if (data_ == nullptr) return;
  Document* document = selection.document();
  if (document == nullptr) return;
  // Brings the selection up to date before its start is examined and its markup and text are read.
  const DisplaySelection& shown = selection.DisplaySelectionAfterUpdate();
  // The markup of a text control's inside is the control's own business: only its text goes.
  if (TextControlHostOf(shown.start().ContainerNode()) == nullptr) {
    data_->SetHtmlAndBaseUrl(internal::WideTextOf(selection.SelectedMarkupForClipboard()),
                             document->url());
  }
  data_->SetData(kMimeTypeTextPlain,
                 ClipboardPlainText(internal::WideTextOf(selection.SelectedTextForClipboard())));
}

void DataTransfer::DeclareAndWriteDragImage(Element* element,
                                            const runtime_base::ParsedUrl& link_url,
                                            const runtime_base::ParsedUrl& image_url,
                                            const std::u16string& title) {
  if (data_ == nullptr || element == nullptr) return;
  // The link wins over the image: a linked image is offered under the link's address, and an image
  // without a usable link under its own.
  const runtime_base::ParsedUrl& url =
      link_url.is_valid() && !link_url.is_empty() ? link_url : image_url;
  const std::string text(url.text());
  data_->SetUrlAndTitle(base::ConvertUtf8ToWide(base::StringSpan(text.data(), text.size())), title);
  // The image data keeps the image's own address, even where the URL and the markup's base use the
  // link.
  WriteImageToDataObject(*data_, element, std::string(image_url.text()));
  data_->SetHtmlAndBaseUrl(SerializeNodeSubtree(element, true, true), text);
}

// Adds the image's encoded bytes as they were loaded, without encoding them again. It adds nothing
// unless the element is an image with a layout node, finished loading, a size above zero and bytes
// to give.
void WriteImageToDataObject(NativeDataObject& data, Element* element,
                            const std::string& image_url) {
  ImageElement* image = ToImageElement(element);
  if (image == nullptr || element->GetLayoutNode() == nullptr) return;
  StyleImageContent* content = image->image_content();
  if (content == nullptr || content->LoadingState() != StyleImageContent::kLoaded) return;
  const gfx2d::ISize size = content->ImageSize();
  if (size.width <= 0 || size.height <= 0) return;
  std::shared_ptr<const std::string> bytes = content->EncodedData();
  if (bytes == nullptr || bytes->empty()) return;
  std::u16string extension;
  // The first extension listed for the MIME type is used; an unlisted type leaves it empty and the
  // bytes are still added.
  const std::vector<std::string> extensions =
      runtime_base::GetExtensionsForMimeType(content->MimeType());
  if (!extensions.empty()) {
    extension = base::ConvertUtf8ToWide(
        base::StringSpan(extensions.front().data(), extensions.front().size()));
  }
  // Hands over this function's reference to the bytes; the buffer itself is not copied by the
  // move.
  data.AddSharedBuffer(std::move(bytes), image_url, extension, u"");
}

}  // namespace engine

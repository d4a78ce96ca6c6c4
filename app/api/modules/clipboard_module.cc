#include "app/api/modules/clipboard_module.h"

#include <node_buffer.h>
#include <v8-container.h>
#include <v8-function.h>
#include <v8-isolate.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/api/binding/argument_cursor.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/image/app_image.h"
#include "app/api/image/image_loading.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/ui/clipboard.h"

namespace app {

namespace {

using runtime_base::Clipboard;
using runtime_base::ClipboardWriteBatch;

constexpr char kModuleName[] = "clipboard";
// Keys of the combined write's data object and of the bookmark object.
constexpr char kTextKey[] = "text";
constexpr char kBookmarkKey[] = "bookmark";
constexpr char kRichTextKey[] = "rtf";
constexpr char kMarkupKey[] = "html";
constexpr char kImageKey[] = "image";
constexpr char kTitleKey[] = "title";
constexpr char kAddressKey[] = "url";
constexpr char kNotABufferMessage[] = "Data must be a Buffer object";

const BuiltinModuleRecord kClipboardModule = {kModuleName, &InstallClipboardModule};

v8::Local<v8::Value> ReadAvailableFormats(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  std::vector<std::u16string> names;
  Clipboard::ReadAvailableFormats(ReadClipboardTypeArgument(cursor), &names);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    if (array->Set(context, static_cast<uint32_t>(i), MakeScriptWideString(isolate, names[i]))
            .IsNothing()) {
      break;
    }
  }
  return array;
}

bool HasFormat(const std::string& name, ArgumentCursor* cursor) {
  uint32_t format = Clipboard::FormatFromName(name);
  return Clipboard::IsFormatAvailable(format, ReadClipboardTypeArgument(cursor));
}

std::string ReadData(const std::string& name) {
  std::string bytes;
  Clipboard::ReadData(Clipboard::FormatFromName(name), &bytes);
  return bytes;
}

v8::Local<v8::Value> ReadBuffer(v8::Isolate* isolate, const std::string& name) {
  std::string bytes = ReadData(name);
  v8::Local<v8::Object> buffer;
  if (!node::Buffer::Copy(isolate, bytes.data(), bytes.size()).ToLocal(&buffer)) return {};
  return buffer;
}

std::u16string ReadText(ArgumentCursor* cursor) {
  int32_t type = ReadClipboardTypeArgument(cursor);
  std::u16string text;
  if (Clipboard::IsFormatAvailable(Clipboard::UnicodeTextFormat(), type)) {
    Clipboard::ReadText(type, &text);
    return text;
  }
  if (Clipboard::IsFormatAvailable(Clipboard::PlainTextFormat(), type)) {
    // Each byte becomes one unit (bytes above 0x7f as the same Latin-1 code points).
    std::string bytes;
    Clipboard::ReadAsciiText(type, &bytes);
    for (char byte : bytes) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
  }
  return text;
}

std::u16string ReadRichText(ArgumentCursor* cursor) {
  std::string bytes;
  Clipboard::ReadRtf(ReadClipboardTypeArgument(cursor), &bytes);
  return base::ConvertUtf8ToWide(bytes);
}

std::u16string ReadMarkup(ArgumentCursor* cursor) {
  std::u16string markup;
  std::string address;
  uint32_t start = 0, end = 0;
  Clipboard::ReadHtml(ReadClipboardTypeArgument(cursor), &markup, &address, &start, &end);
  // The offsets are clamped to the markup, whatever the record said.
  size_t from = std::min<size_t>(start, markup.size());
  size_t count = end >= start ? end - start : 0;
  return markup.substr(from, std::min(count, markup.size() - from));
}

v8::Local<v8::Value> ReadBookmark(v8::Isolate* isolate) {
  std::u16string title;
  std::string address;
  Clipboard::ReadBookmark(&title, &address);
  ScriptDictionary object = ScriptDictionary::Create(isolate);
  object.SetWideString(kTitleKey, title);
  object.SetString(kAddressKey, address);
  return object.GetHandle();
}

v8::Local<v8::Value> ReadImage(ArgumentCursor* cursor) {
  gfx2d::Bitmap bitmap;
  Clipboard::ReadImage(ReadClipboardTypeArgument(cursor), &bitmap);
  return AppImage::Wrap(cursor->isolate(), runtime_base::ImageValue::FromBitmap(bitmap)).first;
}

void WriteText(const std::u16string& text, ArgumentCursor* cursor) {
  ClipboardWriteBatch writer(ReadClipboardTypeArgument(cursor));
  writer.WriteText(text);
}

void WriteRichText(const std::string& text, ArgumentCursor* cursor) {
  ClipboardWriteBatch writer(ReadClipboardTypeArgument(cursor));
  writer.WriteRtf(text);
}

void WriteMarkup(const std::u16string& markup, ArgumentCursor* cursor) {
  ClipboardWriteBatch writer(ReadClipboardTypeArgument(cursor));
  writer.WriteHtml(markup, std::string());
}

void WriteBookmark(const std::u16string& title, const std::string& address,
                   ArgumentCursor* cursor) {
  ClipboardWriteBatch writer(ReadClipboardTypeArgument(cursor));
  writer.WriteBookmark(title, address);
}

void WriteImage(ArgumentCursor* cursor) {
  runtime_base::ImageValue image;
  if (!ConvertImageValueParameter(cursor, 0, &image)) return;  // thrown
  ClipboardWriteBatch writer(ReadClipboardTypeArgument(cursor));
  gfx2d::Bitmap bitmap = image.GetBitmap();
  // Bitmaps of the colour types other than the native one are written from a copy of their own.
  int32_t type = static_cast<int32_t>(bitmap.color_type());
  gfx2d::Bitmap copy;
  bool copied = (type >= 1 && type <= 5) || type == 7 || type == 8
                    ? bitmap.CopyTo(bitmap.color_type(), &copy)
                    : false;
  writer.WriteImage(copied ? copy : image.GetBitmap());
}

void WriteBuffer(const std::string& name, v8::Local<v8::Value> value, ArgumentCursor* cursor) {
  if (!node::Buffer::HasInstance(value)) {
    ThrowErrorKindB(cursor->isolate(), kNotABufferMessage);
    return;
  }
  ClipboardWriteBatch writer(ReadClipboardTypeArgument(cursor));
  uint32_t format = Clipboard::FormatFromName(name);
  writer.WriteData(format, std::string(node::Buffer::Data(value),
                                       static_cast<uint32_t>(node::Buffer::Length(value))));
}

void Write(const ScriptDictionary& data, ArgumentCursor* cursor) {
  ClipboardWriteBatch writer(ReadClipboardTypeArgument(cursor));
  std::u16string text;
  if (data.GetWideString(kTextKey, &text)) {
    writer.WriteText(text);
    std::u16string title;
    if (data.GetWideString(kBookmarkKey, &title)) {
      writer.WriteBookmark(title, base::ConvertWideToUtf8(text));
    }
  }
  std::u16string rich_text;
  if (data.GetWideString(kRichTextKey, &rich_text)) {
    writer.WriteRtf(base::ConvertWideToUtf8(rich_text));
  }
  std::u16string markup;
  if (data.GetWideString(kMarkupKey, &markup)) writer.WriteHtml(markup, std::string());
  runtime_base::ImageValue image;
  if (GetImageValue(data, kImageKey, &image)) writer.WriteImage(image.GetBitmap());
}

void Clear(ArgumentCursor* cursor) { Clipboard::Clear(ReadClipboardTypeArgument(cursor)); }

std::u16string ReadFindText() { return std::u16string(); }
void WriteFindText(const std::u16string&) {}

}  // namespace

int32_t ReadClipboardTypeArgument(ArgumentCursor* cursor) {
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    return runtime_base::kClipboardBufferStandard;
  }
  std::string name;
  if (!ScriptValueToUtf8String(cursor->PeekNext(), &name)) {
    return runtime_base::kClipboardBufferStandard;
  }
  cursor->Advance();
  return name == kSelectionClipboardName ? runtime_base::kClipboardBufferSelection
                                         : runtime_base::kClipboardBufferStandard;
}

void RegisterClipboardModule() { RegisterBuiltinModule(&kClipboardModule); }

void InstallClipboardModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                            v8::Local<v8::Context> context) {
  SetModuleFunction(context, exports, "availableFormats", &ReadAvailableFormats);
  SetModuleFunction(context, exports, "has", &HasFormat);
  SetModuleFunction(context, exports, "read", &ReadData);
  SetModuleFunction(context, exports, "write", &Write);
  SetModuleFunction(context, exports, "readText", &ReadText);
  SetModuleFunction(context, exports, "writeText", &WriteText);
  SetModuleFunction(context, exports, "readRTF", &ReadRichText);
  SetModuleFunction(context, exports, "writeRTF", &WriteRichText);
  SetModuleFunction(context, exports, "readHTML", &ReadMarkup);
  SetModuleFunction(context, exports, "writeHTML", &WriteMarkup);
  SetModuleFunction(context, exports, "readBookmark", &ReadBookmark);
  SetModuleFunction(context, exports, "writeBookmark", &WriteBookmark);
  SetModuleFunction(context, exports, "readImage", &ReadImage);
  SetModuleFunction(context, exports, "writeImage", &WriteImage);
  SetModuleFunction(context, exports, "readFindText", &ReadFindText);
  SetModuleFunction(context, exports, "writeFindText", &WriteFindText);
  SetModuleFunction(context, exports, "readBuffer", &ReadBuffer);
  SetModuleFunction(context, exports, "writeBuffer", &WriteBuffer);
  SetModuleFunction(context, exports, "clear", &Clear);
  SetModuleFunction(context, exports, "readRtf", &ReadRichText);
  SetModuleFunction(context, exports, "writeRtf", &WriteRichText);
  SetModuleFunction(context, exports, "readHtml", &ReadMarkup);
  SetModuleFunction(context, exports, "writeHtml", &WriteMarkup);
}

}  // namespace app

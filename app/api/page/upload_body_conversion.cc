#include "app/api/page/upload_body_conversion.h"

#include <sys/stat.h>

#include <cmath>
#include <utility>

#include "app/api/binding/value_conversion.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace app {

namespace {

constexpr char kTypeKey[] = "type";
constexpr char kBytesType[] = "rawData";
constexpr char kFileType[] = "file";
constexpr char kFileSystemType[] = "fileSystem";
constexpr char kBlobType[] = "blob";
constexpr char kBytesKey[] = "bytes";
constexpr char kFilePathKey[] = "filePath";
constexpr char kFileSystemUrlKey[] = "fileSystemURL";
constexpr char kBlobIdKey[] = "blobUUID";
constexpr char kOffsetKey[] = "offset";
constexpr char kLengthKey[] = "length";
constexpr char kModificationTimeKey[] = "modificationTime";

// The largest whole number a double holds exactly.
constexpr double kMaxExactDouble = 9007199254740992.0;

// Note: offsets and lengths are doubles, not 32-bit integers, so ranges past 4 GiB read back
// whole.
void StoreRange(const PageUploadElement& element, base::ValueDictionary* record) {
  record->StoreDoubleForKey(kOffsetKey, static_cast<double>(element.offset));
  record->StoreDoubleForKey(kLengthKey, element.length == PageUploadElement::kToEndOfFile
                                            ? -1.0
                                            : static_cast<double>(element.length));
  // The null time reads as 0.
  record->StoreDoubleForKey(kModificationTimeKey, element.modification_time.ToUnixSecondsDouble());
}

std::unique_ptr<base::ValueDictionary> ElementToRecord(const PageUploadElement& element) {
  auto record = std::make_unique<base::ValueDictionary>();
  switch (element.kind) {
    case PageUploadElement::kBytes:
      record->StoreStringForKey(kTypeKey, kBytesType);
      record->StoreForKey(kBytesKey, std::make_unique<base::Value>(element.bytes));
      break;
    case PageUploadElement::kFile:
      record->StoreStringForKey(kTypeKey, kFileType);
      record->StoreStringForKey(kFilePathKey, base::ConvertWideToUtf8(element.file_path));
      StoreRange(element, record.get());
      break;
    case PageUploadElement::kFileSystemUrl:
      record->StoreStringForKey(kTypeKey, kFileSystemType);
      record->StoreStringForKey(kFileSystemUrlKey, element.file_system_url);
      StoreRange(element, record.get());
      break;
    case PageUploadElement::kBlob:
      record->StoreStringForKey(kTypeKey, kBlobType);
      record->StoreStringForKey(kBlobIdKey, element.blob_id);
      break;
  }
  return record;
}

// A whole number in [0, 2^53], or -1 where `allow_to_end`; a missing key keeps `*out`.
bool ReadRangeNumber(const base::ValueDictionary& record, const char* key, bool allow_to_end,
                     uint64_t* out) {
  const base::Value* value = nullptr;
  if (!record.LookupForKey(key, &value)) return true;
  if (value->type() != base::Value::kInteger && value->type() != base::Value::kDouble) {
    return false;
  }
  const double number = value->NumberAsDouble();
  if (allow_to_end && number == -1) {
    *out = PageUploadElement::kToEndOfFile;
    return true;
  }
  if (!(number >= 0 && number <= kMaxExactDouble) || std::floor(number) != number) return false;
  *out = static_cast<uint64_t>(number);
  return true;
}

bool ReadRange(const base::ValueDictionary& record, PageUploadElement* element) {
  double seconds = 0;
  const base::Value* time = nullptr;
  if (record.LookupForKey(kModificationTimeKey, &time) &&
      (time->type() == base::Value::kInteger || time->type() == base::Value::kDouble)) {
    seconds = time->NumberAsDouble();
  }
  element->modification_time = base::WallTime::FromUnixSecondsDouble(seconds);
  return ReadRangeNumber(record, kOffsetKey, false, &element->offset) &&
         ReadRangeNumber(record, kLengthKey, true, &element->length);
}

std::string StringOf(const base::ValueDictionary& record, const char* key) {
  std::string text;
  record.LookupStringForKey(key, &text);
  return text;
}

// Appends the element a record describes; false when the record does not read.
bool AppendRecord(const base::ValueDictionary& record, PageUploadBody* body) {
  const std::string type = StringOf(record, kTypeKey);
  PageUploadElement element;
  if (type == kBytesType) {
    const base::Value* bytes = nullptr;
    const std::vector<uint8_t>* data = nullptr;
    // Note: raw data without binary bytes is refused, not sent as an empty part.
    if (!record.LookupForKey(kBytesKey, &bytes) || !bytes->AsBinary(&data)) return false;
    element.kind = PageUploadElement::kBytes;
    element.bytes = *data;
  } else if (type == kFileType) {
    element.kind = PageUploadElement::kFile;
    element.file_path = base::ConvertUtf8ToWide(StringOf(record, kFilePathKey));
    if (!ReadRange(record, &element)) return false;
  } else if (type == kFileSystemType) {
    element.kind = PageUploadElement::kFileSystemUrl;
    element.file_system_url = StringOf(record, kFileSystemUrlKey);
    if (!ReadRange(record, &element)) return false;
  } else if (type == kBlobType) {
    element.kind = PageUploadElement::kBlob;
    element.blob_id = StringOf(record, kBlobIdKey);
  } else {
    return true;  // a type this side does not know is skipped
  }
  body->elements.push_back(std::move(element));
  return true;
}

}  // namespace

v8::Local<v8::Value> UploadBodyToScript(v8::Isolate* isolate, const PageUploadBody* body) {
  if (body == nullptr) return v8::Null(isolate);
  base::ValueList records;
  for (const PageUploadElement& element : body->elements) {
    records.AddLast(ElementToRecord(element));
  }
  return ToScriptValue(isolate, records);
}

bool ScriptToUploadBody(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        std::shared_ptr<PageUploadBody>* slot) {
  base::ValueList records;
  if (!ToValueList(isolate, value, &records)) return false;
  auto body = std::make_shared<PageUploadBody>();
  *slot = body;
  for (const base::Value& entry : records) {
    const base::ValueDictionary* record = nullptr;
    if (!entry.AsDictionary(&record)) return false;
    if (!AppendRecord(*record, body.get())) return false;
  }
  return true;
}

bool ToUploadData(const PageUploadBody& body, std::shared_ptr<runtime_base::UploadData>* out) {
  auto data = std::make_shared<runtime_base::UploadData>();
  for (const PageUploadElement& element : body.elements) {
    switch (element.kind) {
      case PageUploadElement::kBytes:
        data->AppendBytes(std::string(element.bytes.begin(), element.bytes.end()));
        break;
      case PageUploadElement::kFile: {
        std::string path = base::ConvertWideToUtf8(element.file_path);
        uint64_t length = element.length;
        if (length == PageUploadElement::kToEndOfFile) {
          struct stat info;
          if (stat(path.c_str(), &info) != 0) return false;
          const uint64_t size = static_cast<uint64_t>(info.st_size);
          length = size > element.offset ? size - element.offset : 0;
        }
        data->AppendFileRange(std::move(path), element.offset, length);
        break;
      }
      case PageUploadElement::kBlob:
      case PageUploadElement::kFileSystemUrl:
        return false;
    }
  }
  *out = std::move(data);
  return true;
}

}  // namespace app

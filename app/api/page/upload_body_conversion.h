// Request bodies between scripts and pages: the body of a page's outgoing request shown to
// scripts as a list of element records, and a script's list read back into a body (a load with
// a body, for instance).
//
//   v8::Local<v8::Value> records = app::UploadBodyToScript(isolate, body.get());
//   // [{type: 'rawData', bytes: <Buffer>}, {type: 'file', filePath: '/tmp/a', offset: 0,
//   //   length: -1, modificationTime: 0}, ...]
//   std::shared_ptr<app::PageUploadBody> read;
//   if (!app::ScriptToUploadBody(isolate, script_value, &read)) ...refuse the argument
//
// Record types: "rawData" (bytes), "file" (filePath, offset, length, modificationTime in seconds
// since 1970, 0 for none), "fileSystem" (fileSystemURL and the same range fields) and "blob"
// (blobUUID). Offsets and lengths are whole numbers kept to 64 bits (numbers in scripts, exact up
// to 2^53); a length of -1 reads to the end of the file. Engine thread only; a body is immutable
// once shared.

#ifndef APP_API_PAGE_UPLOAD_BODY_CONVERSION_H_
#define APP_API_PAGE_UPLOAD_BODY_CONVERSION_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-value.h>

#include "base/time/time_values.h"
#include "runtime_base/loader/upload_data.h"

namespace app {

struct PageUploadElement {
  enum Kind : int32_t { kBytes = 0, kFile = 2, kBlob = 3, kFileSystemUrl = 4 };
  static constexpr uint64_t kToEndOfFile = UINT64_MAX;

  Kind kind = kBytes;
  std::vector<uint8_t> bytes;
  std::u16string file_path;
  std::string file_system_url;
  std::string blob_id;
  uint64_t offset = 0;
  uint64_t length = kToEndOfFile;
  base::WallTime modification_time;
};

struct PageUploadBody {
  std::vector<PageUploadElement> elements;
};

// Null for no body; else one record per element, in order (an element of another kind gives an
// empty record).
v8::Local<v8::Value> UploadBodyToScript(v8::Isolate* isolate, const PageUploadBody* body);

// Reads a script list of records into a new body stored in `*slot` (releasing the one it held).
// Records of unknown types are skipped. False, with `*slot` untouched, when the value is no
// list; false, with the elements read so far in the new body, when an entry is no record or a
// record's bytes, offset or length do not read.
bool ScriptToUploadBody(v8::Isolate* isolate, v8::Local<v8::Value> value,
                        std::shared_ptr<PageUploadBody>* slot);

// The loader's form of a body: bytes and file ranges (a range to the end of the file takes the
// file's present size). False for a blob or file-system element, or a file that cannot be read
// to find its size.
bool ToUploadData(const PageUploadBody& body, std::shared_ptr<runtime_base::UploadData>* out);

}  // namespace app

#endif  // APP_API_PAGE_UPLOAD_BODY_CONVERSION_H_

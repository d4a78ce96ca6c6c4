// DocumentStream: a fetched document handed to the page that shows it: the stream's own address
// (under which the page reads it), the address the document came from, its MIME type, its
// response headers and its bytes.
//
//   auto stream = std::make_unique<runtime_base::DocumentStream>();
//   stream->handle_url = runtime_base::MakeDocumentStreamUrl(ParsedUrl("kiln://doc-viewer/"));
//   stream->address = response.final_url;
//
// A plain record: it belongs to one thread at a time and is handed over whole. The headers are
// shared and never changed once set (null: the response had none).

#ifndef RUNTIME_BASE_LOADER_DOCUMENT_STREAM_H_
#define RUNTIME_BASE_LOADER_DOCUMENT_STREAM_H_

#include <memory>
#include <string>

#include "runtime_base/loader/response_headers.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

struct DocumentStream {
  ParsedUrl handle_url;
  ParsedUrl address;
  std::string mime_type;
  std::shared_ptr<const ResponseHeaders> response_headers;
  std::string body;
};

// A new stream address below `origin` ("<origin>stream/<n>", n unique in the process); any
// thread.
ParsedUrl MakeDocumentStreamUrl(const ParsedUrl& origin);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_DOCUMENT_STREAM_H_

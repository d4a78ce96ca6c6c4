// Form body writers: the byte-level pieces of request bodies that forms send: the key-value pair
// encoders of the URL-encoded and plain-text types, and the boundary and part headers of
// multipart form data.
//
//   std::string body;
//   runtime_base::AppendFormPair(runtime_base::FormEncodingType::kUrlEncoded, "a b", "c&d", &body);
//   // "a+b=c%26d"
//   std::string boundary = runtime_base::MakeMultipartBoundary();
//   runtime_base::BeginMultipartPart(boundary, "field", &header);
//   runtime_base::AddMultipartFileName("a.txt", &header);
//   runtime_base::AddMultipartContentType("text/plain", &header);
//   runtime_base::FinishMultipartHeader(&header);
//
// Names, values and file names arrive as bytes already in the form's encoding. Pure, but for the
// boundary's random part; any thread.

#ifndef RUNTIME_BASE_LOADER_FORM_BODY_WRITERS_H_
#define RUNTIME_BASE_LOADER_FORM_BODY_WRITERS_H_

#include <string>
#include <string_view>

namespace runtime_base {

enum class FormEncodingType {
  kUrlEncoded,  // application/x-www-form-urlencoded
  kMultipart,   // multipart/form-data
  kPlainText,   // text/plain
};

// Appends one pair: URL-encoded as name=value joined by '&' (spaces as '+', every byte outside
// the letters, digits and "*-._" percent-encoded, line breaks as %0D%0A); plain text as
// name=value CR LF. Multipart has no pairs: it appends nothing.
void AppendFormPair(FormEncodingType type, std::string_view name, std::string_view value,
                    std::string* body);

// A new boundary: "----FormBoundary" and 16 random letters and digits.
std::string MakeMultipartBoundary();

// "--boundary" CR LF and the part's disposition with its name.
void BeginMultipartPart(std::string_view boundary, std::string_view name, std::string* header);
// `; filename="..."` on the disposition line.
void AddMultipartFileName(std::string_view file_name, std::string* header);
// CR LF "Content-Type: type".
void AddMultipartContentType(std::string_view content_type, std::string* header);
// The blank line that ends a part's header.
void FinishMultipartHeader(std::string* header);
// "--boundary--" CR LF when `is_last`, else the plain boundary line.
void AppendMultipartBoundaryLine(std::string_view boundary, bool is_last, std::string* body);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_FORM_BODY_WRITERS_H_

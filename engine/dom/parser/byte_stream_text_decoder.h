// ByteStreamTextDecoder: turns the bytes of one loaded resource (markup, a style sheet, XML or
// plain text), given chunk by chunk, into engine text, deciding the encoding on the way.
//
//   engine::ByteStreamTextDecoder decoder("text/html", runtime_base::Latin1Encoding(),
//                                         engine::kDetectAll, "https://a.example/");
//   engine::RefString text = decoder.Decode(bytes, n);   // empty while undecided
//   text = decoder.Flush();                              // the rest, at the end of the data
//
// The encoding comes from, in this order: a byte-order mark; for style sheets a leading
// @charset rule; for XML (and markup) a leading XML declaration or the UTF-16/UTF-32 forms of its
// first characters; for markup the meta prescan over the document's first 1024 bytes; and, when
// allowed, the content detector. Until the answer is known the bytes wait in a buffer and Decode
// returns the empty string; nothing is lost, since Flush decodes what still waits. Markup text is
// held back until the prescan has decided, so a document is decoded in one encoding from its
// first byte; a declaration found later by the tree builder goes through
// ChangeEncodingForLateDeclaration, which switches only when that changes nothing already
// decoded. Bytes invalid in the encoding become U+FFFD and set saw_error(). One resource's, on
// its loader's thread.

#ifndef ENGINE_DOM_PARSER_BYTE_STREAM_TEXT_DECODER_H_
#define ENGINE_DOM_PARSER_BYTE_STREAM_TEXT_DECODER_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/text/meta_charset_prescan.h"
#include "runtime_base/text/text_codec.h"
#include "runtime_base/text/text_encoding.h"

namespace engine {

// Content types.
inline constexpr int32_t kDecoderPlainText = 0;
inline constexpr int32_t kDecoderHtml = 1;
inline constexpr int32_t kDecoderXml = 2;
inline constexpr int32_t kDecoderCss = 3;

// Where the encoding came from.
enum EncodingSource : int32_t {
  kEncodingFromDefault = 0,
  kEncodingFromByteOrderMark = 1,
  kEncodingFromContentDetection = 2,
  kEncodingFromXmlDeclaration = 3,
  kEncodingFromMetaTag = 4,
  kEncodingFromCssCharset = 5,
  kEncodingFromCaller = 6,
  kEncodingFromParentFrame = 7,
};

// Detection options: everything; everything but content detection; that, honouring only the
// UTF-8 byte-order mark.
inline constexpr int32_t kDetectAll = 0;
inline constexpr int32_t kDetectNoContentDetection = 1;
inline constexpr int32_t kDetectOnlyUtf8Mark = 2;

class ByteStreamTextDecoder {
 public:
  // Content type from `mime_type`; the encoding is UTF-8 for XML, else `default_encoding`, or
  // windows-1252 when that is invalid.
  ByteStreamTextDecoder(const std::string& mime_type, runtime_base::TextEncoding default_encoding,
                        int32_t detection_option, const std::string& hint_url);
  ~ByteStreamTextDecoder();
  ByteStreamTextDecoder(const ByteStreamTextDecoder&) = delete;
  ByteStreamTextDecoder& operator=(const ByteStreamTextDecoder&) = delete;

  // 3 text/css, 1 text/html, 2 XML types, else 0.
  static int32_t DetermineContentType(const std::string& mime_type);

  // Takes `encoding` with `source` (see the rules in the .cc); an invalid one changes nothing.
  void SetEncoding(runtime_base::TextEncoding encoding, EncodingSource source);
  // The parent frame's encoding, given to the content detector.
  void SetHintEncoding(const char* name) { hint_encoding_ = name; }

  // The text of the next chunk (possibly empty while the encoding is undecided).
  RefString Decode(const uint8_t* bytes, size_t length);
  // The text of everything still waiting, at the end of the data.
  RefString Flush();
  // Decode and Flush with the text appended to `*out` as a run of non-empty pieces in order, to
  // be read one after another: each piece is 8-bit when its characters fit, so that text with a
  // few wide characters among long Latin-1 runs stays mostly 8-bit (Decode and Flush widen the
  // whole chunk for one such character).
  void DecodeInto(const uint8_t* bytes, size_t length, std::vector<RefString>* out);
  void FlushInto(std::vector<RefString>* out);

  // The tree builder met a declaration the prescan did not see (the HTML Standard's "change the
  // encoding"): the same encoding, or any while the encoding is certain, only makes it certain;
  // another one is taken when every byte decoded so far was ASCII and both encodings read ASCII
  // alike (nothing decoded changes). True when the encoding changed; false when the declaration
  // could not be honoured without decoding the document again.
  [[nodiscard]] bool ChangeEncodingForLateDeclaration(runtime_base::TextEncoding encoding);
  // The encoding of the last late declaration that only decoding the document again could honour
  // (invalid when there was none): the text decoded so far reads differently in it.
  runtime_base::TextEncoding encoding_to_decode_again() const { return encoding_to_decode_again_; }

  runtime_base::TextEncoding encoding() const { return encoding_; }
  EncodingSource source() const { return source_; }
  int32_t content_type() const { return content_type_; }
  bool saw_error() const { return saw_error_; }
  bool meta_done() const { return meta_done_; }
  size_t buffered_byte_count() const { return buffer_.size(); }

 private:
  size_t CheckForByteOrderMark(const uint8_t* bytes, size_t length);
  bool CheckForCssCharset(const uint8_t* bytes, size_t length, bool* moved);
  bool CheckForXmlCharset(const uint8_t* bytes, size_t length, bool* moved);
  // Whether the prescan has decided (always true for sources it never overrides).
  bool CheckForMetaCharset(const uint8_t* bytes, size_t length, bool end_of_data);
  void TakeEncoding(runtime_base::TextEncoding encoding, EncodingSource source);
  bool ContentDetectionAllowed() const;
  void RunContentDetector(const uint8_t* bytes, size_t length);
  // Decode and Flush: the text as one string or, with `pieces`, appended there as pieces (the
  // string returned is then empty).
  RefString DecodeChunk(const uint8_t* bytes, size_t length, std::vector<RefString>* pieces);
  RefString FlushChunk(std::vector<RefString>* pieces);
  RefString DecodeBytes(const uint8_t* bytes, size_t length, bool flush,
                        std::vector<RefString>* pieces);

  int32_t content_type_;
  runtime_base::TextEncoding encoding_;
  std::unique_ptr<runtime_base::TextCodec> codec_;
  EncodingSource source_ = kEncodingFromDefault;
  const char* hint_encoding_ = nullptr;
  std::string hint_url_;
  std::vector<uint8_t> buffer_;
  char hint_language_[3] = {0, 0, 0};
  bool mark_done_ = false;
  bool css_done_ = false;
  bool xml_done_ = false;
  bool meta_done_ = false;
  bool lenient_xml_decoding_ = false;
  bool saw_error_ = false;
  int32_t detection_option_;
  std::unique_ptr<runtime_base::MetaCharsetPrescanner> meta_prescanner_;
  // Whether every byte handed to a codec so far was ASCII, and whether the encoding is certain.
  bool decoded_only_ascii_ = true;
  bool confidence_certain_ = false;
  runtime_base::TextEncoding encoding_to_decode_again_;
};

}  // namespace engine

#endif  // ENGINE_DOM_PARSER_BYTE_STREAM_TEXT_DECODER_H_

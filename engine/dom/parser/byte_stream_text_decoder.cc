/*
 * Turns a stream of bytes into strings while working out their encoding. A chunk passes the
 * byte-order mark check, the CSS or XML declaration check, the HTML meta prescan and an optional
 * content guess, in that order, before it reaches the codec. A stage that can't decide yet leaves
 * the bytes in buffer_, and the caller gets an empty string until a later chunk or a flush settles
 * the matter. source_ records what chose the encoding, and later stages consult it before
 * replacing that choice. Callers must flush at the end, since short or undecided input may still
 * be buffered.
 */
#include "engine/dom/parser/byte_stream_text_decoder.h"

#include <string.h>

#include <algorithm>
#include <string_view>

#include "base/text/utf_conversion.h"

namespace engine {
namespace {

// Folds A to Z and nothing else, independent of locale; bytes from 0x80 up must match exactly.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

// The XML MIME types: text/xml, application/xml and every type with a +xml suffix.
bool IsXmlMimeType(std::string_view type) {
  if (EqualsIgnoringAsciiCase(type, "text/xml") ||
      EqualsIgnoringAsciiCase(type, "application/xml")) {
    return true;
  }
  // The length test keeps a bare "+xml" from counting as a type; "image/svg+xml" passes.
  return type.size() > 4 && EqualsIgnoringAsciiCase(type.substr(type.size() - 4), "+xml");
}

// The position of the XML declaration's encoding value in `bytes` (with its length), or -1.
ptrdiff_t FindXmlEncoding(const uint8_t* bytes, size_t length, size_t* value_length) {
  static constexpr char kName[] = "encoding";
  const uint8_t* end = bytes + length;
  // Ends at kName + 8 to leave out the literal's terminating NUL. For <?xml encoding="ascii" the
  // name is found at 6, the '=' is at 14 and the quote at 15, so the result is 16 with a value
  // length of 5.
  const uint8_t* found = std::search(bytes, end, kName, kName + 8);
  if (found == end) return -1;
  const uint8_t* p = found + 8;
  // Spaces and controls are skipped, and so is every byte from 0x80 up (a signed byte).
  auto skip = [&] {
    while (p < end && static_cast<int8_t>(*p) <= 0x20) ++p;
  };
  skip();
  if (p == end || *p != '=') return -1;
  ++p;
  skip();
  if (p == end || (*p != '"' && *p != '\'')) return -1;
  uint8_t quote = *p++;
  // The value must close with the same kind of quote that opened it; without one before the end
  // there is no value.
  const uint8_t* close = std::find(p, end, quote);
  if (close == end) return -1;
  *value_length = static_cast<size_t>(close - p);
  return p - bytes;
}

// Callers needn't check the result: SetEncoding ignores an invalid encoding and leaves the current
// one and its source in place.
runtime_base::TextEncoding FindEncoding(const uint8_t* bytes, size_t length) {
  return runtime_base::FindTextEncoding(
      std::string_view(reinterpret_cast<const char*>(bytes), length));
}

}  // namespace

ByteStreamTextDecoder::ByteStreamTextDecoder(const std::string& mime_type,
                                             runtime_base::TextEncoding default_encoding,
                                             int32_t detection_option, const std::string& hint_url)
    : content_type_(DetermineContentType(mime_type)),
      hint_url_(hint_url),
      detection_option_(detection_option) {
  // XML starts from UTF-8 and disregards default_encoding; other types use it when valid.
  if (content_type_ == kDecoderXml) {
    encoding_ = runtime_base::Utf8Encoding();
  } else {
    encoding_ = default_encoding.IsValid() ? default_encoding : runtime_base::Latin1Encoding();
  }
  if (detection_option_ == kDetectAll && !hint_url_.empty()) {
    // FIXME: the default language comes from the locale once the resource store provides it.
    hint_language_[0] = 'e';
    hint_language_[1] = 'n';
  }
}

ByteStreamTextDecoder::~ByteStreamTextDecoder() = default;

// Compares the whole string, so a type that still carries parameters, such as "text/html;
// charset=utf-8", ends up as plain text.
int32_t ByteStreamTextDecoder::DetermineContentType(const std::string& mime_type) {
  if (EqualsIgnoringAsciiCase(mime_type, "text/css")) return kDecoderCss;
  if (EqualsIgnoringAsciiCase(mime_type, "text/html")) return kDecoderHtml;
  if (IsXmlMimeType(mime_type)) return kDecoderXml;
  return kDecoderPlainText;
}

// Adjusts what a declaration names before TakeEncoding stores it. An invalid encoding changes
// nothing, not even source_.
void ByteStreamTextDecoder::SetEncoding(runtime_base::TextEncoding encoding,
                                        EncodingSource source) {
  if (!encoding.IsValid()) return;
  if (source == kEncodingFromMetaTag &&
      encoding.kind() == runtime_base::TextCodecKind::kUserDefined) {
    // The HTML Standard reads x-user-defined declared by a page as windows-1252.
    encoding = runtime_base::Latin1Encoding();
  } else if (source == kEncodingFromXmlDeclaration || source == kEncodingFromMetaTag ||
             source == kEncodingFromCssCharset) {
    // These declarations were found by reading single bytes, which would have failed in a wide
    // encoding, so a name such as UTF-16 can't be taken literally.
    encoding = encoding.ClosestByteBasedEquivalent();
  }
  TakeEncoding(encoding, source);
}

// Stores without adjusting. Dropping the codec makes the next DecodeBytes build one for the new
// encoding; source_ changes even when the encoding is invalid and encoding_ stays.
void ByteStreamTextDecoder::TakeEncoding(runtime_base::TextEncoding encoding,
                                         EncodingSource source) {
  if (encoding.IsValid()) encoding_ = encoding;
  codec_.reset();
  source_ = source;
}

// Returns the mark's length counted from the start of the buffered bytes, not of the new ones:
// with EF BB buffered and BF 41 arriving the result is 3. The caller therefore strips it after
// joining the two.
size_t ByteStreamTextDecoder::CheckForByteOrderMark(const uint8_t* bytes, size_t length) {
  // The first four bytes of what is buffered followed by the new bytes; missing ones read 0.
  uint8_t b[4] = {0, 0, 0, 0};
  size_t known = 0;
  for (; known < 4 && known < buffer_.size(); ++known) b[known] = buffer_[known];
  for (size_t i = 0; known < 4 && i < length; ++i) b[known++] = bytes[i];
  size_t result = 0;
  if (b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    TakeEncoding(runtime_base::Utf8Encoding(), kEncodingFromByteOrderMark);
    result = 3;
  } else if (detection_option_ != kDetectOnlyUtf8Mark) {
    // With fewer than four bytes known, the zero padding in b would pass for the rest of a
    // UTF-32LE mark. FF FE 41 00 gives UTF-16LE and length 2, FF FE 00 00 gives UTF-32LE and
    // length 4.
    if (b[0] == 0xFF && b[1] == 0xFE) {
      // UTF-16LE and UTF-32LE share their first two bytes: wait for four.
      if (known < 4) return 0;
      if (b[2] == 0 && b[3] == 0) {
        SetEncoding(runtime_base::Utf32LeEncoding(), kEncodingFromByteOrderMark);
        result = 4;
      } else {
        SetEncoding(runtime_base::Utf16LeEncoding(), kEncodingFromByteOrderMark);
        result = 2;
      }
    } else if (b[0] == 0xFE && b[1] == 0xFF) {
      TakeEncoding(runtime_base::Utf16BeEncoding(), kEncodingFromByteOrderMark);
      result = 2;
    } else if (b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) {
      SetEncoding(runtime_base::Utf32BeEncoding(), kEncodingFromByteOrderMark);
      result = 4;
    }
  }
  // Short input without a mark leaves the check open, and DecodeChunk keeps buffering. FE FF or EF
  // BB BF settles it before a fourth byte arrives.
  if (result != 0 || known >= 4) mark_done_ = true;
  return result;
}

// Returns false while more bytes are needed. Setting *moved tells DecodeChunk that the new bytes
// are already in buffer_, so that it doesn't append them twice.
bool ByteStreamTextDecoder::CheckForCssCharset(const uint8_t* bytes, size_t length, bool* moved) {
  if (source_ != kEncodingFromDefault && source_ != kEncodingFromParentFrame) {
    css_done_ = true;
    return true;
  }
  buffer_.insert(buffer_.end(), bytes, bytes + length);
  *moved = true;
  // The shortest complete rule, @charset "x"; has 13 bytes.
  if (buffer_.size() < 14) return false;
  static constexpr uint8_t kPrefix[] = {'@', 'c', 'h', 'a', 'r', 's', 'e', 't', ' ', '"'};
  // The match is exact: lower case, one space, a double quote. In @charset "utf-8"; the closing
  // quote is at 15, so the label is the 5 bytes from 10. Without a ';' right after the quote the
  // rule is ignored.
  if (std::equal(kPrefix, kPrefix + 10, buffer_.begin())) {
    auto close = std::find(buffer_.begin() + 10, buffer_.end(), '"');
    if (close == buffer_.end() || close + 1 == buffer_.end()) return false;
    if (close[1] == ';') {
      SetEncoding(
          FindEncoding(buffer_.data() + 10, static_cast<size_t>(close - buffer_.begin()) - 10),
          kEncodingFromCssCharset);
    }
  }
  css_done_ = true;
  return true;
}

bool ByteStreamTextDecoder::CheckForXmlCharset(const uint8_t* bytes, size_t length, bool* moved) {
  if (source_ != kEncodingFromDefault && source_ != kEncodingFromParentFrame) {
    xml_done_ = true;
    return true;
  }
  if (!*moved) buffer_.insert(buffer_.end(), bytes, bytes + length);
  *moved = true;
  // Eight bytes cover the longest patterns below, two characters of UTF-32.
  if (buffer_.size() < 8) return false;
  const uint8_t* b = buffer_.data();
  // A declaration is read only once its '>' has arrived, and the search for the encoding stops
  // there, so later markup can't supply a value. One without an encoding leaves the current choice
  // alone.
  if (memcmp(b, "<?xml", 5) == 0) {
    const uint8_t* end = b + buffer_.size();
    const uint8_t* close = std::find(b, end, '>');
    if (close == end) return false;
    size_t value_length = 0;
    ptrdiff_t value = FindXmlEncoding(b, static_cast<size_t>(close - b), &value_length);
    if (value >= 0) SetEncoding(FindEncoding(b + value, value_length), kEncodingFromXmlDeclaration);
    xml_done_ = true;
    return true;
  }
  // The first characters of "<?xml" in the wide encodings.
  if (b[0] == '<' && b[1] == 0 && b[2] == '?' && b[3] == 0 && b[4] == 'x' && b[5] == 0) {
    // Recorded as if a mark had been seen, which stops the meta prescan and late declarations from
    // replacing a wide encoding.
    TakeEncoding(runtime_base::Utf16LeEncoding(), kEncodingFromByteOrderMark);
  } else if (b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] == '?' && b[4] == 0 && b[5] == 'x') {
    TakeEncoding(runtime_base::Utf16BeEncoding(), kEncodingFromByteOrderMark);
  } else if (b[0] == '<' && b[1] == 0 && b[2] == 0 && b[3] == 0 && b[4] == '?' && b[5] == 0 &&
             b[6] == 0 && b[7] == 0) {
    TakeEncoding(runtime_base::Utf32LeEncoding(), kEncodingFromByteOrderMark);
  } else if (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == '<' && b[4] == 0 && b[5] == 0 &&
             b[6] == 0 && b[7] == '?') {
    TakeEncoding(runtime_base::Utf32BeEncoding(), kEncodingFromByteOrderMark);
  }
  xml_done_ = true;
  return true;
}

// Returns true once the question is closed, whether or not a declaration was found. An encoding
// from an XML declaration doesn't close it, so a meta tag can still replace that one.
bool ByteStreamTextDecoder::CheckForMetaCharset(const uint8_t* bytes, size_t length,
                                                bool end_of_data) {
  if (source_ == kEncodingFromCaller || source_ == kEncodingFromByteOrderMark) {
    meta_done_ = true;
    return true;
  }
  if (!meta_prescanner_) meta_prescanner_ = std::make_unique<runtime_base::MetaCharsetPrescanner>();
  // The prescanner outlives a call that needs more bytes. DecodeChunk passes everything buffered
  // so far each time, not just the new bytes.
  switch (meta_prescanner_->Scan(bytes, length, end_of_data)) {
    case runtime_base::MetaCharsetPrescanner::kFound:
      SetEncoding(meta_prescanner_->encoding(), kEncodingFromMetaTag);
      break;
    case runtime_base::MetaCharsetPrescanner::kNotFound:
      break;
    case runtime_base::MetaCharsetPrescanner::kNeedMoreBytes:
      return false;
  }
  meta_prescanner_.reset();
  meta_done_ = true;
  return true;
}

// Guessing is allowed only while nothing in the document has named an encoding; one taken from the
// parent frame also needs a hint encoding. A successful guess changes source_ and so ends further
// guessing, while a failed one is tried again with the next chunk.
bool ByteStreamTextDecoder::ContentDetectionAllowed() const {
  return detection_option_ == kDetectAll &&
         (source_ == kEncodingFromDefault ||
          (source_ == kEncodingFromParentFrame && hint_encoding_ != nullptr));
}

void ByteStreamTextDecoder::RunContentDetector(const uint8_t* bytes, size_t length) {
  runtime_base::TextEncoding detected;
  if (runtime_base::DetectTextEncoding(bytes, length, hint_encoding_, hint_url_, hint_language_,
                                       &detected)) {
    TakeEncoding(detected, kEncodingFromContentDetection);
  }
}

RefString ByteStreamTextDecoder::Decode(const uint8_t* bytes, size_t length) {
  return DecodeChunk(bytes, length, nullptr);
}

RefString ByteStreamTextDecoder::Flush() { return FlushChunk(nullptr); }

// Appends the text to *out in the records the codec makes; the string DecodeChunk returns is empty
// in this mode.
void ByteStreamTextDecoder::DecodeInto(const uint8_t* bytes, size_t length,
                                       std::vector<RefString>* out) {
  (void)DecodeChunk(bytes, length, out);
}

void ByteStreamTextDecoder::FlushInto(std::vector<RefString>* out) { (void)FlushChunk(out); }

RefString ByteStreamTextDecoder::DecodeChunk(const uint8_t* bytes, size_t length,
                                             std::vector<RefString>* pieces) {
  // The byte-order mark, once four bytes are known.
  size_t mark_length = 0;
  if (!mark_done_) {
    mark_length = CheckForByteOrderMark(bytes, length);
    if (!mark_done_) {
      buffer_.insert(buffer_.end(), bytes, bytes + length);
      return RefString::Adopt(runtime_base::MakeStringRecord8(nullptr, 0));
    }
  }
  // The declarations that may lead the bytes.
  bool moved = false;
  if (content_type_ == kDecoderCss && !css_done_ && !CheckForCssCharset(bytes, length, &moved)) {
    return RefString::Adopt(runtime_base::MakeStringRecord8(nullptr, 0));
  }
  // HTML gets this check only in calls that bring at least eight bytes, XML in calls of any
  // length.
  if (((content_type_ == kDecoderHtml && length >= 8) || content_type_ == kDecoderXml) &&
      !xml_done_ && !CheckForXmlCharset(bytes, length, &moved)) {
    return RefString::Adopt(runtime_base::MakeStringRecord8(nullptr, 0));
  }
  // The bytes to decode: the new ones, or everything buffered with them; the mark is dropped.
  if (!buffer_.empty() && !moved) buffer_.insert(buffer_.end(), bytes, bytes + length);
  if (!buffer_.empty()) {
    // From here bytes may point into buffer_, which must not be modified until the bytes have been
    // decoded or copied.
    bytes = buffer_.data();
    length = buffer_.size();
  }
  mark_length = std::min(mark_length, length);
  bytes += mark_length;
  length -= mark_length;
  // Note: markup waits for the prescan, so that the whole document is read in one encoding; the
  // bytes stay buffered (without the mark) until it decides.
  if (content_type_ == kDecoderHtml && !meta_done_ && !CheckForMetaCharset(bytes, length, false)) {
    if (buffer_.empty() || mark_length != 0) {
      // Copied into a separate vector first, because bytes may point into the buffer being
      // replaced. A buffer that had no mark to drop already holds exactly what has to wait.
      std::vector<uint8_t> waiting(bytes, bytes + length);
      buffer_.swap(waiting);
    }
    return RefString::Adopt(runtime_base::MakeStringRecord8(nullptr, 0));
  }
  if (ContentDetectionAllowed()) RunContentDetector(bytes, length);
  RefString text = DecodeBytes(bytes, length, false, pieces);
  // With the buffer empty and the checks closed, later chunks are decoded straight from the
  // caller's memory.
  buffer_.clear();
  buffer_.shrink_to_fit();
  return text;
}

// Decodes what is still waiting and ends the stream. Plain text "hi" is too short to settle the
// mark check, so Decode returns nothing and the two characters come out here.
RefString ByteStreamTextDecoder::FlushChunk(std::vector<RefString>* pieces) {
  if (!buffer_.empty()) {
    if (content_type_ == kDecoderHtml && !meta_done_) {
      // The end of the data decides the prescan over whatever arrived.
      (void)CheckForMetaCharset(buffer_.data(), buffer_.size(), true);
    }
    bool declarations_open =
        ((content_type_ == kDecoderHtml || content_type_ == kDecoderXml) && !xml_done_) ||
        (content_type_ == kDecoderCss && !css_done_);
    if (ContentDetectionAllowed() && declarations_open) {
      RunContentDetector(buffer_.data(), buffer_.size());
    }
  }
  // Runs even with an empty buffer, since the codec may hold an unfinished character that only the
  // flush flag makes it deal with.
  RefString text = DecodeBytes(buffer_.data(), buffer_.size(), true, pieces);
  buffer_.clear();
  buffer_.shrink_to_fit();
  codec_.reset();
  // Only the mark check is reopened; the encoding, its source and the other finished checks carry
  // over to whatever is decoded next.
  mark_done_ = false;
  return text;
}

RefString ByteStreamTextDecoder::DecodeBytes(const uint8_t* bytes, size_t length, bool flush,
                                             std::vector<RefString>* pieces) {
  // Kept between calls because a chunk may end in the middle of a character.
  if (!codec_) codec_ = runtime_base::MakeTextCodec(encoding_);
  // A word at a time: most documents are ASCII throughout, and this reads every byte of them.
  if (decoded_only_ascii_) {
    // Once false it stays false. ChangeEncodingForLateDeclaration relies on it covering all bytes
    // decoded so far.
    decoded_only_ascii_ = base::IsAsciiText(reinterpret_cast<const char*>(bytes), length);
  }
  // Markup other than XML, CSS and plain text decode past malformed bytes; XML stops at them
  // unless lenient decoding is on.
  bool stop_on_error = content_type_ == kDecoderXml && !lenient_xml_decoding_;
  if (pieces != nullptr) {
    std::vector<RefStringRecord*> records;
    codec_->DecodeToRecords(bytes, length, flush, stop_on_error, &saw_error_, &records);
    for (RefStringRecord* record : records) pieces->push_back(RefString::Adopt(record));
    return RefString::Adopt(runtime_base::MakeStringRecord8(nullptr, 0));
  }
  std::u16string text;
  codec_->Decode(bytes, length, flush, stop_on_error, &saw_error_, &text);
  return RefString::Adopt(runtime_base::MakeStringRecordFromUtf16(text.data(), text.size()));
}

// Returns true only if the encoding was switched in place. With windows-1252 in use and only ASCII
// decoded, a declared UTF-8 takes over at once; had a byte such as 0xE9 been decoded, the result
// is false and UTF-8 is left in encoding_to_decode_again_.
bool ByteStreamTextDecoder::ChangeEncodingForLateDeclaration(runtime_base::TextEncoding encoding) {
  if (!encoding.IsValid()) return false;
  // A wide encoding is certain: its marks or its first characters chose it.
  if (!encoding_.IsAsciiCompatible() || confidence_certain_ ||
      source_ == kEncodingFromByteOrderMark || source_ == kEncodingFromCaller) {
    confidence_certain_ = true;
    return false;
  }
  encoding = encoding.ClosestByteBasedEquivalent();
  if (encoding.kind() == runtime_base::TextCodecKind::kUserDefined) {
    encoding = runtime_base::Latin1Encoding();
  }
  // Set before the comparison, so the first valid declaration settles the matter even when it
  // names the encoding already in use; later ones are refused.
  confidence_certain_ = true;
  if (encoding == encoding_) return false;
  // Switching on the fly is sound only when what was decoded reads the same in both encodings.
  if (!decoded_only_ascii_ || !encoding.IsAsciiCompatible()) {
    // False alone doesn't tell the caller that the text so far may be wrong; this field does.
    encoding_to_decode_again_ = encoding;
    return false;
  }
  TakeEncoding(encoding, kEncodingFromMetaTag);
  return true;
}

}  // namespace engine

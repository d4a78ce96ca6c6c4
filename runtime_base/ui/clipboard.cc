#include "runtime_base/ui/clipboard.h"

#include <string.h>

#include <algorithm>

#include "base/text/utf_conversion.h"
#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"
#include "win/clipboard.h"

namespace runtime_base {

namespace {

constexpr uint32_t kFirstCustomId = 4;

std::string UnitsAsBytes(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

std::u16string BytesAsUnits(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  if (!text.empty()) memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

}  // namespace

uint32_t Clipboard::PlainTextFormat() { return win::kClipboardText; }
uint32_t Clipboard::UnicodeTextFormat() { return win::kClipboardUnicodeText; }

uint32_t Clipboard::HtmlFormat() {
  static const uint32_t format = win::RegisterClipboardFormat(u"HTML Format");
  return format;
}

uint32_t Clipboard::RtfFormat() {
  static const uint32_t format = win::RegisterClipboardFormat(u"Rich Text Format");
  return format;
}

uint32_t Clipboard::CustomDataFormat() {
  static const uint32_t format = win::RegisterClipboardFormat(u"Kiln Custom Data");
  return format;
}

bool Clipboard::IsFormatAvailable(uint32_t format, int32_t buffer) {
  return buffer == kClipboardBufferStandard && win::IsClipboardFormatAvailable(format);
}

void Clipboard::Clear(int32_t buffer) {
  if (buffer != kClipboardBufferStandard) return;
  win::OpenClipboard();
  win::EmptyClipboard();
  win::CloseClipboard();
}

bool Clipboard::ReadText(int32_t buffer, std::u16string* text) {
  std::string bytes;
  if (buffer != kClipboardBufferStandard ||
      !win::GetClipboardData(win::kClipboardUnicodeText, &bytes)) {
    return false;
  }
  *text = BytesAsUnits(bytes);
  return true;
}

bool Clipboard::ReadAsciiText(int32_t buffer, std::string* text) {
  return buffer == kClipboardBufferStandard && win::GetClipboardData(win::kClipboardText, text);
}

std::string EncodeClipboardHtml(const std::u16string& markup, const std::string& source_address,
                                uint32_t fragment_start, uint32_t fragment_end) {
  base::MessageBuffer record;
  record.WriteString8(source_address);
  record.WriteString16(markup);
  record.WriteInt32(static_cast<int32_t>(fragment_start));
  record.WriteInt32(static_cast<int32_t>(fragment_end));
  return std::string(record.header(), record.total_size());
}

bool Clipboard::ReadHtml(int32_t buffer, std::u16string* markup, std::string* source_address,
                         uint32_t* fragment_start, uint32_t* fragment_end) {
  std::string bytes;
  if (buffer != kClipboardBufferStandard || !win::GetClipboardData(HtmlFormat(), &bytes) ||
      bytes.size() > 0x7FFFFFFF) {
    return false;
  }
  base::MessageBuffer view(bytes.data(), static_cast<int32_t>(bytes.size()));
  base::MessageReader reader(view);
  int32_t start = 0;
  int32_t end = 0;
  if (!reader.NextString8(source_address) || !reader.NextString16(markup) ||
      !reader.NextInt32(&start) || !reader.NextInt32(&end)) {
    return false;
  }
  // Whatever wrote the record, the fragment lies inside the markup.
  const int64_t length = static_cast<int64_t>(markup->size());
  const int64_t clamped_start = std::clamp<int64_t>(start, 0, length);
  const int64_t clamped_end = std::clamp<int64_t>(end, clamped_start, length);
  *fragment_start = static_cast<uint32_t>(clamped_start);
  *fragment_end = static_cast<uint32_t>(clamped_end);
  return true;
}

bool Clipboard::ReadRtf(int32_t buffer, std::string* rtf) {
  return buffer == kClipboardBufferStandard && win::GetClipboardData(RtfFormat(), rtf);
}

bool Clipboard::ReadData(uint32_t format, std::string* data) {
  return win::GetClipboardData(format, data);
}

uint64_t Clipboard::GetSequenceNumber(int32_t buffer) {
  return buffer == kClipboardBufferStandard ? win::GetClipboardSequenceNumber() : 0;
}

ScopedClipboardWriter::ScopedClipboardWriter(int32_t buffer) : buffer_(buffer) {}

ScopedClipboardWriter::~ScopedClipboardWriter() {
  if (pending_.empty() || buffer_ != kClipboardBufferStandard) return;
  win::OpenClipboard();
  win::EmptyClipboard();
  for (const auto& [format, data] : pending_) win::SetClipboardData(format, data);
  win::CloseClipboard();
}

void ScopedClipboardWriter::WriteText(const std::u16string& text) {
  pending_[win::kClipboardUnicodeText] = UnitsAsBytes(text);
}

void ScopedClipboardWriter::WriteHtml(const std::u16string& markup,
                                      const std::string& source_address) {
  pending_[Clipboard::HtmlFormat()] =
      EncodeClipboardHtml(markup, source_address, 0, static_cast<uint32_t>(markup.size()));
}

void ScopedClipboardWriter::WriteRtf(const std::string& rtf) {
  pending_[Clipboard::RtfFormat()] = rtf;
}

void ScopedClipboardWriter::WriteData(uint32_t format, const std::string& data) {
  if (format != 0) pending_[format] = data;
}

void ScopedClipboardWriter::Reset() { pending_.clear(); }

uint32_t CustomClipboardFormatRegistry::Register(const std::string& name) {
  if (name.empty()) return 0;
  std::lock_guard<std::mutex> hold(lock_);
  auto found = ids_.find(name);
  if (found != ids_.end()) return found->second;
  const uint32_t id = kFirstCustomId + static_cast<uint32_t>(names_.size());
  ids_[name] = id;
  names_.push_back(name);
  return id;
}

bool CustomClipboardFormatRegistry::IsRegistered(uint32_t id) const {
  std::lock_guard<std::mutex> hold(lock_);
  return id >= kFirstCustomId && id - kFirstCustomId < names_.size();
}

bool CustomClipboardFormatRegistry::NameOf(uint32_t id, std::string* name) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (id < kFirstCustomId || id - kFirstCustomId >= names_.size()) return false;
  *name = names_[id - kFirstCustomId];
  return true;
}

}  // namespace runtime_base

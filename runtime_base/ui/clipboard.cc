/*
 * Reads and writes two clipboard buffers through a few store helpers that pick the desktop's
 * clipboard or the in-process selection by buffer number. Reads of the standard buffer first pass
 * through RefreshStandard, which copies in the read source's content when its sequence number has
 * moved. Writes collect in a ClipboardWriteBatch and reach StoreReplace as one map when it is
 * destroyed; for the standard buffer that map also goes to the forwarder. HTML and bookmarks are
 * stored as serialized records, so their writers and readers must agree on the field order.
 */
#include "runtime_base/ui/clipboard.h"

#include <string.h>

#include <algorithm>
#include <atomic>

#include "base/text/utf_conversion.h"
#include "base/values/message_buffer.h"
#include "base/values/message_reader.h"
#include "gfx2d/png_codec.h"
#include "win/desktop/clipboard.h"

namespace runtime_base {

namespace {

constexpr uint32_t kFirstCustomId = 4;

std::string UnitsAsBytes(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Halving the size drops an odd last byte, so 5 bytes give 2 units. The bytes are copied rather
// than cast because a string's buffer need not be aligned for char16_t.
std::u16string BytesAsUnits(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  if (!text.empty()) memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

// The selection: a second store beside the desktop's clipboard.
struct SelectionStore {
  std::mutex lock;
  std::map<uint32_t, std::string> data;
  uint64_t sequence = 0;
};

SelectionStore& Selection() {
  static auto* store = new SelectionStore();
  return *store;
}

std::atomic<ClipboardWriteForwarder*> g_forwarder{nullptr};
std::atomic<ClipboardReadSource*> g_read_source{nullptr};

// What the standard store last took from the read source.
struct ReadSourceState {
  // Held for a whole refresh, so refreshes on different threads run one after another and the
  // source is asked by one at a time.
  std::mutex lock;
  bool known = false;
  uint64_t sequence = 0;
};

ReadSourceState& SourceState() {
  static auto* state = new ReadSourceState();
  return *state;
}

// Set while this thread is inside a refresh. A read that the source makes itself then skips the
// refresh instead of locking the state's mutex a second time on the same thread.
thread_local bool t_refreshing = false;

// Emptying first removes formats that the new data lacks. Nothing is forwarded from here, so
// content fetched from the read source is not sent back to where it came from.
void ReplaceLocalStandard(const std::map<uint32_t, std::string>& data) {
  win::OpenClipboard();
  win::EmptyClipboard();
  for (const auto& [format, bytes] : data) win::SetClipboardData(format, bytes);
  win::CloseClipboard();
}

// Brings the standard store up to the read source's content (nothing without a source).
void RefreshStandard() {
  ClipboardReadSource* source = g_read_source.load();
  if (source == nullptr || t_refreshing) return;
  t_refreshing = true;
  ReadSourceState& state = SourceState();
  {
    std::lock_guard<std::mutex> hold(state.lock);
    uint64_t sequence = 0;
    // The number is read before the content. If the other side changes between the two calls, the
    // older number is kept and the next read fetches again, so the change is not missed.
    if (source->ReadSequenceNumber(&sequence)) {
      // The known flag forces the first fetch even when the source's number is 0, which equals the
      // initial value of the stored one.
      if (!state.known || sequence != state.sequence) {
        std::map<uint32_t, std::string> content;
        // When the content cannot be read, the stored number stays as it was and the next read
        // tries again.
        if (source->ReadContent(&content)) {
          ReplaceLocalStandard(content);
          state.known = true;
          state.sequence = sequence;
        }
      }
    }
  }
  t_refreshing = false;
}

bool StoreHas(int32_t buffer, uint32_t format) {
  if (buffer == kClipboardBufferStandard) {
    RefreshStandard();
    return win::IsClipboardFormatAvailable(format);
  }
  if (buffer != kClipboardBufferSelection) return false;
  SelectionStore& store = Selection();
  std::lock_guard<std::mutex> hold(store.lock);
  return store.data.count(format) != 0;
}

bool StoreGet(int32_t buffer, uint32_t format, std::string* data) {
  if (buffer == kClipboardBufferStandard) {
    RefreshStandard();
    return win::GetClipboardData(format, data);
  }
  if (buffer != kClipboardBufferSelection) return false;
  SelectionStore& store = Selection();
  std::lock_guard<std::mutex> hold(store.lock);
  auto found = store.data.find(format);
  if (found == store.data.end()) return false;
  *data = found->second;
  return true;
}

// Replaces the buffer's whole content.
void StoreReplace(int32_t buffer, const std::map<uint32_t, std::string>& data) {
  if (buffer == kClipboardBufferStandard) {
    ReplaceLocalStandard(data);
    // The pointer is loaded once, so the null test and the call use the same forwarder. The local
    // store is already replaced by then, and a read in between finds the new content.
    if (ClipboardWriteForwarder* forwarder = g_forwarder.load()) forwarder->ForwardContent(data);
    return;
  }
  if (buffer != kClipboardBufferSelection) return;
  SelectionStore& store = Selection();
  std::lock_guard<std::mutex> hold(store.lock);
  store.data = data;
  // Counts replacements, not differences: storing equal data or clearing an empty selection still
  // advances it.
  ++store.sequence;
}

std::vector<uint32_t> StoreFormats(int32_t buffer) {
  std::vector<uint32_t> formats;
  if (buffer == kClipboardBufferStandard) {
    RefreshStandard();
    // Enumeration starts from 0, continues from the last format returned and ends when 0 comes
    // back.
    for (uint32_t format = win::EnumClipboardFormats(0); format != 0;
         format = win::EnumClipboardFormats(format)) {
      formats.push_back(format);
    }
  } else if (buffer == kClipboardBufferSelection) {
    SelectionStore& store = Selection();
    std::lock_guard<std::mutex> hold(store.lock);
    for (const auto& entry : store.data) formats.push_back(entry.first);
  }
  return formats;
}

constexpr char kTextName[] = "text/plain";
constexpr char kHtmlName[] = "text/html";
constexpr char kRtfName[] = "text/rtf";
constexpr char kPngName[] = "image/png";

}  // namespace

uint32_t Clipboard::PlainTextFormat() { return win::kClipboardText; }
uint32_t Clipboard::UnicodeTextFormat() { return win::kClipboardUnicodeText; }

uint32_t Clipboard::HtmlFormat() {
  // Registered on the first call and kept in the static, so later calls cost no lookup; the other
  // registered formats below work the same way.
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

uint32_t Clipboard::BookmarkFormat() {
  static const uint32_t format = win::RegisterClipboardFormat(u"Kiln Bookmark");
  return format;
}

uint32_t Clipboard::PngFormat() {
  static const uint32_t format = win::RegisterClipboardFormat(u"PNG");
  return format;
}

uint32_t Clipboard::FormatFromName(const std::string& name) {
  // The name maps to the Unicode format, which is also the one WriteText stores and ReadText looks
  // up.
  if (name == kTextName) return UnicodeTextFormat();
  if (name == kHtmlName) return HtmlFormat();
  if (name == kRtfName) return RtfFormat();
  if (name == kPngName) return PngFormat();
  return win::RegisterClipboardFormat(base::ConvertUtf8ToWide(name));
}

void Clipboard::ReadAvailableFormats(int32_t buffer, std::vector<std::u16string>* names) {
  names->clear();
  bool text_listed = false;
  for (uint32_t format : StoreFormats(buffer)) {
    std::u16string name;
    // Both text formats share the name "text/plain", so the second one met is skipped; a buffer
    // holding both lists it once.
    if (format == PlainTextFormat() || format == UnicodeTextFormat()) {
      if (text_listed) continue;
      text_listed = true;
      name = base::ConvertUtf8ToWide(kTextName);
    } else if (format == HtmlFormat()) {
      name = base::ConvertUtf8ToWide(kHtmlName);
    } else if (format == RtfFormat()) {
      name = base::ConvertUtf8ToWide(kRtfName);
    } else if (format == PngFormat()) {
      name = base::ConvertUtf8ToWide(kPngName);
    } else if (!win::GetClipboardFormatName(format, &name)) {
      continue;
    }
    names->push_back(std::move(name));
  }
}

bool Clipboard::IsFormatAvailable(uint32_t format, int32_t buffer) {
  return StoreHas(buffer, format);
}

// An empty map takes the same path as a write, so a clear is forwarded too and advances the
// selection's sequence number.
void Clipboard::Clear(int32_t buffer) { StoreReplace(buffer, {}); }

bool Clipboard::ReadText(int32_t buffer, std::u16string* text) {
  std::string bytes;
  if (!StoreGet(buffer, win::kClipboardUnicodeText, &bytes)) return false;
  *text = BytesAsUnits(bytes);
  return true;
}

bool Clipboard::ReadAsciiText(int32_t buffer, std::string* text) {
  return StoreGet(buffer, win::kClipboardText, text);
}

bool Clipboard::ReadBookmark(std::u16string* title, std::string* address) {
  std::string bytes;
  // The size is checked before it is narrowed to int32_t for the buffer.
  if (!StoreGet(kClipboardBufferStandard, BookmarkFormat(), &bytes) || bytes.size() > 0x7FFFFFFF) {
    return false;
  }
  base::MessageBuffer view(bytes.data(), static_cast<int32_t>(bytes.size()));
  base::MessageReader reader(view);
  // The title comes first, then the address, as WriteBookmark stores them; the HTML record starts
  // with its address instead.
  return reader.NextString16(title) && reader.NextString8(address);
}

bool Clipboard::ReadImage(int32_t buffer, gfx2d::Bitmap* image) {
  std::string bytes;
  return StoreGet(buffer, PngFormat(), &bytes) &&
         gfx2d::DecodePng(bytes.data(), bytes.size(), image);
}

std::string EncodeClipboardHtml(const std::u16string& markup, const std::string& source_address,
                                uint32_t fragment_start, uint32_t fragment_end) {
  // DecodeClipboardHtml reads the fields in exactly this order, so a change here needs the same
  // change there. The result includes the buffer's header, which the decoder's MessageBuffer is
  // built over.
  base::MessageBuffer record;
  record.WriteString8(source_address);
  record.WriteString16(markup);
  record.WriteInt32(static_cast<int32_t>(fragment_start));
  record.WriteInt32(static_cast<int32_t>(fragment_end));
  return std::string(record.header(), record.total_size());
}

void SetClipboardWriteForwarder(ClipboardWriteForwarder* forwarder) { g_forwarder = forwarder; }

void SetClipboardReadSource(ClipboardReadSource* source) {
  ReadSourceState& state = SourceState();
  std::lock_guard<std::mutex> hold(state.lock);
  g_read_source = source;
  // A sequence number taken from the previous source means nothing for the new one, so the next
  // read fetches the content whatever number it reports.
  state.known = false;
}

bool Clipboard::ReadHtml(int32_t buffer, std::u16string* markup, std::string* source_address,
                         uint32_t* fragment_start, uint32_t* fragment_end) {
  std::string bytes;
  return StoreGet(buffer, HtmlFormat(), &bytes) &&
         DecodeClipboardHtml(bytes, markup, source_address, fragment_start, fragment_end);
}

bool DecodeClipboardHtml(const std::string& bytes, std::u16string* markup,
                         std::string* source_address, uint32_t* fragment_start,
                         uint32_t* fragment_end) {
  if (bytes.size() > 0x7FFFFFFF) return false;
  base::MessageBuffer view(bytes.data(), static_cast<int32_t>(bytes.size()));
  base::MessageReader reader(view);
  int32_t start = 0;
  int32_t end = 0;
  // The address and markup are read straight into the caller's strings, so a failure part way may
  // already have changed them; the offsets are written only on success.
  if (!reader.NextString8(source_address) || !reader.NextString16(markup) ||
      !reader.NextInt32(&start) || !reader.NextInt32(&end)) {
    return false;
  }
  // Whatever wrote the record, the fragment lies inside the markup.
  const int64_t length = static_cast<int64_t>(markup->size());
  const int64_t clamped_start = std::clamp<int64_t>(start, 0, length);
  // The end is clamped against the clamped start, so the range cannot turn round. For a markup of
  // 10 units, offsets -3 and 25 become 0 and 10, while 7 and 2 become 7 and 7.
  const int64_t clamped_end = std::clamp<int64_t>(end, clamped_start, length);
  *fragment_start = static_cast<uint32_t>(clamped_start);
  *fragment_end = static_cast<uint32_t>(clamped_end);
  return true;
}

bool Clipboard::ReadRtf(int32_t buffer, std::string* rtf) {
  return StoreGet(buffer, RtfFormat(), rtf);
}

bool Clipboard::ReadData(uint32_t format, std::string* data) {
  return StoreGet(kClipboardBufferStandard, format, data);
}

uint64_t Clipboard::GetSequenceNumber(int32_t buffer) {
  if (buffer == kClipboardBufferStandard) {
    RefreshStandard();
    return win::GetClipboardSequenceNumber();
  }
  if (buffer != kClipboardBufferSelection) return 0;
  SelectionStore& store = Selection();
  std::lock_guard<std::mutex> hold(store.lock);
  return store.sequence;
}

ClipboardWriteBatch::ClipboardWriteBatch(int32_t buffer) : buffer_(buffer) {}

ClipboardWriteBatch::~ClipboardWriteBatch() {
  // Tests for entries, not for text: WriteText with an empty string leaves an entry and still
  // replaces the clipboard, while a batch whose only image failed to encode leaves it alone.
  if (pending_.empty()) return;
  StoreReplace(buffer_, pending_);
}

void ClipboardWriteBatch::WriteText(const std::u16string& text) {
  // Assigning by format means that a second write of the same format in one batch replaces the
  // first.
  pending_[win::kClipboardUnicodeText] = UnitsAsBytes(text);
}

void ClipboardWriteBatch::WriteHtml(const std::u16string& markup,
                                    const std::string& source_address) {
  pending_[Clipboard::HtmlFormat()] =
      EncodeClipboardHtml(markup, source_address, 0, static_cast<uint32_t>(markup.size()));
}

void ClipboardWriteBatch::WriteRtf(const std::string& rtf) {
  pending_[Clipboard::RtfFormat()] = rtf;
}

void ClipboardWriteBatch::WriteBookmark(const std::u16string& title, const std::string& address) {
  base::MessageBuffer record;
  record.WriteString16(title);
  record.WriteString8(address);
  pending_[Clipboard::BookmarkFormat()] = std::string(record.header(), record.total_size());
}

void ClipboardWriteBatch::WriteImage(const gfx2d::Bitmap& image) {
  std::vector<uint8_t> png;
  if (!gfx2d::EncodePng(image, &png)) return;
  pending_[Clipboard::PngFormat()] = std::string(png.begin(), png.end());
}

void ClipboardWriteBatch::WriteData(uint32_t format, const std::string& data) {
  // Format 0 means no format, as FormatFromName gives for an empty name, so such data is dropped.
  if (format != 0) pending_[format] = data;
}

void ClipboardWriteBatch::Reset() { pending_.clear(); }

uint32_t CustomClipboardFormatRegistry::Register(const std::string& name) {
  if (name.empty()) return 0;
  std::lock_guard<std::mutex> hold(lock_);
  auto found = ids_.find(name);
  if (found != ids_.end()) return found->second;
  // Ids follow the order of registration: the first name gets 4, the second 5, and registering the
  // first again returns 4. Since names are only ever appended, an id keeps its name for the
  // registry's lifetime.
  const uint32_t id = kFirstCustomId + static_cast<uint32_t>(names_.size());
  ids_[name] = id;
  names_.push_back(name);
  return id;
}

bool CustomClipboardFormatRegistry::IsRegistered(uint32_t id) const {
  std::lock_guard<std::mutex> hold(lock_);
  // With two names registered, 4 and 5 pass while 3 and 6 do not.
  return id >= kFirstCustomId && id - kFirstCustomId < names_.size();
}

bool CustomClipboardFormatRegistry::NameOf(uint32_t id, std::string* name) const {
  std::lock_guard<std::mutex> hold(lock_);
  if (id < kFirstCustomId || id - kFirstCustomId >= names_.size()) return false;
  *name = names_[id - kFirstCustomId];
  return true;
}

}  // namespace runtime_base

// The system clipboard as the application uses it: format identifiers, availability, reads, a
// scoped writer that commits on destruction, and the registry of the application's own custom
// formats. Over the headless desktop's clipboard (win/desktop/clipboard.h).
//
//   {
//     runtime_base::ClipboardWriteBatch writer(runtime_base::kClipboardBufferStandard);
//     writer.WriteText(u"copied");
//     writer.WriteHtml(u"<b>copied</b>", "https://example.test/");
//   }                                                    // one clipboard change, committed here
//   std::u16string text;
//   runtime_base::Clipboard::ReadText(runtime_base::kClipboardBufferStandard, &text);
//
// Two buffers exist: the standard clipboard (0), the desktop's, and the selection (1), a second
// store of this process that holds what was last selected (the desktop has no selection of its
// own); any other buffer is empty and refuses writes. Bookmarks (a title and an address) are read
// from the standard clipboard only. Images are kept as PNG. HTML is kept with
// its source address and the offsets of its fragment in the markup (in UTF-16 units); a reader
// gets the offsets clamped to 0 <= start <= end <= markup length, whatever the stored record
// says. In a page process the writes also reach the desktop's clipboard through a forwarder
// (SetClipboardWriteForwarder below) and the reads are answered from it (SetClipboardReadSource).
// A writer collects its data and replaces the clipboard's whole content with it when it goes,
// unless Reset dropped it all (then the clipboard stays as it was). Any thread; the
// desktop's clipboard serialises the operations.

#ifndef RUNTIME_BASE_UI_CLIPBOARD_H_
#define RUNTIME_BASE_UI_CLIPBOARD_H_

#include <stdint.h>

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "gfx2d/bitmap.h"

namespace runtime_base {

inline constexpr int32_t kClipboardBufferStandard = 0;
inline constexpr int32_t kClipboardBufferSelection = 1;

class Clipboard {
 public:
  // Format identifiers of the desktop's clipboard.
  static uint32_t PlainTextFormat();
  static uint32_t UnicodeTextFormat();
  static uint32_t HtmlFormat();
  static uint32_t RtfFormat();
  // The one format under which the application's custom formats are stored together.
  static uint32_t CustomDataFormat();
  static uint32_t BookmarkFormat();
  static uint32_t PngFormat();
  // The format a name stands for: the media types "text/plain", "text/html", "text/rtf" and
  // "image/png" name the formats above; any other name is a format of its own (0 for "").
  static uint32_t FormatFromName(const std::string& name);
  // The names of the formats that hold data, as FormatFromName takes them (text once).
  static void ReadAvailableFormats(int32_t buffer, std::vector<std::u16string>* names);

  static bool IsFormatAvailable(uint32_t format, int32_t buffer);
  static void Clear(int32_t buffer);
  // Each false when the buffer or the format holds nothing.
  static bool ReadText(int32_t buffer, std::u16string* text);
  static bool ReadAsciiText(int32_t buffer, std::string* text);
  static bool ReadHtml(int32_t buffer, std::u16string* markup, std::string* source_address,
                       uint32_t* fragment_start, uint32_t* fragment_end);
  static bool ReadRtf(int32_t buffer, std::string* rtf);
  static bool ReadBookmark(std::u16string* title, std::string* address);
  // The image, decoded; false when there is none or it does not decode.
  static bool ReadImage(int32_t buffer, gfx2d::Bitmap* image);
  static bool ReadData(uint32_t format, std::string* data);
  static uint64_t GetSequenceNumber(int32_t buffer);
};

class ClipboardWriteBatch {
 public:
  explicit ClipboardWriteBatch(int32_t buffer);
  ClipboardWriteBatch(const ClipboardWriteBatch&) = delete;
  ClipboardWriteBatch& operator=(const ClipboardWriteBatch&) = delete;
  // Commits what was written (nothing happens when nothing was).
  ~ClipboardWriteBatch();

  void WriteText(const std::u16string& text);
  // The fragment is the whole markup.
  void WriteHtml(const std::u16string& markup, const std::string& source_address);
  void WriteRtf(const std::string& rtf);
  void WriteBookmark(const std::u16string& title, const std::string& address);
  // Stored as PNG; a bitmap that does not encode writes nothing.
  void WriteImage(const gfx2d::Bitmap& image);
  void WriteData(uint32_t format, const std::string& data);
  // Drops everything written so far.
  void Reset();

 private:
  const int32_t buffer_;
  std::map<uint32_t, std::string> pending_;
};

// The HTML record as stored: the source address, the markup and the fragment's offsets.
std::string EncodeClipboardHtml(const std::u16string& markup, const std::string& source_address,
                                uint32_t fragment_start, uint32_t fragment_end);
// Reads such a record, the offsets clamped to 0 <= start <= end <= markup length; false when the
// bytes are no record.
bool DecodeClipboardHtml(const std::string& bytes, std::u16string* markup,
                         std::string* source_address, uint32_t* fragment_start,
                         uint32_t* fragment_end);

// Where the standard clipboard's writes go on to in a process whose desktop clipboard another
// process holds (a page process, whose parent holds the desktop's): every replacement of the
// standard buffer's content (a writer's commit, a Clear) is kept in this process's store as
// before and also handed to the installed forwarder, with the whole new content by format (empty
// for a Clear). Reads stay with this process's store. Install on the main thread before anything
// writes; null uninstalls. The forwarder is not owned and outlives its installation; it is
// called on the writing thread.
class ClipboardWriteForwarder {
 public:
  virtual void ForwardContent(const std::map<uint32_t, std::string>& content) = 0;

 protected:
  virtual ~ClipboardWriteForwarder() = default;
};
void SetClipboardWriteForwarder(ClipboardWriteForwarder* forwarder);

// Where the standard clipboard's reads come from in such a process: before any read of the
// standard buffer (formats, availability, data, the sequence number) the installed source is
// asked for the other process's sequence number, and when that changed since the last answer,
// for its content, which then replaces this process's store (without being forwarded back). So
// this process reads its own write whole until the other side has taken it, then as the other
// side keeps it (formats it does not carry are gone). A source that cannot answer leaves the
// store as it is. Install
// on the main thread before anything reads; null uninstalls. The source is not owned and
// outlives its installation; it is called on the reading thread, never twice at once, and reads
// it causes itself do not ask it again.
class ClipboardReadSource {
 public:
  // False when the other side did not answer.
  virtual bool ReadSequenceNumber(uint64_t* sequence) = 0;
  // The other side's content by this process's formats (text as Unicode text, HTML as the stored
  // record); false when it did not answer.
  virtual bool ReadContent(std::map<uint32_t, std::string>* content) = 0;

 protected:
  virtual ~ClipboardReadSource() = default;
};
void SetClipboardReadSource(ClipboardReadSource* source);

// The custom formats' names and their ids: ids from 4 up (0 to 3 are none, text, HTML and RTF),
// one per name, never reused. Any thread.
class CustomClipboardFormatRegistry {
 public:
  // The name's id; 0 for an empty name.
  uint32_t Register(const std::string& name);
  bool IsRegistered(uint32_t id) const;
  // The name of a registered id; false otherwise.
  bool NameOf(uint32_t id, std::string* name) const;

 private:
  mutable std::mutex lock_;
  std::map<std::string, uint32_t> ids_;
  std::vector<std::string> names_;  // names_[id - 4]
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_UI_CLIPBOARD_H_

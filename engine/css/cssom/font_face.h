// FontFace: a font face as scripts and font-face rules make it: a family name, seven descriptor
// values (style, weight, stretch, unicode range, variant, feature settings, display), its sources
// (local names, fetched resources, or font data given in memory) held by its FontFaceCore, a load
// status, the first error met and the callbacks waiting for the load to end.
//
//   FontFace* face = FontFace::CreateFromSourceText(context, family, src_text, descriptors);
//   face->status();                 // kError when a descriptor or the source text was refused
//   face->AddLoadCallback(request); // told from a posted task once the load ends
//
// A refused descriptor or source leaves the face in kError with the first error (later errors
// never replace it). Reaching kLoaded or kError posts, on the context's task runner, first the
// resolution of the loaded settlement (for kLoaded; an error is reported to it at once) and then
// the run of the load callbacks. Load tries the sources in order: a local name is looked up among
// the installed fonts, a url is fetched through its source value and the document's font file
// fetcher (its bytes decoded once they arrive, the format hint checked before, the display
// timeline of remote_font_face_source.h running meanwhile), data in memory is decoded already; the
// first that gives a face loads the face, and a face whose sources all fail is in kError with a
// network error. Collected; only the thread of its execution context uses it.

#ifndef ENGINE_CSS_CSSOM_FONT_FACE_H_
#define ENGINE_CSS_CSSOM_FONT_FACE_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/heap/ref_string.h"

namespace win {
class FontFace;
}

namespace engine {

class CompositeFontFace;
class Document;
class DocumentFontSelector;
class DomException;
class ExecutionContext;
class FontFace;
class FontFaceSourceValue;
class PropertySet;
class RemoteFontFaceSource;
class StyleValue;

enum FontFaceLoadStatus : int32_t { kUnloaded = 0, kLoading = 1, kLoaded = 2, kError = 3 };

// The descriptors a script gives with a new face; a null string is a missing member.
struct FontFaceDescriptors {
  RefString display;
  RefString feature_settings;
  RefString stretch;
  RefString style;
  RefString unicode_range;
  RefString variant;
  RefString weight;
};

// Told when a face's load ends (from a posted task, in the order of AddLoadCallback). Collected.
class FontLoadCallback {
 public:
  virtual ~FontLoadCallback() = default;
  virtual void NotifyLoaded(FontFace* face) = 0;
  virtual void NotifyError(FontFace* face) = 0;
  virtual void Trace(GcTracer*) const {}
};

// Where the face's loaded promise is settled in one script context. Each world sees the face
// through a wrapper of its own, so the script binding installs one per context on that context's
// first request for the promise; resolution comes from a posted task, rejection at once.
// Collected.
class FontFaceLoadedSettlement {
 public:
  virtual ~FontFaceLoadedSettlement() = default;
  virtual bool IsPending() const = 0;
  // False once its context is gone: the face then drops it.
  virtual bool IsLive() const { return true; }
  virtual void Resolve(FontFace* face) = 0;
  virtual void Reject(DomException* error) = 0;
  virtual void Trace(GcTracer*) const {}
};

// One source of a face's core.
struct FontFaceSource {
  enum Kind : uint8_t { kLocal, kRemote, kBinary };
  // Of each local source's lookup, once: 1 when the installed family was found, else 0.
  static constexpr const char* kLocalFontHistogram = "Kiln.WebFont.LocalFontUsed";
  Kind kind = kLocal;
  // The local font's family name, or the address of a remote one.
  RefString name;
  // The display code the remote source loads under (0..4).
  int32_t display = 0;
  // A remote source's value, which fetches its file, and its download once it began.
  const FontFaceSourceValue* value = nullptr;
  RemoteFontFaceSource* remote = nullptr;
  // The decoded face: of binary data from the start, of a local or remote source once it loaded
  // (null when the decoder refused the bytes or the source has not loaded).
  std::shared_ptr<win::FontFace> decoded;
};

// Whether a source's format hint names a format the font decoder reads (an absent hint does).
bool IsSupportedFontFormat(const RefString& format);

// The loading side of a face: its unicode ranges and its sources, in order.
class FontFaceCore {
 public:
  struct Range {
    uint32_t first;
    uint32_t last;
  };
  FontFaceCore(FontFace* face, std::vector<Range> ranges)
      : face_(face), ranges_(std::move(ranges)) {}
  FontFace* face() const { return face_; }
  const std::vector<Range>& ranges() const { return ranges_; }
  const std::vector<FontFaceSource>& sources() const { return sources_; }
  std::vector<FontFaceSource>& mutable_sources() { return sources_; }
  void AddSource(FontFaceSource source) { sources_.push_back(std::move(source)); }
  // Whether the ranges cover `code_point` (no ranges cover every one).
  bool Covers(uint32_t code_point) const;
  // The index of the next source Load tries.
  size_t next_source = 0;
  void Trace(GcTracer* tracer) const;

 private:
  FontFace* face_;
  std::vector<Range> ranges_;
  std::vector<FontFaceSource> sources_;
};

class FontFace final : public WrappableObject, public LifecycleObserver {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }

  // A face for `family` whose descriptors are parsed from `descriptors` (each refused one is an
  // error of the face; the others are still taken). The display descriptor is read only while
  // display descriptors are enabled (SetFontDisplayDescriptorEnabled).
  FontFace(ExecutionContext* context, const RefString& family,
           const FontFaceDescriptors& descriptors);
  // A face with no family and no descriptors, for a font-face rule.
  explicit FontFace(ExecutionContext* context);
  ~FontFace() override;

  // A face whose sources are parsed from `source_text` (the src descriptor's grammar).
  static FontFace* CreateFromSourceText(ExecutionContext* context, const RefString& family,
                                        const RefString& source_text,
                                        const FontFaceDescriptors& descriptors);
  // A face over font data in memory: decoded at once, so it is kLoaded or kError on return.
  static FontFace* CreateFromBinaryData(ExecutionContext* context, const RefString& family,
                                        const uint8_t* bytes, size_t length,
                                        const FontFaceDescriptors& descriptors);
  // The face of a font-face rule's declarations; null when its family, sources, descriptors or
  // traits are not valid (nothing is reported then).
  static FontFace* CreateFromRule(Document* document, const PropertySet& declarations);

  // Parses `text` as descriptor `property_id` and stores it. A refused text is an error of code
  // 10: raised through `error_state` when given (a script setter), else kept as the face's error.
  void SetDescriptorFromText(Document* document, const RefString& text, int32_t property_id,
                             class BindingErrorState* error_state);
  // Stores a parsed value (null included); false for a unicode range that is not a list and for
  // ids that are not descriptors of a face.
  [[nodiscard]] bool SetDescriptorValue(const StyleValue* value, int32_t property_id);
  // Takes the family from a family-name value or one of the generic-family keywords.
  [[nodiscard]] bool SetFamilyFromValue(const StyleValue* value);

  // Starts loading an unloaded face (nothing otherwise): status kLoading, then each source in
  // order as the header says. The document's font set hears of the load while it runs.
  void Load();
  // The face a loaded source gave (null before the face loaded, and for a download that ended
  // in its failure period: the face is loaded, but text keeps its fallback).
  std::shared_ptr<win::FontFace> LoadedPlatformFace() const;
  // Whether text waiting for this face is drawn invisibly: its current source is a download in
  // its block period.
  bool ShouldHideFallbackText() const;
  // The download text waits for while the face loads: its current source when that is a url
  // source still downloading short of its failure period; null otherwise.
  RemoteFontFaceSource* PendingDownload() const;
  // The source at `index` finished its download (a remote source calls this): a decoded font
  // loads the face; a failed source in its failure period fails the face at once; otherwise the
  // next source is tried.
  void DidFetchSource(size_t index);
  // The document's text in this face's family chooses its fonts again (when the face is one of
  // the document's).
  void NotifyFontSelector();
  void SetDecodeMessage(const std::string& message);

  void SetLoadStatus(FontFaceLoadStatus status);
  // Keeps the first error (null: a new error of code 16 with no message), then kError.
  void SetError(DomException* error);
  void AddLoadCallback(FontLoadCallback* callback);
  // Adds where a context's loaded promise is settled (dropping those whose context is gone), and
  // settles it at once when the load has already ended (resolved with the face for kLoaded;
  // rejected for kError while it is pending). Every settlement added is settled when the load
  // ends.
  void AddLoadedSettlement(FontFaceLoadedSettlement* settlement);
  size_t loaded_settlement_count() const { return loaded_settlements_.size(); }

  // The style, weight and stretch classes packed into 10 bits; 0 when a descriptor is invalid.
  uint32_t Traits() const;

  const RefString& family() const { return family_; }
  const RefString& decode_message() const { return decode_message_; }
  FontFaceLoadStatus status() const { return status_; }
  DomException* error() const { return error_; }
  FontFaceCore* core() const { return core_.get(); }
  const StyleValue* style() const { return style_; }
  const StyleValue* weight() const { return weight_; }
  const StyleValue* stretch() const { return stretch_; }
  const StyleValue* unicode_range() const { return unicode_range_; }
  const StyleValue* variant() const { return variant_; }
  const StyleValue* feature_settings() const { return feature_settings_; }
  const StyleValue* display() const { return display_; }
  size_t pending_callback_count() const { return callbacks_.size(); }

  bool HasPendingActivity() const override;
  void Trace(GcTracer* tracer) const override;

 private:
  void InitSourcesFromList(Document* document, const StyleValue* list);
  void InitFromBinaryData(const uint8_t* bytes, size_t length);
  void CreateCore();
  void RunLoadCallbacks();
  // Tries sources from the core's next one on; returns while a fetch is outstanding.
  void LoadNextSource();
  void PostTask(void (*run)(FontFace* face));
  // The document's family this face is one of (with the document's selector), or null.
  CompositeFontFace* DocumentFamily(DocumentFontSelector** selector) const;

  RefString family_;
  RefString decode_message_;
  const StyleValue* style_ = nullptr;
  const StyleValue* weight_ = nullptr;
  const StyleValue* stretch_ = nullptr;
  const StyleValue* unicode_range_ = nullptr;
  const StyleValue* variant_ = nullptr;
  const StyleValue* feature_settings_ = nullptr;
  const StyleValue* display_ = nullptr;
  FontFaceLoadStatus status_ = kUnloaded;
  DomException* error_ = nullptr;
  // One per script context that asked for the loaded promise, in the order they first asked.
  std::vector<FontFaceLoadedSettlement*> loaded_settlements_;
  std::unique_ptr<FontFaceCore> core_;
  // The source that loaded (past the end until one did).
  size_t loaded_source_ = SIZE_MAX;
  std::vector<FontLoadCallback*> callbacks_;
};

// The load behaviour a display value asks for: 0 auto (or none), 1 block, 2 swap, 3 fallback,
// 4 optional.
int32_t FontDisplayCode(const StyleValue* value);

// Whether new faces read the display descriptor from scripts (off by default; rules always do).
void SetFontDisplayDescriptorEnabled(bool enabled);
// How many faces with a display descriptor asked for display code `code` (0..4).
int64_t FontDisplaySampleCount(int32_t code);
bool FontDisplayDescriptorEnabled();

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_FONT_FACE_H_

// RemoteFontFaceSource: a face's url source while its font file downloads, and the display
// timeline that decides how text waiting for it is drawn. In the block period the fallback text
// is invisible, in the swap period it is visible and the downloaded font replaces it when it
// arrives, and in the failure period a font that arrives is no longer used (the face fails).
//
//   auto* remote = MakeGarbageCollected<RemoteFontFaceSource>(face, index, resource, display);
//   remote->BeginLoad();                  // the limit timers start; told when the file arrives
//   remote->ShouldHideFallbackText();     // true while waiting in the block period
//
// Display codes: 0 auto, 1 block, 2 swap, 3 fallback, 4 optional. Swap starts in the swap
// period, the others in the block period. The short limit moves fallback to swap and optional
// to failure (through swap when still blocking); the long limit moves block, and auto without the
// slow-network intervention, to swap, and fallback to failure. With the intervention (a slow
// network, see WebFontInterventionSettings) an auto font starts in the swap period. A limit that
// fires after the download ended changes nothing. The face hears of the end through
// FontFace::DidFetchSource. Collected; the face's thread only.

#ifndef ENGINE_CSS_CSSOM_REMOTE_FONT_FACE_SOURCE_H_
#define ENGINE_CSS_CSSOM_REMOTE_FONT_FACE_SOURCE_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "engine/css/values/font_resource.h"

namespace win {
class FontFace;
}

namespace engine {

class FontFace;

// When downloaded fonts of display auto are shown in a fallback at once because the network is
// slow. `force` always applies it. Otherwise, with a `threshold` of 2, 3 or 4 the effective
// connection type must lie between 1 and it; with no threshold (0) the connection type must be
// the slowest cellular one (0). The default applies it never. Process-wide; main thread.
struct WebFontInterventionSettings {
  static constexpr int32_t kSlowestCellularConnection = 0;
  static constexpr int32_t kUnknownConnection = 8;
  bool force = false;
  int32_t threshold = 0;
  int32_t effective_connection_type = 0;
  int32_t connection_type = kUnknownConnection;
};
void SetWebFontInterventionSettings(const WebFontInterventionSettings& settings);
const WebFontInterventionSettings& GetWebFontInterventionSettings();

// Whether `url` is an inline data URL.
bool IsDataUrl(const std::string& url);

class RemoteFontFaceSource final : public FontResourceClient {
 public:
  enum Period : int32_t { kBlockPeriod = 0, kSwapPeriod = 1, kFailurePeriod = 2 };
  // Where the font came from.
  enum DataSource : int32_t {
    kDataSourceUnset = 0,
    kDataSourceDataUrl = 1,
    kDataSourceMemoryCache = 2,
    kDataSourceDiskCache = 3,
    kDataSourceNetwork = 4,
  };
  // The limits' delays after the load begins, in milliseconds.
  static constexpr int64_t kShortLimitMs = 100;
  static constexpr int64_t kLongLimitMs = 3000;

  RemoteFontFaceSource(FontFace* face, size_t index, FontResource* resource, int32_t display);

  // Becomes a client of the resource and starts the limit timers (once). A resource that has
  // already finished is taken from a posted task, never from inside the call.
  void BeginLoad();
  void ShortLimitExceeded();
  void LongLimitExceeded();
  void FontResourceFinished(FontResource* resource) override;
  const char* DebugName() const override { return "RemoteFontFaceSource"; }

  bool IsLoading() const { return resource_ != nullptr; }
  // The decoded font once the download ended well (null before, or when it could not decode).
  const std::shared_ptr<win::FontFace>& decoded() const { return decoded_; }
  // Whether text waiting for this font is drawn invisibly (the first such answer starts the
  // invisible-text time).
  bool ShouldHideFallbackText() const;

  int32_t display() const { return display_; }
  Period period() const { return period_; }
  DataSource data_source() const { return data_source_; }
  bool intervention() const { return intervention_; }
  bool long_limit_exceeded() const { return long_limit_exceeded_; }

  void PreFinalize();
  void Trace(GcTracer* tracer) const;

  // Loading metrics (times in milliseconds; counts histograms 0..10000 in 50 buckets).
  static constexpr const char* kDataSourceHistogram = "Kiln.WebFont.DataSource";
  static constexpr const char* kLongLimitHistogram = "Kiln.WebFont.LongLimitExceeded";
  static constexpr const char* kLongLimitNetworkHistogram =
      "Kiln.WebFont.LongLimitExceeded.Network";
  static constexpr const char* kInvisibleTextHistogram = "Kiln.WebFont.InvisibleTextDuration";
  static constexpr const char* kFailedLoadHistogram = "Kiln.WebFont.LoadTime.Failed";
  // The load time histogram of a finished resource of `bytes` (by size class), and its second
  // one for network loads.
  static const char* LoadTimeHistogram(size_t bytes, bool network);

 private:
  bool InterventionApplies() const;
  void SwitchToSwapPeriod();
  void SwitchToFailurePeriod() { period_ = kFailurePeriod; }
  // Stops listening to the resource and forgets it.
  void DropResource();

  FontFace* face_;
  size_t index_;
  FontResource* resource_;
  int32_t display_;
  Period period_;
  DataSource data_source_ = kDataSourceUnset;
  bool intervention_ = false;
  bool long_limit_exceeded_ = false;
  bool load_begun_ = false;
  std::shared_ptr<win::FontFace> decoded_;
  // Milliseconds: when the download began and when fallback text was first hidden (0: not yet).
  double load_start_ms_ = 0;
  mutable double invisible_start_ms_ = 0;
  bool invisible_recorded_ = false;

  void RecordLoadMetrics(const FontResource& resource);
  void RecordInvisibleTime();
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_REMOTE_FONT_FACE_SOURCE_H_

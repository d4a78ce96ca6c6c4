// The detail records a document marker carries beside its type and offsets: a description text
// (spelling and grammar markers), whether a text match is the active one, and the look of a
// composition's marked text. Collected objects; the two text-match records are shared by every
// match of the process.
//
//   engine::MarkerDetails* note = engine::MarkerTextDetails::Create(description);
//   engine::MarkerDetails* match = engine::MatchMarkerDetails::Get(/*active=*/1);
//   const RefString& text = engine::MarkerDescription(note);   // empty text for other details
//
// Main thread only (the shared records live on the heap of the thread that first asks).

#ifndef ENGINE_EDITING_MARKERS_MARKER_DETAILS_H_
#define ENGINE_EDITING_MARKERS_MARKER_DETAILS_H_

#include <stdint.h>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class MarkerDetails {
 public:
  enum class Kind : uint8_t { kText = 0, kMatch = 1, kComposition = 2 };

  explicit MarkerDetails(Kind kind) : kind_(kind) {}
  virtual ~MarkerDetails() = default;
  MarkerDetails(const MarkerDetails&) = delete;
  MarkerDetails& operator=(const MarkerDetails&) = delete;

  Kind kind() const { return kind_; }
  bool IsTextDetails() const { return kind_ == Kind::kText; }
  bool IsMatchDetails() const { return kind_ == Kind::kMatch; }
  bool IsCompositionDetails() const { return kind_ == Kind::kComposition; }
  void Trace(runtime_base::GcTracer* tracer) const { (void)tracer; }

 private:
  Kind kind_;
};

class MarkerTextDetails final : public MarkerDetails {
 public:
  static MarkerTextDetails* Create(const RefString& description);
  explicit MarkerTextDetails(const RefString& description)
      : MarkerDetails(Kind::kText), description_(description) {}
  const RefString& description() const { return description_; }

 private:
  RefString description_;
};

class MatchMarkerDetails final : public MarkerDetails {
 public:
  // The shared record of the active match for 1, of the other matches for any other value.
  static MatchMarkerDetails* Get(uint8_t active);
  explicit MatchMarkerDetails(bool active) : MarkerDetails(Kind::kMatch), active_(active) {}
  bool active() const { return active_; }

 private:
  bool active_;
};

class CompositionMarkDetails final : public MarkerDetails {
 public:
  // Colours are ARGB; a composition underlines in opaque black (0xff000000).
  static CompositionMarkDetails* Create(uint32_t underline_colour, uint32_t thick,
                                        uint32_t background_colour);
  CompositionMarkDetails(uint32_t underline_colour, uint32_t thick, uint32_t background_colour)
      : MarkerDetails(Kind::kComposition),
        underline_colour_(underline_colour),
        thick_(thick),
        background_colour_(background_colour) {}
  uint32_t underline_colour() const { return underline_colour_; }
  uint32_t thick() const { return thick_; }
  uint32_t background_colour() const { return background_colour_; }

 private:
  uint32_t underline_colour_;
  uint32_t thick_;
  uint32_t background_colour_;
};

// The description a marker with `details` shows: the text of text details, else the shared
// empty text.
const RefString& MarkerDescription(const MarkerDetails* details);

}  // namespace engine

#endif  // ENGINE_EDITING_MARKERS_MARKER_DETAILS_H_

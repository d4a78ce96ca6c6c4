// OriginFeatureBits: which of sixteen features a document used since its bits were last queued
// for the per-site usage reports (the page's OriginFeatureReporter queues and clears them when
// the document leaves its frame). Every document has one, 0 at first.
//
//   OriginFeatureBits::Count(document, kOriginFeatureAttachShadow);
//
// Main thread only.

#ifndef ENGINE_DOM_NODES_ORIGIN_FEATURE_BITS_H_
#define ENGINE_DOM_NODES_ORIGIN_FEATURE_BITS_H_

#include <stdint.h>

namespace engine {

class Document;

// The bits this engine sets itself; the others are the features' own code's to set.
inline constexpr int kOriginFeatureLegacyShadowRoot = 0;
inline constexpr int kOriginFeatureLegacyElementRegistration = 1;
inline constexpr int kOriginFeatureEventPath = 2;
inline constexpr int kOriginFeatureInsecureFullScreen = 5;
inline constexpr int kOriginFeatureAttachShadow = 9;
inline constexpr int kOriginFeatureBitCount = 16;

class OriginFeatureBits {
 public:
  // Sets `bit` (0 to 15; anything else is ignored) in `document`'s bits; no document, nothing.
  static void Count(Document* document, int bit);

  uint16_t value() const { return bits_; }
  void Set(int bit) {
    if (bit >= 0 && bit < kOriginFeatureBitCount) bits_ |= static_cast<uint16_t>(1u << bit);
  }
  void Clear() { bits_ = 0; }

 private:
  uint16_t bits_ = 0;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_ORIGIN_FEATURE_BITS_H_

// Deprecation warnings: a page that uses a deprecated feature has the use counted on its
// FeatureUseRecorder and, the first time in the page load, one warning (source 9, level 2)
// written to the frame's console with the feature's message; a deprecated style property warns
// once per page the same way, remembered in the page's own set.
//
//   engine::CountDeprecationForDocument(document, 168);   // counted; a warning the first time
//   engine::WarnOnDeprecatedProperty(frame, 216);         // once per page
//
// Nothing is counted or written while the page mutes deprecations; a frame without a page (or a
// document without a frame) makes every entry point do nothing. A feature without a message is
// still counted, but no warning without a text is written. Main thread only.

#ifndef ENGINE_FRAME_DEPRECATION_H_
#define ENGINE_FRAME_DEPRECATION_H_

#include <stdint.h>

#include "engine/frame/settings/feature_use_recorder.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class ExecutionContext;
class InProcessFrame;

void CountDeprecationAndWarn(InProcessFrame* frame, FeatureId feature);
void CountDeprecationForDocument(Document* document, FeatureId feature);
// A document's context counts through its frame; nothing for a null context or any other kind.
void CountDeprecationForContext(ExecutionContext* context, FeatureId feature);
// Counts only when the frame's document is not of its top frame's origin.
void CountCrossOriginDeprecation(InProcessFrame* frame, FeatureId feature);
void CountCrossOriginDeprecationForDocument(Document* document, FeatureId feature);

// The message of a deprecated feature; the null text for a feature without one.
RefString FeatureMessageText(FeatureId feature);

// A declaration of a deprecated style property: the first use in the page writes its message
// (with where the running script is); a property without a message writes nothing, ever.
void WarnOnDeprecatedProperty(InProcessFrame* frame, uint32_t property);
// The message of a deprecated style property; the shared empty text for every other property.
RefString PropertyDeprecationText(uint32_t property);

}  // namespace engine

#endif  // ENGINE_FRAME_DEPRECATION_H_

// DocumentMediaMatcher: a document's registry of media query lists and the evaluator they share.
// It makes the lists scripts ask for (matchMedia) and, when the document's media features change
// (a viewport resize, a new device scale), re-evaluates every list, fires a change event at each
// whose result flipped and that has change listeners, then calls the collected legacy listeners.
//
//   DocumentMediaMatcher* matcher = DocumentMediaMatcher::For(*document);
//   MediaQueryList* list = matcher->MatchMedia(text);      // "" gives an empty set: matches
//   matcher->MediaFeaturesChanged();                        // events, then legacy listeners
//
// The matcher keeps the lists that have listeners (so their listeners keep working while the
// document lives) and holds the others weakly, so lists nobody can observe any more go with the
// next collection. The matcher is kept by the document's style record. The evaluator is the
// document's (the frame's live values) unless a test gives an environment. Collected; main thread
// only.

#ifndef ENGINE_CSS_CSSOM_DOCUMENT_MEDIA_MATCHER_H_
#define ENGINE_CSS_CSSOM_DOCUMENT_MEDIA_MATCHER_H_

#include <memory>
#include <vector>

#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class MediaEnvironment;
class MediaEvaluator;
class MediaQueryList;

using runtime_base::GcTracer;

class DocumentMediaMatcher {
 public:
  // The document's matcher, made on first use (null for a document without a style record).
  static DocumentMediaMatcher* For(Document& document);
  explicit DocumentMediaMatcher(Document* document);
  ~DocumentMediaMatcher();

  Document* document() const { return document_; }
  // The evaluator the lists use, made on first use.
  const MediaEvaluator& Evaluator();
  // Evaluates against `environment` from now on (tests); null returns to the document's.
  void SetEnvironmentForTesting(const MediaEnvironment* environment);

  // A new list for a media query text, registered here.
  MediaQueryList* MatchMedia(const RefString& text);
  void AddList(MediaQueryList* list);
  void RemoveList(MediaQueryList* list);
  // The registered lists; collected ones leave null slots until the next registration or change.
  const std::vector<MediaQueryList*>& lists() const { return lists_; }

  // Re-evaluates every list after a media feature changed; see the top of the file.
  void MediaFeaturesChanged();

  void Trace(GcTracer* tracer) const;

 private:
  void DropCollectedLists();

  Document* document_;
  std::vector<MediaQueryList*> lists_;
  std::unique_ptr<MediaEvaluator> test_evaluator_;
};

}  // namespace engine

#endif  // ENGINE_CSS_CSSOM_DOCUMENT_MEDIA_MATCHER_H_

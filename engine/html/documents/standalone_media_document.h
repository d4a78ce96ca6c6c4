// StandaloneMediaDocument: the document a frame shows when it navigates straight to a media
// resource (a video or audio type the media element can play). It has no markup of its own: its
// parser ignores the response's bytes and builds a fixed tree that plays the resource in a video
// element with controls:
//
//   html > head > meta (viewport)
//   html > body > video (controls, autoplay) > source (the document's URL and type)
//   body's shadow root > div > content (shows the video) [> div > a download link, if enabled]
//
//   StandaloneMediaDocument* document = StandaloneMediaDocument::Construct(init);
//   StandaloneMediaDocumentParser* parser = document->CreateParser();
//   parser->AppendBytes(bytes, size);      // builds the tree and finishes; later chunks do nothing
//
// The document is in quirks mode for good. The media play/pause key (Windows key code 179, or the
// "MediaPlayPause" key) toggles the first video of its target. Collected; main thread only.

#ifndef ENGINE_HTML_DOCUMENTS_STANDALONE_MEDIA_DOCUMENT_H_
#define ENGINE_HTML_DOCUMENTS_STANDALONE_MEDIA_DOCUMENT_H_

#include <stddef.h>
#include <stdint.h>

#include "engine/bindings/callbacks/event_listener.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_parser.h"

namespace engine {

class Node;
class StandaloneMediaDocumentParser;
class VideoElement;

// The use counters of the two standalone documents: one made in a frame, and one made in a frame
// that is not its page's main frame.
inline constexpr uint16_t kMediaDocumentFeature = 1311;
inline constexpr uint16_t kMediaDocumentInSubframeFeature = 1312;
inline constexpr uint16_t kTextDocumentFeature = 1317;
inline constexpr uint16_t kTextDocumentInSubframeFeature = 1318;

// The histogram of the media document's download button: sample 0 when the button is shown, 1
// the first time it is used.
inline constexpr char kMediaDocumentDownloadButtonHistogram[] = "Kiln.MediaDocument.DownloadButton";
inline constexpr int32_t kDownloadButtonShown = 0;
inline constexpr int32_t kDownloadButtonUsed = 1;
void RecordDownloadButtonSample(int32_t sample);

// The fixed key of the media play/pause key: its key value and its Windows key code.
inline constexpr char kMediaPlayPauseKey[] = "MediaPlayPause";
inline constexpr int32_t kMediaPlayPauseKeyCode = 179;

class StandaloneMediaDocument final : public HtmlDocument {
 public:
  static StandaloneMediaDocument* Construct(const DocumentInit& init);
  explicit StandaloneMediaDocument(const DocumentInit& init);

  // A new parser for this document; the first one made also counts the document's use.
  StandaloneMediaDocumentParser* CreateParser();
  // The media play/pause key on a keydown toggles the first video within the event's target.
  void DefaultEventHandler(Event* event) override;
};

// The first video element below `root` in tree order (`root` itself not included), not looking
// into shadow trees; null when there is none.
VideoElement* FirstVideoWithin(Node* root);

class StandaloneMediaDocumentParser final : public DocumentParser {
 public:
  static constexpr int32_t kParserParsing = 0;
  static constexpr int32_t kParserStopped = 3;

  explicit StandaloneMediaDocumentParser(StandaloneMediaDocument* document) : document_(document) {}
  void Trace(runtime_base::GcTracer* tracer) const override;
  void DocumentElementAvailable() override {}
  // The parser stops for good and lets go of its document.
  void Detach() override;

  // The response's bytes (not read): the first call builds the tree and finishes the parser.
  void AppendBytes(const uint8_t* bytes, size_t length);
  // Builds the document's tree; a parser stopped once the root element is in place leaves the
  // root element alone.
  void BuildMediaTree();

  int32_t state() const { return state_; }
  void set_state(int32_t state) { state_ = state; }
  bool structure_built() const { return structure_built_; }

 private:
  // The document's parsing ends: the ready state goes interactive, then the parse finishes.
  void Finish();

  int32_t state_ = kParserParsing;
  StandaloneMediaDocument* document_;
  bool structure_built_ = false;
};

// Plays the media document's video once it has loaded its metadata, as a user's play.
class MediaLoadedListener final : public EventListener {
 public:
  MediaLoadedListener() : EventListener(kNativeListener) {}
  void Trace(GcTracer* tracer) const override {}
  void HandleEvent(ExecutionContext* context, Event* event) override;
};

// Records the first use of the download button.
class DownloadButtonListener final : public EventListener {
 public:
  DownloadButtonListener() : EventListener(kNativeListener) {}
  void Trace(GcTracer* tracer) const override {}
  void HandleEvent(ExecutionContext* context, Event* event) override;
  bool recorded() const { return recorded_; }

 private:
  bool recorded_ = false;
};

// Makes the document factory (CreateDocumentForType) build the standalone media and plain-text
// document classes from now on.
void InstallStandaloneDocumentClasses();

}  // namespace engine

#endif  // ENGINE_HTML_DOCUMENTS_STANDALONE_MEDIA_DOCUMENT_H_

// PluginDocument: the document a frame shows when a plug-in takes its response: instead of markup
// its parser (PluginDocumentParser) builds a fixed tree, once, on the first bytes:
//
//   html > body (fills the view) > embed (name and id "plugin", src: the document's URL,
//                                         type: the response's type)
//
// and hands the response, then each chunk of bytes, to the embed element's plug-in view.
//
//   PluginDocument* document = PluginDocument::Construct(init);
//   PluginDocumentParser* parser = document->CreateParser();
//   parser->AppendBytes(bytes, size);     // builds the tree, then the view takes the bytes
//   parser->Finish();
//
// Bytes that arrive once the document is no longer its frame's, or once its parser stopped, are
// dropped. The document is in no-quirks mode for good. Collected; main thread only.

#ifndef ENGINE_FRAME_PAGE_PLUGIN_DOCUMENT_H_
#define ENGINE_FRAME_PAGE_PLUGIN_DOCUMENT_H_

#include <stddef.h>
#include <stdint.h>

#include "engine/dom/nodes/document.h"
#include "engine/html/documents/raw_data_document_parser.h"

namespace engine {

class EmbedElement;
class Node;
class PluginDocumentParser;
class PluginView;

// The use counters of plug-in documents: every one, and one in a frame inside another.
inline constexpr uint16_t kPluginDocumentFeature = 1313;
inline constexpr uint16_t kPluginDocumentInSubframeFeature = 1314;

class PluginDocument final : public HtmlDocument, public RawDataDocument {
 public:
  static PluginDocument* Construct(const DocumentInit& init);
  explicit PluginDocument(const DocumentInit& init);
  void Trace(GcTracer* tracer) const override;

  PluginDocumentParser* CreateParser();
  RawDataDocumentParser* CreateRawDataParser() override;
  // The view of the plug-in node's plug-in; null without one.
  PluginView* GetPluginView() const;
  // Forgets the plug-in node, then tears the document down.
  void TearDownPluginDocument();

  Node* plugin_node() const { return plugin_node_; }
  void set_plugin_node(Node* node) { plugin_node_ = node; }

 private:
  Node* plugin_node_ = nullptr;
  bool use_counted_ = false;
};

class PluginDocumentParser final : public RawDataDocumentParser {
 public:
  explicit PluginDocumentParser(PluginDocument* document) : RawDataDocumentParser(document) {}
  void Trace(runtime_base::GcTracer* tracer) const override;

  void AppendBytes(const uint8_t* bytes, size_t length) override;
  void Finish() override;
  // Builds the tree; stops quietly when the document is no longer its frame's, when the frame's
  // loader allows no plug-ins, and whenever the parser was stopped meanwhile.
  void CreateDocumentStructure();
  PluginView* GetPluginView() const;

  EmbedElement* embed_element() const { return embed_element_; }

 private:
  PluginDocument* plugin_document() const { return static_cast<PluginDocument*>(document()); }

  EmbedElement* embed_element_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_PLUGIN_DOCUMENT_H_

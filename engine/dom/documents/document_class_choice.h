// The choice of a document class for loaded content from its MIME type, and the factory that
// builds it.
//
//   engine::DocumentTypeSupport support;              // what the frame and the platform accept
//   support.plugin_supports = [](const engine::RefString& type) { ... };
//   engine::DocumentClassKind kind = engine::ChooseDocumentClass(type, support, false);
//   engine::Document* document = engine::CreateDocumentForType(type, init, support, false);
//
// The two exact types (HTML and XHTML) are compared as they stand; every other test ignores
// ASCII case. Plug-ins are asked only when the creation has a frame that allows them.

#ifndef ENGINE_DOM_DOCUMENTS_DOCUMENT_CLASS_CHOICE_H_
#define ENGINE_DOM_DOCUMENTS_DOCUMENT_CLASS_CHOICE_H_

#include <stdint.h>

#include <functional>

#include "engine/heap/ref_string.h"

namespace engine {

class Document;
class XmlDocument;
struct DocumentInit;

enum class DocumentClassKind : uint8_t {
  kSourceView,
  kHtml,
  kXhtml,
  kPlugin,
  kImage,
  kMedia,
  kText,
  kSvg,
  kXml,
};

// What decides the classes beyond the type's own text. Unset tests answer false.
struct DocumentTypeSupport {
  // The creation has a frame with a page whose loader allows plug-ins.
  bool plugins_allowed = false;
  // The plug-in data of the frame's origin supports the type.
  std::function<bool(const RefString&)> plugin_supports;
  // The platform decodes the type as an image.
  std::function<bool(const RefString&)> image_supported;
  // The media element can play the type.
  std::function<bool(const RefString&)> media_can_play;
};

DocumentClassKind ChooseDocumentClass(const RefString& type, const DocumentTypeSupport& support,
                                      bool source_view);

// The standalone document classes (media, plain text, source view, image and plug-in), which the
// HTML and frame layers define and install at start-up (null: none installed; then that kind is a
// plain HTML document). The source view is made with the resource's type.
struct StandaloneDocumentMakers {
  Document* (*media)(const DocumentInit& init) = nullptr;
  Document* (*text)(const DocumentInit& init) = nullptr;
  Document* (*source_view)(const DocumentInit& init, const RefString& type) = nullptr;
  Document* (*image)(const DocumentInit& init) = nullptr;
  Document* (*plugin)(const DocumentInit& init) = nullptr;
};
void SetStandaloneDocumentMakers(const StandaloneDocumentMakers* makers);

// Builds the chosen class. HTML, XHTML, SVG and plain XML documents are their own classes; the
// media, text, source-view, image and plug-in documents the installed makers' (above).
Document* CreateDocumentForType(const RefString& type, const DocumentInit& init,
                                const DocumentTypeSupport& support, bool source_view);
// An XML document classed as SVG (class flags 96).
XmlDocument* CreateSvgXmlDocument(const DocumentInit& init);

}  // namespace engine

#endif  // ENGINE_DOM_DOCUMENTS_DOCUMENT_CLASS_CHOICE_H_

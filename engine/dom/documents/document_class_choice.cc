/*
 * Maps a MIME type to a kind of document and builds that document. ChooseDocumentClass runs an
 * ordered list of tests in which the first match wins, and CreateDocumentForType turns the answer
 * into a class. Kinds that other layers implement go through a process-wide table of makers, with
 * a plain HTML document wherever the table or its entry is null.
 */
#include "engine/dom/documents/document_class_choice.h"

#include "engine/dom/names/document_mime_types.h"
#include "engine/dom/nodes/document.h"

namespace engine {
namespace {

constexpr const char kHtmlType[] = "text/html";
constexpr const char kXhtmlType[] = "application/xhtml+xml";
// Types a plug-in may take over before the built-in image and media documents.
constexpr const char kPluginFirstTypes[][16] = {"application/pdf", "text/pdf"};
constexpr const char kIconType[] = "image/vnd.microsoft.icon";
// The one type plug-ins may never take.
constexpr const char kPlainType[] = "text/plain";
constexpr const char kSvgType[] = "image/svg+xml";

// A borrowed pointer: the table is not copied, so it must stay alive for as long as it is
// installed.
const StandaloneDocumentMakers* g_standalone_makers = nullptr;

bool Asks(const std::function<bool(const RefString&)>& test, const RefString& type) {
  // Calling an empty std::function throws, so an unset test is caught here and counts as a no.
  return test && test(type);
}

}  // namespace

DocumentClassKind ChooseDocumentClass(const RefString& type, const DocumentTypeSupport& support,
                                      bool source_view) {
  // The source view comes before the type is looked at, so it applies to every type.
  if (source_view) return DocumentClassKind::kSourceView;
  if (type.EqualsCString(kHtmlType)) return DocumentClassKind::kHtml;
  if (type.EqualsCString(kXhtmlType)) return DocumentClassKind::kXhtml;
  // Asked once and used twice below: early for the PDF types, then for other types after images
  // and media have had their turn.
  const bool plugin_supports = support.plugins_allowed && Asks(support.plugin_supports, type);
  for (const char* plugin_type : kPluginFirstTypes) {
    if (EqualsIgnoringAsciiCase(type, plugin_type) && plugin_supports) {
      return DocumentClassKind::kPlugin;
    }
  }
  // The icon type gives an image document even if image_supported is unset or says no.
  if (Asks(support.image_supported, type) || EqualsIgnoringAsciiCase(type, kIconType)) {
    return DocumentClassKind::kImage;
  }
  if (Asks(support.media_can_play, type)) return DocumentClassKind::kMedia;
  // For text/plain a plug-in's yes is ignored and the choice goes on to the text test.
  if (!EqualsIgnoringAsciiCase(type, kPlainType) && plugin_supports) {
    return DocumentClassKind::kPlugin;
  }
  if (IsTextMimeType(type)) return DocumentClassKind::kText;
  // Tested ahead of the general XML types, so that SVG keeps its own kind.
  if (EqualsIgnoringAsciiCase(type, kSvgType)) return DocumentClassKind::kSvg;
  if (IsXmlMimeType(type)) return DocumentClassKind::kXml;
  // A type that no test claims is shown as HTML.
  return DocumentClassKind::kHtml;
}

void SetStandaloneDocumentMakers(const StandaloneDocumentMakers* makers) {
  g_standalone_makers = makers;
}

XmlDocument* CreateSvgXmlDocument(const DocumentInit& init) {
  return XmlDocument::Create(init, kDocumentClassXml | kDocumentClassSvg);
}

Document* CreateDocumentForType(const RefString& type, const DocumentInit& init,
                                const DocumentTypeSupport& support, bool source_view) {
  switch (ChooseDocumentClass(type, support, source_view)) {
    case DocumentClassKind::kXhtml:
      return XmlDocument::Create(init, kDocumentClassXml | kDocumentClassXhtml);
    case DocumentClassKind::kSvg:
      return CreateSvgXmlDocument(init);
    case DocumentClassKind::kXml:
      return XmlDocument::Create(init, kDocumentClassXml);
    case DocumentClassKind::kMedia:
      if (g_standalone_makers != nullptr && g_standalone_makers->media != nullptr) {
        return g_standalone_makers->media(init);
      }
      return HtmlDocument::Create(init);
    case DocumentClassKind::kText:
      if (g_standalone_makers != nullptr && g_standalone_makers->text != nullptr) {
        return g_standalone_makers->text(init);
      }
      return HtmlDocument::Create(init);
    case DocumentClassKind::kSourceView:
      if (g_standalone_makers != nullptr && g_standalone_makers->source_view != nullptr) {
        // The one maker that also gets the type, since the chosen kind alone no longer tells what
        // the resource was.
        return g_standalone_makers->source_view(init, type);
      }
      return HtmlDocument::Create(init);
    case DocumentClassKind::kImage:
      if (g_standalone_makers != nullptr && g_standalone_makers->image != nullptr) {
        return g_standalone_makers->image(init);
      }
      return HtmlDocument::Create(init);
    case DocumentClassKind::kPlugin:
      if (g_standalone_makers != nullptr && g_standalone_makers->plugin != nullptr) {
        return g_standalone_makers->plugin(init);
      }
      return HtmlDocument::Create(init);
    case DocumentClassKind::kHtml:
      return HtmlDocument::Create(init);
  }
  return HtmlDocument::Create(init);
}

}  // namespace engine

/*
 * Gathers lambdas that construct each document class and lambdas that answer plug-in questions
 * into two tables, then passes the tables' addresses to their setters. Code that goes through the
 * tables reaches the concrete classes without including their headers.
 */
#include "engine/frame/page/standalone_document_classes.h"

#include <string>

#include "engine/dom/documents/document_class_choice.h"
#include "engine/frame/page/image_document.h"
#include "engine/frame/page/plugin_document.h"
#include "engine/frame/page/plugin_element.h"
#include "engine/frame/standalone_document_support.h"
#include "engine/html/documents/plain_text_document.h"
#include "engine/html/documents/source_view_document.h"
#include "engine/html/documents/standalone_media_document.h"

namespace engine {

void InstallStandaloneDocumentFactory() {
  // Static storage keeps the table at one address until the program ends, so the pointer stays
  // valid after this function returns and a repeated call passes the same one.
  static const StandaloneDocumentMakers kMakers = {
      .media = [](const DocumentInit& init) -> Document* {
        return StandaloneMediaDocument::Construct(init);
      },
      .text = [](const DocumentInit& init) -> Document* {
        return PlainTextDocument::Construct(init);
      },
      .source_view = [](const DocumentInit& init, const RefString& type) -> Document* {
        return SourceViewDocument::Construct(init, type);
      },
      .image = [](const DocumentInit& init) -> Document* { return ImageDocument::Construct(init); },
      .plugin = [](const DocumentInit& init) -> Document* {
        return PluginDocument::Construct(init);
      }};
  SetStandaloneDocumentMakers(&kMakers);
  // Both answers are worked out at each call, so nothing is cached here.
  static const FramePluginSupport kPlugins = {
      .allowed = []() { return GetPluginLoaderClient().AllowPlugins(); },
      .supports = [](const std::string& type) { return HasPluginViewFactory(type); }};
  SetFramePluginSupport(&kPlugins);
}

}  // namespace engine

// Installs the document classes of resources shown by themselves (media, plain text, images and
// plug-ins) into the document factory, and the plug-in answers the frame's load asks for.
//
//   InstallStandaloneDocumentFactory();     // at start-up, with the other frame hooks
//
// Main thread only.

#ifndef ENGINE_FRAME_PAGE_STANDALONE_DOCUMENT_CLASSES_H_
#define ENGINE_FRAME_PAGE_STANDALONE_DOCUMENT_CLASSES_H_

namespace engine {

void InstallStandaloneDocumentFactory();

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_STANDALONE_DOCUMENT_CLASSES_H_

// The frame layer's part in style images: images that style values name by URL (background
// layers, generated content) are fetched through the resource fetcher of the document's frame,
// the one its external scripts and font files use, so a running page loads them from wherever
// its scripts may come from (its own files, the application's scheme, the network). The bytes are
// decoded when they arrive; the image's watchers (the painter's, which asks the document for a
// new frame) hear of it then.
//
//   InstallFrameStyleImages();     // at start-up, with the other frame hooks
//
// Main thread only.

#ifndef ENGINE_FRAME_PAGE_FRAME_STYLE_IMAGES_H_
#define ENGINE_FRAME_PAGE_FRAME_STYLE_IMAGES_H_

namespace engine {

void InstallFrameStyleImages();
void UninstallFrameStyleImages();

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_FRAME_STYLE_IMAGES_H_

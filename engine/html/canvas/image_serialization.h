// Pixel data and image bitmaps inside cloned script values: an ImageData travels as its size and
// bytes ('#'), an ImageBitmap as its two marks, its size and its pixels in red, green, blue,
// alpha byte order ('g'). Both arrive as new objects with copies of the pixels.

#ifndef ENGINE_HTML_CANVAS_IMAGE_SERIALIZATION_H_
#define ENGINE_HTML_CANVAS_IMAGE_SERIALIZATION_H_

namespace engine {

// Registers the writers and readers; once, at start-up.
void InstallImageSerialization();

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_IMAGE_SERIALIZATION_H_

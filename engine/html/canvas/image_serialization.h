// Pixel data and image bitmaps inside cloned script values: an ImageData travels as its size and
// bytes ('#'), an ImageBitmap as its two marks, its size and its pixels in red, green, blue,
// alpha byte order ('g'). Both arrive as new objects with copies of the pixels. A bitmap in the
// transfer list travels as its place there ('G'): its image goes with the value, shared rather
// than copied, and the bitmap it left is detached (no image, a size of 0, closed).

#ifndef ENGINE_HTML_CANVAS_IMAGE_SERIALIZATION_H_
#define ENGINE_HTML_CANVAS_IMAGE_SERIALIZATION_H_

namespace engine {

// Registers the writers and readers; once, at start-up.
void InstallImageSerialization();

}  // namespace engine

#endif  // ENGINE_HTML_CANVAS_IMAGE_SERIALIZATION_H_

// UrlImageObject: an image that script names by a URL string alone (no sheet, no document to
// resolve against), turned into the image style value that style and painting read. The URL is
// taken as already absolute: the value's written and resolved URLs are both the object's text,
// with no referrer, referrer policy 1, the default initiator and nothing fetched yet.
//
//   UrlImageObject image(url_text);
//   const ImageStyleValue* value = image.ToStyleValue();   // a new collected value
//
// The object owns its URL string; main thread only.

#ifndef ENGINE_CSS_VALUES_URL_IMAGE_OBJECT_H_
#define ENGINE_CSS_VALUES_URL_IMAGE_OBJECT_H_

#include <utility>

#include "engine/heap/ref_string.h"

namespace engine {

class ImageStyleValue;

class UrlImageObject {
 public:
  explicit UrlImageObject(RefString url) : url_(std::move(url)) {}

  const RefString& url() const { return url_; }
  // A new image value of the URL (interned first when it is not yet).
  ImageStyleValue* ToStyleValue() const;

 private:
  RefString url_;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_URL_IMAGE_OBJECT_H_

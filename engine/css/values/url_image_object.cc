/*
 * Interns the held URL once, so the new image value's written and resolved addresses share one
 * string.
 */
#include "engine/css/values/url_image_object.h"

#include "engine/css/values/image_style_values.h"
#include "engine/css/values/style_value.h"

namespace engine {

ImageStyleValue* UrlImageObject::ToStyleValue() const {
  InternedString url(url_);
  return MakeStyleValue<ImageStyleValue>(url, url, InternedString(""), 1);
}

}  // namespace engine

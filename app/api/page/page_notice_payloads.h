// The payloads of the page view's notice events (app/api/page/page_view_notices.cc): each
// emitter below converts its values, in the order given, and emits them after the event object
// from the view's wrapper, answering whether a listener marked the event handled.
//
//   EmitCodeTextUrlFlag(view, "loading-error", -105, u"name not resolved", url, true);
//   // listeners get (event, -105, "name not resolved", url.text(), true)
//
// The conversions: a URL as its text, a wide text as a string of its UTF-16 units, a dictionary
// of a native record as a plain object, an ordered set of texts as an array in the set's order, a
// rectangle as {x, y, width, height}, a bitmap as a new image object. An object whose wrapper is
// gone emits nothing and answers false. Engine thread only.

#ifndef APP_API_PAGE_PAGE_NOTICE_PAYLOADS_H_
#define APP_API_PAGE_PAGE_NOTICE_PAYLOADS_H_

#include <stdint.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/script_exposed_object.h"
#include "base/values/value_dictionary.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/page/contents_notices.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

// "#rrggbb" of a 0x00RRGGBB colour, lowercase (the top byte is not shown).
std::string PageColorText(uint32_t color);

// The URL texts of the entries of kind 1 that have a URL, ascending, each once.
std::set<std::string> ListedUrlTexts(const std::vector<runtime_base::UrlListEntry>& entries);

// (wide text, wide text)
bool EmitTextPair(ScriptExposedObject* object, std::string_view name, const std::u16string& first,
                  const std::u16string& second);
// (wide text)
bool EmitWideText(ScriptExposedObject* object, std::string_view name, const std::u16string& text);
// (URL text)
bool EmitUrl(ScriptExposedObject* object, std::string_view name,
             const runtime_base::ParsedUrl& url);
// (URL text, boolean)
bool EmitUrlFlag(ScriptExposedObject* object, std::string_view name,
                 const runtime_base::ParsedUrl& url, bool flag);
// (URL text, boolean, boolean)
bool EmitUrlFlags(ScriptExposedObject* object, std::string_view name,
                  const runtime_base::ParsedUrl& url, bool first, bool second);
// (integer, wide text, URL text, boolean)
bool EmitCodeTextUrlFlag(ScriptExposedObject* object, std::string_view name, int32_t code,
                         const std::u16string& text, const runtime_base::ParsedUrl& url, bool flag);
// (integer, UTF-8 text, URL text, boolean)
bool EmitCodeNarrowTextUrlFlag(ScriptExposedObject* object, std::string_view name, int32_t code,
                               const std::string& text, const runtime_base::ParsedUrl& url,
                               bool flag);
// (boolean, URL text, URL text, integer, UTF-8 text, UTF-8 text, dictionary, empty text)
bool EmitNavigationRecord(ScriptExposedObject* object, std::string_view name, bool flag,
                          const runtime_base::ParsedUrl& url,
                          const runtime_base::ParsedUrl& second_url, int32_t value,
                          const std::string& text_a, const std::string& text_b,
                          const base::ValueDictionary& fields);
// (array of the texts in the set's order)
bool EmitTextSet(ScriptExposedObject* object, std::string_view name,
                 const std::set<std::string>& texts);
// (rectangle, image object of the bitmap; an empty image for a null bitmap)
bool EmitAreaImage(ScriptExposedObject* object, std::string_view name, GeometryRect area,
                   const gfx2d::Bitmap& bitmap);

}  // namespace app

#endif  // APP_API_PAGE_PAGE_NOTICE_PAYLOADS_H_

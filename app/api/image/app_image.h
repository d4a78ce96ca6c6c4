// AppImage: the native object behind every image that scripts hold. It wraps one ImageValue (an
// image with representations at several scale factors), keeps the path of the icon file it was
// made from, and caches icon handles made from it, one per pixel size.
//
//   auto [wrapper, image] = app::AppImage::Wrap(isolate, runtime_base::ImageValue::FromBitmap(b));
//   win::HICON icon = image->GetIcon(32);       // owned by the image; never destroyed by callers
//
// An AppImage belongs to its wrapper: it is deleted in the collector's first weak pass once the
// wrapper is unreachable (or by the engine instance's teardown). Its main bitmap is reported to
// the engine's external-memory account while it lives; exactly the amount that was added is
// given back at destruction, whatever the image holds by then. Engine-thread only.

#ifndef APP_API_IMAGE_APP_IMAGE_H_
#define APP_API_IMAGE_APP_IMAGE_H_

#include <stdint.h>

#include <map>
#include <string>
#include <utility>

#include <v8-isolate.h>
#include <v8-local-handle.h>
#include <v8-object.h>
#include <v8-template.h>

#include "app/api/binding/script_exposed_object.h"
#include "runtime_base/media/image_value.h"
#include "win/desktop/icons.h"

namespace app {

class ArgumentCursor;
class ScriptDictionary;

class AppImage final : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;

  // A wrapped image and its native object; both empty (null) when the engine could not make the
  // wrapper (the object has deleted itself then).
  using Wrapped = std::pair<v8::Local<v8::Object>, AppImage*>;

  // Makes an image object holding a copy of `image` (sharing its storage).
  static Wrapped Wrap(v8::Isolate* isolate, const runtime_base::ImageValue& image);
  // Makes an image object with an empty image.
  static Wrapped CreateEmpty(v8::Isolate* isolate);
  // Makes an image object for an icon file: its image is the file's 256-pixel icon.
  static Wrapped CreateFromIconFile(v8::Isolate* isolate, const std::u16string& path);

  // The image's icon at `size` pixels, owned by the cache; null when there is none. A size
  // asked for once is answered from the cache afterwards, also when it was null.
  win::HICON GetIcon(int32_t size);
  // Loads the icon file at one size (through an archive when its path passes through one). The
  // caller owns the result.
  win::HICON LoadIconFile(int32_t size);

  const runtime_base::ImageValue& image() const { return image_; }
  void set_image(const runtime_base::ImageValue& image) { image_ = image; }
  const std::u16string& icon_path() const { return icon_path_; }
  // What this object has added to the engine's external-memory account.
  int64_t reported_external_memory() const { return reported_external_memory_; }

  // The script members (their behaviour is the image class's).
  v8::Local<v8::Value> EncodePng(ArgumentCursor* cursor);
  v8::Local<v8::Value> EncodeJpeg(int32_t quality);
  v8::Local<v8::Value> CopyBitmapBytes(ArgumentCursor* cursor);
  v8::Local<v8::Value> ShareBitmapBytes(ArgumentCursor* cursor);
  void ThrowUnsupported(v8::Isolate* isolate);
  std::string ToDataUrl(ArgumentCursor* cursor);
  bool IsEmpty();
  v8::Local<v8::Value> GetSize(v8::Isolate* isolate);
  v8::Local<v8::Value> Resize(ArgumentCursor* cursor);
  v8::Local<v8::Value> Crop(ArgumentCursor* cursor);
  double GetAspectRatio();
  void AddRepresentation(const ScriptDictionary& options);

  // Creates the image class's template for the isolate (once) and answers it.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate);

 private:
  enum class Source { kImage, kIconFile };
  AppImage(v8::Isolate* isolate, const runtime_base::ImageValue& image,
           const std::u16string& icon_path);
  ~AppImage() override;

  // Attaches a new wrapper; false when the engine could not make one (the caller deletes).
  bool AttachNewWrapper(v8::Isolate* isolate);
  void ReportExternalMemory(v8::Isolate* isolate);
  // Finishes a construction: wrapper, memory, first-pass flag; deletes itself on failure.
  static Wrapped Finish(AppImage* image, v8::Isolate* isolate);

  std::u16string icon_path_;
  std::map<int32_t, win::HICON> icon_cache_;
  runtime_base::ImageValue image_;
  int64_t reported_external_memory_ = 0;
};

}  // namespace app

#endif  // APP_API_IMAGE_APP_IMAGE_H_

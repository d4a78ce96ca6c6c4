// createImageBitmap for a blob: ImageBitmapCreator keeps, per window or worker scope, the loaders
// still at work; a BlobBitmapLoader reads the blob's bytes, has them decoded on a thread of the
// pool, and settles its promise back on the calling thread.
//
//   PromiseHandle promise = CreateImageBitmapFromBlob(state, document, blob, crop, options,
//                                                     &errors);   // empty when errors threw
//
// Crop and resize sizes are checked at once (the error is thrown and no promise is made). An
// unreadable blob, bytes that decode to no image, or a bitmap without pixels reject the promise
// with InvalidStateError (code 9); either way the loader then leaves its creator's set. The
// decoded image is marked with the alpha mode it was decoded in: straight alpha when the options
// say premultiplyAlpha "none", premultiplied otherwise.
// The pool's task holds only a thread-safe handle of the loader and the bytes; everything else
// runs on the global's thread, whose collected heap holds the creator and the loaders.

#ifndef ENGINE_HTML_IMAGEBITMAP_BLOB_BITMAP_LOADER_H_
#define ENGINE_HTML_IMAGEBITMAP_BLOB_BITMAP_LOADER_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "engine/bindings/callbacks/promise_handle.h"
#include "engine/dom/nodes/execution_context.h"
#include "engine/heap/open_hash_table.h"
#include "engine/html/fileapi/blob_read_loader.h"
#include "engine/html/imagebitmap/image_bitmap.h"
#include "gfx2d/image.h"

namespace engine {

class Blob;
class BlobBitmapLoader;
class PendingPromise;
class ScriptContextState;

// The message of the rejection.
inline constexpr char kBlobBitmapRejectMessage[] = "The source image could not be decoded.";

class ImageBitmapCreator final : public ContextAttachment {
  KILN_GC_MIXIN(ImageBitmapCreator)

 public:
  // The creator of a window's (or worker scope's) context, made on first use.
  static ImageBitmapCreator* ForWindow(ExecutionContext* window);
  static ImageBitmapCreator* ForWorkerScope(ExecutionContext* scope) { return ForWindow(scope); }

  void AddLoader(BlobBitmapLoader* loader);
  void ForgetLoader(BlobBitmapLoader* loader);
  uint32_t pending_count() const { return pending_.size(); }
  bool IsPending(BlobBitmapLoader* loader) const { return pending_.Contains(loader); }

  void Trace(GcTracer* tracer) const;

 private:
  OpenHashTable<PointerKeyTraits<BlobBitmapLoader>> pending_;
};

// What the pool's task keeps of a loader: the loader while it lives, null after. Read and
// written only on the loader's thread; the count is atomic, so any thread may hold the handle.
class BlobBitmapLoaderHandle final : public base::RefCountedObject {
 public:
  BlobBitmapLoader* loader = nullptr;
};

class BlobBitmapLoader final : public BlobReadClient {
 public:
  BlobBitmapLoader(ImageBitmapCreator* creator, const std::optional<ImageBitmapCropRect>& crop,
                   ScriptContextState* state, const ImageBitmapOptions& options);
  ~BlobBitmapLoader();

  PromiseHandle Promise() const;
  // Reads the blob's bytes in `context`.
  void Start(ExecutionContext* context, base::RefPtr<BlobDataHandle> data);

  // BlobReadClient.
  void OnStarted() override {}
  void OnDataReceived() override {}
  void OnFinished() override { DidFinishLoading(); }
  void OnFailed(int32_t) override { Reject(); }

  // The read is done: the bytes go to the pool for decoding, or the promise rejects.
  void DidFinishLoading();
  // The decoded image (null: none) back on the loader's thread.
  void ResolveOnCallingThread(base::RefPtr<gfx2d::Image> image);
  void Reject();

  void Trace(GcTracer* tracer) const;

 private:
  std::unique_ptr<BlobReadLoader> reader_;
  ImageBitmapCreator* creator_;
  PendingPromise* resolver_;
  std::optional<ImageBitmapCropRect> crop_;
  ImageBitmapOptions options_;
  base::RefPtr<BlobBitmapLoaderHandle> handle_;
};

// Runs on a thread of the pool: decodes `bytes` with the alpha and colour handling the option
// strings ask for and posts the image (null when the bytes give none) to `reply_runner`, for the
// loader `handle` names.
void DecodeBitmapOnBackgroundThread(base::RefPtr<base::TaskRunner> reply_runner,
                                    base::RefPtr<BlobBitmapLoaderHandle> handle,
                                    std::shared_ptr<const std::string> bytes,
                                    const std::string& premultiply_alpha,
                                    const std::string& color_space_conversion);

// createImageBitmap(blob [, sx, sy, sw, sh] [, options]) in `global` for `state`: the promise,
// or an empty handle with the error in `errors`.
PromiseHandle CreateImageBitmapFromBlob(ScriptContextState* state, ExecutionContext* global,
                                        Blob* blob, const std::optional<ImageBitmapCropRect>& crop,
                                        const ImageBitmapOptions& options,
                                        BindingErrorState* errors);

}  // namespace engine

#endif  // ENGINE_HTML_IMAGEBITMAP_BLOB_BITMAP_LOADER_H_

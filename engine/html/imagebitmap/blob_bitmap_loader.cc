/*
 * Carries a blob through reading, decoding and bitmap making to a settled promise.
 * CreateImageBitmapFromBlob validates, registers a loader and starts its read; the end of the read
 * posts the decode to the pool, and the reply returns through the shared handle to
 * ResolveOnCallingThread. Between these steps the creator's pending set keeps the loader alive, so
 * each path that settles the promise must also take the loader out of that set.
 */
#include "engine/html/imagebitmap/blob_bitmap_loader.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/tasks/system_pool.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/callbacks/pending_promise.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/dom_exception.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/media/image_decoding.h"

namespace engine {
namespace {

// The address of this constant is the key; its value is not read.
const int kImageBitmapCreatorKey = 0;

}  // namespace

// --- ImageBitmapCreator ---

ImageBitmapCreator* ImageBitmapCreator::ForWindow(ExecutionContext* window) {
  // The context holds at most one creator under this key, so all callers for a window share the
  // same pending set.
  auto* existing = static_cast<ImageBitmapCreator*>(window->Supplement(&kImageBitmapCreatorKey));
  if (existing != nullptr) return existing;
  auto* creator = MakeGarbageCollected<ImageBitmapCreator>();
  window->ProvideSupplement(&kImageBitmapCreatorKey, creator);
  return creator;
}

void ImageBitmapCreator::AddLoader(BlobBitmapLoader* loader) { pending_.Add(loader); }

void ImageBitmapCreator::ForgetLoader(BlobBitmapLoader* loader) { pending_.RemoveKey(loader); }

// Tracing the keys is what keeps a loader from being collected while its read or decode is under
// way. The loaders trace the creator in turn, a cycle that a tracing collector copes with.
void ImageBitmapCreator::Trace(GcTracer* tracer) const {
  pending_.ForEach([tracer](const auto& bucket) { tracer->TraceMember(bucket.key); });
}

// --- BlobBitmapLoader ---

BlobBitmapLoader::BlobBitmapLoader(ImageBitmapCreator* creator,
                                   const std::optional<ImageBitmapCropRect>& crop,
                                   ScriptContextState* state, const ImageBitmapOptions& options)
    : reader_(std::make_unique<BlobReadLoader>(kBlobReadAsArrayBuffer, this)),
      creator_(creator),
      resolver_(MakeGarbageCollected<PendingPromise>(state)),
      crop_(crop),
      options_(options),
      handle_(base::MakeRefCounted<BlobBitmapLoaderHandle>()) {
  // The handle points back without owning or tracing the loader, so a task holding it does not
  // prolong the loader's life. The destructor must therefore clear the pointer.
  handle_->loader = this;
}

BlobBitmapLoader::~BlobBitmapLoader() {
  // A decode still at work finds no loader when it answers.
  handle_->loader = nullptr;
}

PromiseHandle BlobBitmapLoader::Promise() const { return resolver_->Promise(); }

void BlobBitmapLoader::Start(ExecutionContext* context, base::RefPtr<BlobDataHandle> data) {
  reader_->Start(context, std::move(data));
}

void BlobBitmapLoader::DidFinishLoading() {
  std::shared_ptr<const std::string> bytes = reader_->BytesResult();
  if (!bytes) {
    Reject();
    return;
  }
  // The option strings travel as plain text: engine strings belong to this thread.
  base::RefPtr<base::TaskRunner> reply_runner = base::GetCurrentTaskRunner();
  // The reply runner is taken before posting, because on the pool's thread the current runner
  // would be a different one. If the pool refuses the task no reply will ever come, so the promise
  // has to be rejected here or it would stay pending.
  if (!base::PostToOsThreadPool(
          KILN_FROM_HERE,
          base::BindOnce(&DecodeBitmapOnBackgroundThread, std::move(reply_runner), handle_,
                         std::move(bytes), RefStringToUtf8(options_.premultiply_alpha),
                         RefStringToUtf8(options_.color_space_conversion)),
          false)) {
    Reject();
  }
}

// Runs as the last step of a successful post, and leaves by exactly one of Reject() or the
// settling at the end.
void BlobBitmapLoader::ResolveOnCallingThread(base::RefPtr<gfx2d::Image> image) {
  if (image == nullptr) {
    Reject();
    return;
  }
  // The bytes were decoded in the alpha mode the options ask for, which the bitmap's mark then
  // records: straight alpha read as premultiplied would give wrong colours for translucent pixels.
  ImageBitmap* bitmap = ImageBitmap::CreateFromDecodedImage(PixelImage::Create(std::move(image)),
                                                            OptionalCropRect::From(crop_), options_);
  // CreateFromDecodedImage returns an object even when cropping or converting failed, so the test
  // is for its image and not for a null pointer.
  if (!bitmap->HasImage()) {
    Reject();
    return;
  }
  resolver_->Settle(bitmap, PendingPromise::kToBeResolved);
  // Forgetting comes last, since from here on the creator no longer keeps this loader alive.
  creator_->ForgetLoader(this);
}

// The common end of each failure: a failed read, missing bytes, a refused post, a null image or a
// bitmap without an image. All give script the same error and message.
void BlobBitmapLoader::Reject() {
  RefString message;
  MakeRefString(&message, kBlobBitmapRejectMessage);
  resolver_->Settle(CreateErrorFromCode(kInvalidStateErrorCode, message, RefString()),
                    PendingPromise::kToBeRejected);
  creator_->ForgetLoader(this);
}

void BlobBitmapLoader::Trace(GcTracer* tracer) const {
  tracer->TraceMember(creator_);
  tracer->TraceMember(resolver_);
}

// --- Decoding ---

void DecodeBitmapOnBackgroundThread(base::RefPtr<base::TaskRunner> reply_runner,
                                    base::RefPtr<BlobBitmapLoaderHandle> handle,
                                    std::shared_ptr<const std::string> bytes,
                                    const std::string& premultiply_alpha,
                                    const std::string& color_space_conversion) {
  // Only the exact string "none" selects straight alpha; any other value, the empty string
  // included, decodes premultiplied.
  const gfx2d::AlphaType alpha =
      premultiply_alpha == "none" ? gfx2d::AlphaType::kUnpremul : gfx2d::AlphaType::kPremul;
  // FIXME: the decoders always bring colour into sRGB; colorSpaceConversion "none" (keep the
  // file's own colour values) waits for a decoder that can leave profiles unapplied.
  (void)color_space_conversion;
  base::RefPtr<gfx2d::Image> image;
  gfx2d::Bitmap bitmap;
  // `image` stays null when decoding fails or either side is 0, and that null is what tells the
  // loader to reject.
  if (runtime_base::DecodeImageBytes(bytes->data(), bytes->size(), alpha, &bitmap) &&
      bitmap.width() > 0 && bitmap.height() > 0) {
    image = gfx2d::Image::MakeFromBitmap(bitmap);
  }
  // The reply is posted for a null image too; without it the promise would never settle.
  reply_runner->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(
          [](base::RefPtr<BlobBitmapLoaderHandle> handle, base::RefPtr<gfx2d::Image> image) {
            // The pointer is read only now, on the loader's own thread. The destructor clears it
            // on that same thread, so no lock is needed and the loader cannot vanish between this
            // test and the call below.
            if (handle->loader == nullptr) return;
            handle->loader->ResolveOnCallingThread(std::move(image));
          },
          std::move(handle), std::move(image)));
}

// --- createImageBitmap for blobs ---

PromiseHandle CreateImageBitmapFromBlob(ScriptContextState* state, ExecutionContext* global,
                                        Blob* blob, const std::optional<ImageBitmapCropRect>& crop,
                                        const ImageBitmapOptions& options,
                                        BindingErrorState* errors) {
  // Both checks come before anything is created, so a thrown error leaves no loader in the
  // creator's set.
  if (crop && !ValidateImageBitmapCropSize(crop->width, crop->height, errors)) return {};
  if (!ValidateImageBitmapResize(options, errors)) return {};
  ImageBitmapCreator* creator = ImageBitmapCreator::ForWindow(global);
  auto* loader = MakeGarbageCollected<BlobBitmapLoader>(creator, crop, state, options);
  PromiseHandle promise = loader->Promise();
  // Registration precedes the read: if the read ended inside Start, ForgetLoader would otherwise
  // run before AddLoader and the loader would stay in the set.
  creator->AddLoader(loader);
  loader->Start(global, blob->data_handle());
  return promise;
}

}  // namespace engine

// Picture: a recorded, immutable sequence of canvas calls that plays onto any canvas, with its
// cull rectangle (the area its draws stay inside) and an approximate size. PictureRecorder makes
// one: BeginRecording hands out a canvas that records, FinishRecordingAsPicture ends it.
//
//   gfx2d::PictureRecorder recorder;
//   gfx2d::Canvas* canvas = recorder.BeginRecording(gfx2d::Rect::MakeWH(100, 100));
//   canvas->DrawRect(gfx2d::Rect::MakeWH(10, 10), paint);
//   base::RefPtr<gfx2d::Picture> picture = recorder.FinishRecordingAsPicture();
//   picture->Playback(&raster_canvas);
//
// Pictures are shared through counted references and may be played from several threads at
// once (playback only reads). Serialisation: see picture_format.h.

#ifndef GFX2D_PICTURE_H_
#define GFX2D_PICTURE_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "gfx2d/canvas.h"
#include "gfx2d/data.h"
#include "gfx2d/geometry.h"
#include "gfx2d/image.h"
#include "gfx2d/paint.h"
#include "gfx2d/path.h"
#include "gfx2d/region.h"
#include "gfx2d/text_blob.h"

namespace gfx2d {

// Asked between operations of a playback; true stops it.
class PlaybackAbortCallback {
 public:
  virtual ~PlaybackAbortCallback() = default;
  virtual bool ShouldAbort() = 0;
};

// The recorded operations, in our own numbering (also the serialised numbering).
enum class PictureOpType : uint32_t {
  kSave = 1,
  kSaveLayer = 2,
  kRestore = 3,
  kConcat = 4,
  kSetMatrix = 5,
  kClipRect = 6,
  kClipRRect = 7,
  kClipPath = 8,
  kClipRegion = 9,
  kDrawPaint = 10,
  kDrawRect = 11,
  kDrawRRect = 12,
  kDrawDRRect = 13,
  kDrawOval = 14,
  kDrawArc = 15,
  kDrawPoints = 16,
  kDrawPath = 17,
  kDrawRegion = 18,
  kDrawImage = 19,
  kDrawImageRect = 20,
  kDrawPicture = 21,
  kDrawTextBlob = 22,
  kDrawAnnotation = 23,
};
inline constexpr uint32_t kLastPictureOp = 23;
// Annotation keys are 1 to this many bytes.
inline constexpr size_t kMaxAnnotationKeyBytes = 256;

class Picture : public base::RefCountedObject {
 public:
  // What a picture holds: the op stream (32-bit words: op number, word count of the payload,
  // payload) and the tables its ops index.
  struct Contents {
    std::vector<uint32_t> ops;
    std::vector<Paint> paints;
    std::vector<Path> paths;
    std::vector<Region> regions;
    std::vector<base::RefPtr<Image>> images;
    std::vector<base::RefPtr<Picture>> pictures;
    std::vector<base::RefPtr<TextBlob>> blobs;
    // Annotations by key and value (a link's address, a destination's name).
    struct Annotation {
      std::string key;
      base::RefPtr<Data> value;
    };
    std::vector<Annotation> annotations;
  };

  static base::RefPtr<Picture> Make(const Rect& cull, Contents contents);

  uint32_t unique_id() const { return unique_id_; }
  const Rect& cull_rect() const { return cull_; }
  const Contents& contents() const { return contents_; }
  // The number of recorded operations.
  size_t op_count() const { return op_count_; }
  // True when every op of the picture (and of the pictures it draws) puts at a pixel what depends
  // on that pixel alone, whatever rectangle clip cuts it: filled rectangles and text, rectangle
  // clips, saves and layers, under matrices that only scale and translate, with no image filter.
  // Such a picture played in pieces under clips that tile its area gives the pixels of playing it
  // whole. False for anything else (paths, rounded shapes, images, strokes, filters), whose
  // rasterising may round otherwise under a clip or read past it.
  bool draws_per_pixel() const { return draws_per_pixel_; }
  // An estimate of the memory the picture holds (ops, tables, nested pictures; images count
  // their pixels when they are raster images).
  size_t ApproximateBytesUsed() const;

  // Plays every op onto `canvas`, asking `abort` (when given) before each op after the first;
  // the canvas's save count and matrix are as they were when playback returns. A recorded
  // SetMatrix is relative to the matrix at the start of playback.
  void Playback(Canvas* canvas, PlaybackAbortCallback* abort = nullptr) const;

 private:
  Picture(const Rect& cull, Contents contents, size_t op_count);

  const uint32_t unique_id_;
  const Rect cull_;
  const Contents contents_;
  const size_t op_count_;
  const bool draws_per_pixel_;
};

class PictureRecorder {
 public:
  PictureRecorder();
  ~PictureRecorder();
  // Starts a recording whose cull rectangle is `cull`; the canvas belongs to the recorder and
  // lives until the recording finishes. A second call drops the unfinished recording.
  Canvas* BeginRecording(const Rect& cull);
  // The canvas of the recording in progress, or null.
  Canvas* GetRecordingCanvas();
  // Ends the recording (closing any saves left open). Null when no recording was begun.
  base::RefPtr<Picture> FinishRecordingAsPicture();

 private:
  class RecordingCanvas;
  std::unique_ptr<RecordingCanvas> canvas_;
};

}  // namespace gfx2d

#endif  // GFX2D_PICTURE_H_

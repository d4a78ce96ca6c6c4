/*
 * Writes, checks and draws recorded pages. MetafileRecorder appends each call to a byte buffer as
 * a sized record, and Finish puts the header in front. EnhancedMetafile::Parse turns such bytes
 * back into Record values, rejecting whatever does not fit the format, and Play paints those
 * records in order onto a 32-bit bitmap. Play indexes pixels by a record's rectangle without
 * checking again, so it depends on Parse having matched the pixel count to that rectangle.
 */
#include "win/services/enhanced_metafile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace win {
namespace {

constexpr char kMagic[4] = {'K', 'E', 'M', 'F'};
constexpr std::uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 20;
constexpr size_t kRecordHeaderSize = 8;

// Reads little-endian integers from a borrowed span, whose bytes must outlive the reader. The
// offset moves only after a successful read, so it never passes the end and the subtractions from
// the size cannot wrap.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool U32(std::uint32_t* out) {
    if (bytes_.size() - offset_ < 4) return false;
    *out = static_cast<std::uint32_t>(bytes_[offset_]) |
           static_cast<std::uint32_t>(bytes_[offset_ + 1]) << 8 |
           static_cast<std::uint32_t>(bytes_[offset_ + 2]) << 16 |
           static_cast<std::uint32_t>(bytes_[offset_ + 3]) << 24;
    offset_ += 4;
    return true;
  }
  bool I32(std::int32_t* out) {
    std::uint32_t value;
    if (!U32(&value)) return false;
    *out = static_cast<std::int32_t>(value);
    return true;
  }
  size_t offset() const { return offset_; }
  size_t remaining() const { return bytes_.size() - offset_; }

 private:
  std::span<const std::uint8_t> bytes_;
  size_t offset_ = 0;
};

bool Fail(std::string* error, const char* reason) {
  *error = reason;
  return false;
}

// Swaps the red and blue bytes and makes the colour opaque: 0x00FF0000, blue as a COLORREF,
// becomes 0xFF0000FF.
std::uint32_t ColorRefToArgb(COLORREF color) {
  return 0xFF000000u | (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

}  // namespace

MetafileRecorder::MetafileRecorder(int width, int height) : width_(width), height_(height) {}

void MetafileRecorder::Put32(std::uint32_t value) {
  // The lowest byte goes first whatever the machine's own order: 0x11223344 is stored as 44 33 22
  // 11.
  for (int i = 0; i < 4; ++i) records_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void MetafileRecorder::FillRect(const RECT& rect, COLORREF color) {
  Put32(EnhancedMetafile::kFillRect);
  // The size counts the type and size fields too: 8 + 5 * 4 = 28 bytes.
  Put32(kRecordHeaderSize + 20);
  Put32(static_cast<std::uint32_t>(rect.left));
  Put32(static_cast<std::uint32_t>(rect.top));
  Put32(static_cast<std::uint32_t>(rect.right));
  Put32(static_cast<std::uint32_t>(rect.bottom));
  Put32(color);
  ++count_;
}

void MetafileRecorder::SetPixels(const RECT& rect, std::span<const std::uint32_t> pixels) {
  // Widened before subtracting, because the distance between two 32-bit edges can exceed 32 bits.
  const std::int64_t width = static_cast<std::int64_t>(rect.right) - rect.left;
  const std::int64_t height = static_cast<std::int64_t>(rect.bottom) - rect.top;
  // The side limits are tested before the product is formed. They also keep the record size within
  // 32 bits: 20000 * 20000 * 4 + 24 is 1600000024.
  if (width <= 0 || height <= 0 || width > kMaxMetafileSide || height > kMaxMetafileSide ||
      static_cast<std::uint64_t>(width * height) != pixels.size()) {
    return;
  }
  Put32(EnhancedMetafile::kSetPixels);
  Put32(static_cast<std::uint32_t>(kRecordHeaderSize + 16 + pixels.size() * 4));
  Put32(static_cast<std::uint32_t>(rect.left));
  Put32(static_cast<std::uint32_t>(rect.top));
  // Pixel records carry width and height where fill records carry right and bottom; Parse rebuilds
  // the edges.
  Put32(static_cast<std::uint32_t>(width));
  Put32(static_cast<std::uint32_t>(height));
  for (std::uint32_t pixel : pixels) Put32(pixel);
  ++count_;
}

std::vector<std::uint8_t> MetafileRecorder::Finish() {
  std::vector<std::uint8_t> bytes(kMagic, kMagic + 4);
  // Put32 can only append to records_, so the finished records are moved aside while the header is
  // written through the same buffer. The magic and four integers make the 20 bytes of kHeaderSize.
  std::vector<std::uint8_t> records = std::move(records_);
  records_.clear();
  Put32(kVersion);
  Put32(static_cast<std::uint32_t>(width_));
  Put32(static_cast<std::uint32_t>(height_));
  Put32(count_);
  bytes.insert(bytes.end(), records_.begin(), records_.end());
  bytes.insert(bytes.end(), records.begin(), records.end());
  records_.clear();
  count_ = 0;
  return bytes;
}

bool EnhancedMetafile::Parse(std::span<const std::uint8_t> bytes, std::string* error) {
  records_.clear();
  if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, 4) != 0) {
    return Fail(error, "not a metafile");
  }
  Reader reader(bytes.subspan(4));
  std::uint32_t version, count;
  std::int32_t width, height;
  // These four results need no check, since the size test above guarantees the 16 bytes they read.
  reader.U32(&version);
  reader.I32(&width);
  reader.I32(&height);
  reader.U32(&count);
  if (version != kVersion) return Fail(error, "a metafile version this reader does not know");
  if (width <= 0 || height <= 0 || width > kMaxMetafileSide || height > kMaxMetafileSide) {
    return Fail(error, "the metafile's frame size is out of range");
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    std::uint32_t type, size;
    if (!reader.U32(&type) || !reader.U32(&size)) return Fail(error, "a record is cut short");
    // The lower bound comes first so that the subtraction cannot wrap. Once this passes, the whole
    // payload is known to be present, and the field reads below cannot fail after their exact size
    // checks.
    if (size < kRecordHeaderSize || size - kRecordHeaderSize > reader.remaining()) {
      return Fail(error, "a record's size runs past the metafile");
    }
    Record record;
    record.type = type;
    if (type == kFillRect) {
      if (size != kRecordHeaderSize + 20) return Fail(error, "a fill record has the wrong size");
      std::uint32_t color;
      reader.I32(&record.rect.left);
      reader.I32(&record.rect.top);
      reader.I32(&record.rect.right);
      reader.I32(&record.rect.bottom);
      reader.U32(&color);
      record.color = color;
    } else if (type == kSetPixels) {
      std::int32_t w, h;
      if (size < kRecordHeaderSize + 16) return Fail(error, "a pixel record is cut short");
      reader.I32(&record.rect.left);
      reader.I32(&record.rect.top);
      reader.I32(&w);
      reader.I32(&h);
      // Both sides are bounded before they are multiplied, and the product is taken in 64 bits. A
      // 100 by 50 record must have size 8 + 16 + 20000 = 20024. This match comes before the resize
      // below, so pixel memory never exceeds what the input really holds.
      if (w <= 0 || h <= 0 || w > kMaxMetafileSide || h > kMaxMetafileSide ||
          static_cast<std::uint64_t>(size) !=
              kRecordHeaderSize + 16 + static_cast<std::uint64_t>(w) * h * 4) {
        return Fail(error, "a pixel record's size does not match its rectangle");
      }
      // The far edges must stay within 32 bits, as every coordinate of the format does.
      if (static_cast<std::int64_t>(record.rect.left) + w >
              std::numeric_limits<std::int32_t>::max() ||
          static_cast<std::int64_t>(record.rect.top) + h >
              std::numeric_limits<std::int32_t>::max()) {
        return Fail(error, "a pixel record's rectangle runs past the coordinate range");
      }
      record.rect.right = record.rect.left + w;
      record.rect.bottom = record.rect.top + h;
      record.pixels.resize(static_cast<size_t>(w) * h);
      for (std::uint32_t& pixel : record.pixels) reader.U32(&pixel);
    } else {
      return Fail(error, "a record of an unknown type");
    }
    records_.push_back(std::move(record));
  }
  if (reader.remaining() != 0) return Fail(error, "bytes follow the last record");
  width_ = width;
  height_ = height;
  return true;
}

bool EnhancedMetafile::Play(HDC dc, const RECT& target) const {
  BITMAP bitmap = {};
  HGDIOBJ selected = GetCurrentObject(dc, kObjBitmap);
  // Only a selected bitmap with reachable memory and 32 bits a pixel can be painted, as the loop
  // writes whole 32-bit values.
  if (selected == nullptr || GetObjectW(selected, sizeof(bitmap), &bitmap) != sizeof(bitmap) ||
      bitmap.bmBits == nullptr || bitmap.bmBitsPixel != 32) {
    return false;
  }
  const std::int64_t target_width = static_cast<std::int64_t>(target.right) - target.left;
  const std::int64_t target_height = static_cast<std::int64_t>(target.bottom) - target.top;
  if (target_width <= 0 || target_height <= 0 || width_ <= 0 || height_ <= 0) return false;
  auto* pixels = static_cast<std::uint32_t*>(bitmap.bmBits);
  // Rows are stepped in pixels rather than bytes.
  const std::int64_t stride = bitmap.bmWidthBytes / 4;
  // Each device pixel of the target takes the frame pixel its centre falls on.
  auto frame_x = [&](std::int64_t x) {
    // The centre of pixel x lies at x + 1/2; doubling both sides keeps this in integers. With a
    // 4-wide frame on an 8-wide target at 0, x = 4 gives 9 * 4 / 16 = 2. The result stays within 0
    // to width_ - 1 for x inside the target.
    return (2 * (x - target.left) + 1) * width_ / (2 * target_width);
  };
  auto frame_y = [&](std::int64_t y) {
    return (2 * (y - target.top) + 1) * height_ / (2 * target_height);
  };
  // Clipping narrows only the loop bounds. The mapping still measures from the target's own
  // corner, so a partly hidden page keeps its scale and position.
  const std::int64_t x0 = std::max<std::int64_t>(target.left, 0);
  const std::int64_t y0 = std::max<std::int64_t>(target.top, 0);
  const std::int64_t x1 = std::min<std::int64_t>(target.right, bitmap.bmWidth);
  const std::int64_t y1 = std::min<std::int64_t>(target.bottom, bitmap.bmHeight);
  // Later records overwrite earlier ones where they overlap; alpha is stored, not blended.
  for (const Record& record : records_) {
    for (std::int64_t y = y0; y < y1; ++y) {
      const std::int64_t fy = frame_y(y);
      // Edges are half-open, so a fill whose bottom is not below its top paints nothing.
      if (fy < record.rect.top || fy >= record.rect.bottom) continue;
      for (std::int64_t x = x0; x < x1; ++x) {
        const std::int64_t fx = frame_x(x);
        if (fx < record.rect.left || fx >= record.rect.right) continue;
        std::uint32_t value;
        if (record.type == kFillRect) {
          value = ColorRefToArgb(record.color);
        } else {
          const std::int64_t width =
              static_cast<std::int64_t>(record.rect.right) - record.rect.left;
          value = record.pixels[static_cast<size_t>((fy - record.rect.top) * width +
                                                    (fx - record.rect.left))];
        }
        pixels[y * stride + x] = value;
      }
    }
  }
  return true;
}

}  // namespace win

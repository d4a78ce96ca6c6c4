#include "app/services/notifications/toast_notification_host.h"

#include <vector>

#include "app/services/notifications/toast_notification.h"
#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/whole_file_io.h"
#include "base/metrics/md5.h"
#include "base/text/utf_conversion.h"
#include "base/time/time_values.h"
#include "gfx2d/png_codec.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

namespace {

bool EncodeIcon(const gfx2d::Bitmap& bitmap, std::vector<uint8_t>* bytes) {
  if (bitmap.IsNull() || bitmap.IsEmpty()) return false;
  return gfx2d::EncodePng(bitmap, bytes) && !bytes->empty();
}

}  // namespace

ToastNotificationHost::~ToastNotificationHost() {
  if (!icon_folder_.empty() && base::DeletePath(icon_folder_, /*recursive=*/true)) {
    icon_folder_ = base::FilePath();
  }
}

bool ToastNotificationHost::Init() {
  base::FilePath folder;
  if (!base::MakeTempDirectory(u"notification_icons", &folder)) return false;
  icon_folder_ = folder;
  return true;
}

std::unique_ptr<DesktopNotification> ToastNotificationHost::MakeNotification(
    NotificationEventSink* sink) {
  return std::make_unique<ToastNotification>(sink, this);
}

std::u16string ToastNotificationHost::SaveIconToFile(const gfx2d::Bitmap& icon,
                                                     const std::string& origin) {
  const std::u16string fallback = base::ConvertUtf8ToWide(origin);
  std::vector<uint8_t> bytes;
  if (icon_folder_.empty() || !EncodeIcon(icon, &bytes)) return fallback;
  std::u16string name;
  if (runtime_base::ParsedUrl(origin).is_valid()) {
    // The image is part of the name: an origin whose icon changed must not show the old file.
    base::Md5Context context;
    base::Md5Init(&context);
    base::Md5Update(&context, origin.data(), origin.size());
    base::Md5Update(&context, bytes.data(), bytes.size());
    base::Md5Digest digest;
    base::Md5Final(&digest, &context);
    name = base::ConvertUtf8ToWide(base::Md5DigestToHex(digest));
  } else {
    name = base::ConvertUtf8ToWide(std::to_string(base::MonotonicTime::Now().ToMicroseconds()));
  }
  name += kIconSuffix;
  const base::FilePath path = icon_folder_.AddComponent(name);
  if (base::IsExistingPath(path)) return path.Text();
  const int size = static_cast<int>(bytes.size());
  if (base::WriteWholeFile(path, reinterpret_cast<const char*>(bytes.data()), size) != size) {
    return fallback;
  }
  return path.Text();
}

bool ToastNotificationHost::SaveIconToPath(const gfx2d::Bitmap& bitmap,
                                           const base::FilePath& path) {
  std::vector<uint8_t> bytes;
  if (!EncodeIcon(bitmap, &bytes)) return false;
  const int size = static_cast<int>(bytes.size());
  return base::WriteWholeFile(path, reinterpret_cast<const char*>(bytes.data()), size) == size;
}

}  // namespace app

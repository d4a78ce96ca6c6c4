// PartitionZoomStore: keeps a partition's zoom levels across restarts. The levels of every
// partition live in the partition's preference store (app/services/partitions/
// partition_preferences.h) under a key made from the partition's folder path: one
// dictionary of default levels and one of per-host levels. Init feeds the stored levels into the
// partition's zoom service and from then on writes every change of a host's level back.
//
//   app::PartitionZoomStore store(session->GetPreferences(), partition_folder.value());
//   store.Init(&zoom_service);
//   zoom_service.SetHostLevel("example.test", 2);   // stored under the partition's key
//
// The key is the decimal text of the 64-bit FNV-1a hash of the path's UTF-16 units, each unit's
// low byte first; it is written to the file, so it must stay exactly this hash. Stored entries
// with an empty host, a value that is no number or a level equal to the default are dropped at
// Init; a host set back to the default level loses its entry. The preference file and the zoom
// service outlive the store; the subscription ends with it. Main thread only.

#ifndef APP_API_PAGE_PARTITION_ZOOM_STORE_H_
#define APP_API_PAGE_PARTITION_ZOOM_STORE_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "app/services/partitions/partition_preferences.h"
#include "runtime_base/page/zoom_service.h"

namespace app {

class PartitionZoomStore {
 public:
  // partition key -> default level.
  static constexpr char kDefaultLevelsKey[] = "partition.default_zoom_level";
  // partition key -> {host -> level}.
  static constexpr char kHostLevelsKey[] = "partition.per_host_zoom_levels";

  PartitionZoomStore(PartitionPreferences* preferences, const std::u16string& partition_path);
  PartitionZoomStore(const PartitionZoomStore&) = delete;
  PartitionZoomStore& operator=(const PartitionZoomStore&) = delete;

  static std::string PartitionKey(const std::u16string& partition_path);

  const std::string& partition_key() const { return partition_key_; }
  // The partition's stored default level; 0 when none is stored or it is no number.
  double GetDefaultZoomLevel() const;
  // Applies the stored levels to `zoom` and follows its host-level changes (a previous
  // subscription ends).
  void Init(runtime_base::ZoomService* zoom);
  void OnZoomLevelChanged(const runtime_base::ZoomChange& change);

 private:
  void LoadHostLevels(const base::Value& levels);
  // Runs `change` on a copy of this partition's host levels (made when missing) and stores it.
  template <typename Change>
  void UpdateHostLevels(Change change);

  PartitionPreferences* preferences_;
  runtime_base::ZoomService* zoom_ = nullptr;
  std::unique_ptr<runtime_base::ZoomService::Subscription> subscription_;
  std::string partition_key_;
};

}  // namespace app

#endif  // APP_API_PAGE_PARTITION_ZOOM_STORE_H_

// ZoomService: the zoom levels of one partition's pages: a level per host, temporary levels of
// single views (keyed by the view's process id and view id), and the default level used where
// neither is set. Changes are announced to subscribers.
//
//   runtime_base::ZoomService zoom;
//   zoom.SetHostLevel("example.test", 2.0);
//   double level = zoom.GetViewLevel(process_id, view_id, ParsedUrl("https://example.test/"));
//   auto subscription = zoom.AddChangeCallback([](const ZoomChange& change) { ... });
//
// Levels are doubles: level 0 shows a page at its natural size and every step of 1 scales it by
// 1.2 (ZoomFactorFromLevel, ZoomLevelFromFactor); ZoomLevelsEqual compares them with a small
// tolerance. A host level equal to the default level is not kept (setting one removes the
// host's entry). Subscriptions unregister when dropped, also from inside a notification (the
// dropped callback is not called from then on). Main thread only; the service outlives its
// subscriptions' use of it.

#ifndef RUNTIME_BASE_PAGE_ZOOM_SERVICE_H_
#define RUNTIME_BASE_PAGE_ZOOM_SERVICE_H_

#include <stdint.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

bool ZoomLevelsEqual(double a, double b);
double ZoomFactorFromLevel(double level);
// A factor that is not positive gives level 0.
double ZoomLevelFromFactor(double factor);

// What changed. kHost changes carry the host; kTemporary ones the view's ids and its level, and
// kTemporaryCleared ones the view's ids and the level it had.
struct ZoomChange {
  enum Mode : int32_t { kHost = 0, kTemporary = 1, kDefault = 2, kTemporaryCleared = 3 };
  int32_t mode = kHost;
  std::string host;
  int32_t process_id = -1;
  int32_t view_id = -1;
  double level = 0;
};

class ZoomService {
 public:
  using ChangeCallback = std::function<void(const ZoomChange&)>;

  // Keeps a callback registered while it lives.
  class Subscription {
   public:
    ~Subscription();
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

   private:
    friend class ZoomService;
    Subscription(ZoomService* service, uint64_t id) : service_(service), id_(id) {}
    ZoomService* service_;
    uint64_t id_;
  };

  ZoomService() = default;
  ZoomService(const ZoomService&) = delete;
  ZoomService& operator=(const ZoomService&) = delete;

  double default_level() const { return default_level_; }
  void SetDefaultLevel(double level);

  // The key under which a URL's level is kept: its host, or its scheme when it has none.
  static std::string SiteKey(const ParsedUrl& url);

  // The level of a host, or the default level.
  double GetHostLevel(const std::string& host) const;
  bool HasHostLevel(const std::string& host) const;
  double GetSiteLevel(const ParsedUrl& url) const { return GetHostLevel(SiteKey(url)); }
  bool HasSiteLevel(const ParsedUrl& url) const { return HasHostLevel(SiteKey(url)); }
  // Stores the level (removes the entry when it equals the default) and announces it.
  void SetHostLevel(const std::string& host, double level);
  // Every host level, by host.
  const std::map<std::string, double>& host_levels() const { return host_levels_; }

  bool HasTemporaryLevel(int32_t process_id, int32_t view_id) const;
  void SetTemporaryLevel(int32_t process_id, int32_t view_id, double level);
  // Announced when the view had a temporary level.
  void ClearTemporaryLevel(int32_t process_id, int32_t view_id);

  // What a view shows: its temporary level, else the level of the site of `url`.
  double GetViewLevel(int32_t process_id, int32_t view_id, const ParsedUrl& url) const;

  [[nodiscard]] std::unique_ptr<Subscription> AddChangeCallback(ChangeCallback callback);
  size_t subscription_count() const;

 private:
  void Notify(const ZoomChange& change);
  void Unsubscribe(uint64_t id);

  double default_level_ = 0;
  std::map<std::string, double> host_levels_;
  std::map<std::pair<int32_t, int32_t>, double> temporary_levels_;
  // Entries emptied during a notification are erased when the outermost one ends.
  std::vector<std::pair<uint64_t, ChangeCallback>> callbacks_;
  uint64_t next_id_ = 1;
  int notify_depth_ = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_ZOOM_SERVICE_H_

/*
 * Answers a plugin's page requests: proxy lookup, staying on top, a topmost test, glyph drawing
 * and navigation. OnResourceMessageReceived picks a method by message type, and the method's
 * result code says whether the request is done, failed, refused or answered separately. Navigation
 * needs the most care, because it may run script that destroys this host: its reply is queued in
 * pending_navigate_replies_ beforehand, and either Navigate or the destructor sends it. Before
 * that, the request's headers are screened, and the outcome is counted in a histogram.
 */
#include "app/api/plugins/plugin_page_host.h"

#include <limits>
#include <map>
#include <memory>

#include "base/memory/lazy_instance.h"
#include "base/metrics/histogram.h"
#include "gfx2d/geometry.h"
#include "gfx2d/matrix.h"
#include "gfx2d/paint.h"
#include "gfx2d/text_encoding.h"
#include "gfx2d/typeface.h"
#include "runtime_base/ipc/message_dispatch.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

namespace {

using runtime_base::kPluginResultDone;
using runtime_base::kPluginResultFailed;
using runtime_base::kPluginResultLater;
using runtime_base::kPluginResultNoAccess;

// Headers a plugin's navigation may not set, counted by name.
constexpr const char* kRejectedHeaderNames[] = {
    "accept-charset",
    "accept-encoding",
    "access-control-request-headers",
    "access-control-request-method",
    "connection",
    "content-length",
    "content-transfer-encoding",
    "cookie",
    "cookie2",
    "date",
    "expect",
    "host",
    "keep-alive",
};
// A header's place in this list is the sample recorded for it, "cookie" being 7, so reordering the
// names or inserting one changes what the counts mean.
static_assert(std::size(kRejectedHeaderNames) == 13);

// The line delimiters of the header text.
constexpr char kHeaderLineDelimiters[] = "\r\n";

class RejectedHeaderTable {
 public:
  RejectedHeaderTable() {
    for (size_t i = 0; i < std::size(kRejectedHeaderNames); ++i) {
      indices_[kRejectedHeaderNames[i]] = static_cast<int32_t>(i);
    }
  }
  // Unlisted names share one sample, yet they are refused like the listed ones: this table only
  // sorts the counts, while IsSimpleRequestHeader decides.
  int32_t Find(const std::string& name) const {
    auto it = indices_.find(name);
    return it == indices_.end() ? kNavigateUsageOtherHeader : it->second;
  }

 private:
  std::map<std::string, int32_t> indices_;
};

constinit base::LazyInstance<RejectedHeaderTable, base::LazyExit::kDestroyAtExit>
    g_rejected_headers;

void RecordNavigateUsage(int32_t sample) {
  static base::HistogramRoot* const histogram = base::LinearBucketHistogram::GetOrCreate(
      kNavigateUsageHistogram, 1, 16, 17, base::kReportingFlag);
  histogram->Add(sample);
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

// Expects the name in lower case, as the table's keys are; "Cookie" would count as another header.
// A null table gives that same answer.
int32_t RejectedHeaderIndex(const std::string& lower_case_name) {
  const RejectedHeaderTable* table = g_rejected_headers.Get();
  return table == nullptr ? kNavigateUsageOtherHeader : table->Find(lower_case_name);
}

// Names must come in lower case, and the value matters only for content-type. "Text/Plain;
// charset=utf-8" is cut at the semicolon, trimmed and lowered to "text/plain", which passes, while
// "application/json" does not. Without a semicolon the whole value is taken.
bool IsSimpleRequestHeader(std::string_view name, std::string_view value) {
  if (name == "accept" || name == "accept-language" || name == "content-language") return true;
  if (name != "content-type") return false;
  const size_t semicolon = value.find(';');
  const std::string mime = LowerAscii(runtime_base::TrimHeaderSpaces(value.substr(0, semicolon)));
  return mime == "application/x-www-form-urlencoded" || mime == "multipart/form-data" ||
         mime == "text/plain";
}

// Keeps x + width and y + height within int32_t. With x = 2147483000 and width = 1000 only 647 is
// left below the maximum, so the width becomes 647. A negative origin cannot push the sum past the
// maximum and needs no cut; a negative size becomes 0.
runtime_base::PluginRect ClampTopmostRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  int64_t w = width;
  int64_t h = height;
  if (y > 0 && h > 0 && h > kMax - y) h = kMax - y;
  if (x > 0 && w > 0 && w > kMax - x) w = kMax - x;
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  return runtime_base::PluginRect{x, y, static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

PluginPageHost::PluginPageHost(runtime_base::PluginPageProcessHost* host, int32_t instance,
                               int32_t resource_id)
    : PageResourceHost(host, instance, resource_id) {}

PluginPageHost::~PluginPageHost() {
  // Answers the navigations still under way when the host is destroyed, newest first. Each entry
  // is taken off before its reply goes, so none is answered twice.
  while (!pending_navigate_replies_.empty()) {
    const runtime_base::PluginReplyParams params = pending_navigate_replies_.back();
    pending_navigate_replies_.pop_back();
    SendNavigateReply(params);
  }
  weak_links_.Invalidate();
}

int32_t PluginPageHost::OnResourceMessageReceived(const runtime_base::HostMessage& message,
                                                  PluginResourceContext* context) {
  context->request = &message;
  switch (message.type()) {
    case PluginGetProxyForUrlMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginGetProxyForUrlMessage, message, this,
                                                   &PluginPageHost::GetProxyForUrl, context,
                                                   kPluginResultFailed);
    case PluginSetAlwaysOnTopMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginSetAlwaysOnTopMessage, message, this,
                                                   &PluginPageHost::SetAlwaysOnTop, context,
                                                   kPluginResultFailed);
    case PluginDrawGlyphsMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginDrawGlyphsMessage, message, this,
                                                   &PluginPageHost::DrawGlyphs, context,
                                                   kPluginResultFailed);
    case PluginNavigateMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginNavigateMessage, message, this,
                                                   &PluginPageHost::Navigate, context,
                                                   kPluginResultFailed);
    case PluginIsRectTopmostMessage::kType:
      return KILN_DISPATCH_HOST_MESSAGE_FOR_RESULT(PluginIsRectTopmostMessage, message, this,
                                                   &PluginPageHost::IsRectTopmost, context,
                                                   kPluginResultFailed);
    default:
      return kPluginResultFailed;
  }
}

int32_t PluginPageHost::GetProxyForUrl(PluginResourceContext* context, const std::string& url) {
  if (!runtime_base::ParsedUrl(url).is_valid()) return kPluginResultFailed;
  std::string proxy;
  if (!page_host()->ResolveProxy(url, &proxy)) return kPluginResultFailed;
  context->reply =
      std::make_unique<PluginProxyReplyMessage>(runtime_base::kControlRoutingId, proxy);
  return kPluginResultDone;
}

int32_t PluginPageHost::SetAlwaysOnTop(PluginResourceContext*, bool on_top) {
  // A missing instance is passed over and still reported as done, whereas IsRectTopmost and
  // Navigate fail without one.
  if (runtime_base::PluginInstance* plugin = page_host()->GetInstance(instance())) {
    plugin->SetAlwaysOnTop(on_top);
  }
  return kPluginResultDone;
}

int32_t PluginPageHost::IsRectTopmost(PluginResourceContext*, int32_t x, int32_t y, int32_t width,
                                      int32_t height) {
  runtime_base::PluginInstance* plugin = page_host()->GetInstance(instance());
  if (plugin == nullptr) return kPluginResultFailed;
  // The yes or no travels as the result code, so kPluginResultFailed stands both for "not topmost"
  // and for a missing instance.
  return plugin->IsRectTopmost(ClampTopmostRect(x, y, width, height)) ? kPluginResultDone
                                                                      : kPluginResultFailed;
}

int32_t PluginPageHost::DrawGlyphs(PluginResourceContext*, const GlyphDrawingParams& params) {
  // There must be one advance per glyph and at least one glyph, since positions[0] is written
  // below without another test.
  if (params.glyph_indices.size() != params.glyph_advances.size() || params.glyph_indices.empty()) {
    return kPluginResultFailed;
  }
  gfx2d::FontStyle style;
  style.weight = params.font.weight >= 6 ? 700 : 400;
  style.italic = params.font.italic != 0;
  base::RefPtr<gfx2d::Typeface> typeface = gfx2d::Typeface::MakeFromName(params.font.face, style);
  if (typeface == nullptr) return kPluginResultFailed;

  runtime_base::PluginImageData* image = page_host()->GetImageData(params.image_data);
  if (image == nullptr) return kPluginResultFailed;
  bool mapped = false;
  gfx2d::Canvas* canvas = image->canvas();
  if (canvas == nullptr) {
    // Maps only when there is no canvas yet and remembers having done so, so that an image already
    // mapped elsewhere is not unmapped at the end. The canvas has to be read again after Map.
    mapped = image->Map();
    canvas = image->canvas();
    if (canvas == nullptr) {
      if (mapped) image->Unmap();
      return kPluginResultFailed;
    }
  }

  canvas->Save();
  // The right and bottom edges in 64 bits: x + width overflows 32 bits for a clip at the far end
  // of the plane.
  const int64_t right = int64_t{params.clip.x} + params.clip.width;
  const int64_t bottom = int64_t{params.clip.y} + params.clip.height;
  // Clipping comes before Concat, so the clip stays in the canvas's earlier coordinates and the
  // plugin's matrix applies only to the glyphs.
  canvas->ClipRect(
      gfx2d::Rect::MakeLTRB(static_cast<float>(params.clip.x), static_cast<float>(params.clip.y),
                            static_cast<float>(right), static_cast<float>(bottom)),
      /*anti_alias=*/false);
  const float* m = params.transformation;
  canvas->Concat(gfx2d::Matrix::MakeAll(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]));

  gfx2d::Paint paint;
  paint.SetColor(params.color);
  paint.SetTextEncoding(gfx2d::TextEncoding::kGlyphId);
  paint.SetAntiAlias(true);
  paint.SetTextSize(static_cast<float>(params.font.size));
  paint.SetTypeface(typeface);

  std::vector<gfx2d::Point> positions(params.glyph_indices.size());
  positions[0] =
      gfx2d::Point{static_cast<float>(params.position.x), static_cast<float>(params.position.y)};
  // Each glyph starts where the one before it ended: position (10, 20) with advances (5, 0), (6,
  // 0) and (7, 0) gives x values of 10, 15 and 21, with y staying 20. The last advance is not
  // used.
  for (size_t i = 1; i < positions.size(); ++i) {
    positions[i].x = positions[i - 1].x + static_cast<float>(params.glyph_advances[i - 1].x);
    positions[i].y = positions[i - 1].y + static_cast<float>(params.glyph_advances[i - 1].y);
  }
  // The length is given in bytes, two for each glyph index: 3 glyphs pass 6.
  canvas->DrawPosText(params.glyph_indices.data(), params.glyph_indices.size() * 2,
                      positions.data(), paint);

  canvas->Restore();
  if (mapped) image->Unmap();
  return kPluginResultDone;
}

int32_t PluginPageHost::Navigate(PluginResourceContext* context,
                                 const PluginNavigationMessageRecord& record) {
  runtime_base::PluginInstance* plugin = page_host()->GetInstance(instance());
  if (plugin == nullptr) return kPluginResultFailed;

  bool rejected = false;
  std::string_view text = record.request.headers;
  while (!text.empty()) {
    const size_t end = text.find_first_of(kHeaderLineDelimiters);
    const std::string_view line = text.substr(0, end);
    // Either character ends a line, so "\r\n" leaves an empty line between two headers, which is
    // skipped below.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const size_t colon = line.find(':');
    if (runtime_base::TrimHeaderSpaces(line).empty()) continue;
    const std::string name = LowerAscii(runtime_base::TrimHeaderSpaces(line.substr(0, colon)));
    // A line without a colon counts as a name with an empty value, and is refused unless that name
    // is accepted whatever its value.
    const std::string_view value = colon == std::string_view::npos
                                       ? std::string_view()
                                       : runtime_base::TrimHeaderSpaces(line.substr(colon + 1));
    // The loop goes on after a refusal so that each refused header is counted: "Cookie: a" and
    // "X-A: b" record 7 and the shared sample for other headers, then the navigation and rejected
    // samples follow.
    if (!IsSimpleRequestHeader(name, value)) {
      rejected = true;
      RecordNavigateUsage(RejectedHeaderIndex(name));
    }
  }
  RecordNavigateUsage(kNavigateUsageNavigation);
  if (rejected) {
    RecordNavigateUsage(kNavigateUsageRejected);
    return kPluginResultNoAccess;
  }

  plugin->dispatcher()->allow_plugin_reentry = true;
  // Taken before the call, because afterwards this link is the only way to tell whether the host's
  // members may still be touched.
  base::WeakLink<PluginPageHost> alive = weak_links_.GetWeakLink();
  runtime_base::PluginReplyParams params;
  params.resource_id = context->resource_id;
  // Queued before Navigate runs, so that the destructor finds the entry if the host goes during
  // the call.
  pending_navigate_replies_.push_back(params);
  plugin->Navigate(record.request, record.target.c_str(), record.from_user_action);
  // The navigation may have run script that destroyed this host; its destructor has answered.
  if (alive) {
    // A nested navigation started by the script pushes and pops its own entry before control
    // returns here, so the last entry is the one this call pushed.
    const runtime_base::PluginReplyParams last = pending_navigate_replies_.back();
    pending_navigate_replies_.pop_back();
    SendNavigateReply(last);
  }
  return kPluginResultLater;
}

void PluginPageHost::SendNavigateReply(const runtime_base::PluginReplyParams& params) {
  message_host()->SendReply(
      params, std::make_unique<PluginNavigateReplyMessage>(runtime_base::kControlRoutingId));
}

}  // namespace app

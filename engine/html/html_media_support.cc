/*
 * Process-wide pointers connect the media elements to the player factory, the hooks of other
 * layers and the media-source registry, and one constant table answers the questions about types.
 * The setters store a bare pointer without ownership or locking, so whatever is installed must
 * outlive its use. The hook getters return a reference in either case, while the factory and
 * registry getters may return null.
 */
#include "engine/html/html_media_support.h"

#include <string_view>

namespace engine {
namespace {

MediaPlayerFactory* g_installed_factory = nullptr;
MediaPlayerFactory* g_default_factory = nullptr;
const MediaTextTrackHooks* g_text_track_hooks = nullptr;
const MediaSourceChildHooks* g_source_child_hooks = nullptr;

// Extensions are written in lower case with their dot, because the suffix test folds only the text
// it is given.
struct KnownMediaType {
  std::string_view extension;
  std::string_view type;
};

// The containers the media services know, by the extension an address's path ends in.
constexpr KnownMediaType kKnownMediaTypes[] = {
    {".webm", "video/webm"}, {".mp4", "video/mp4"},  {".m4v", "video/mp4"},
    {".ogv", "video/ogg"},   {".ogg", "audio/ogg"},  {".oga", "audio/ogg"},
    {".opus", "audio/ogg"},  {".mp3", "audio/mpeg"}, {".m4a", "audio/mp4"},
    {".wav", "audio/wav"},   {".flac", "audio/flac"},
};

bool EndsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  // The size check above keeps this subtraction from wrapping. For "CLIP.WebM" and ".webm" it
  // drops four characters and leaves ".WebM".
  text.remove_prefix(text.size() - suffix.size());
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != suffix[i]) return false;
  }
  return true;
}

}  // namespace

MediaPlayerFactory* GetMediaPlayerFactory() {
  return g_installed_factory != nullptr ? g_installed_factory : g_default_factory;
}

void SetMediaPlayerFactory(MediaPlayerFactory* factory) { g_installed_factory = factory; }

void SetDefaultMediaPlayerFactory(MediaPlayerFactory* factory) { g_default_factory = factory; }

int32_t MediaTypeSupport(const std::string& type, const std::string& codecs) {
  // The match is exact, so "Video/MP4" gives 0. Rows that share a type give the same answer.
  for (const KnownMediaType& known : kKnownMediaTypes) {
    // A known container with named codecs may still hold one that cannot be decoded.
    if (type == known.type) return codecs.empty() ? 2 : 1;
  }
  return 0;
}

std::string MediaTypeOfPath(const std::string& path) {
  for (const KnownMediaType& known : kKnownMediaTypes) {
    // The end of the whole string is tested, so "a.mp4?x=1" finds nothing.
    if (EndsWithIgnoringAsciiCase(path, known.extension)) return std::string(known.type);
  }
  return std::string();
}

void SetMediaTextTrackHooks(const MediaTextTrackHooks* hooks) { g_text_track_hooks = hooks; }

const MediaTextTrackHooks& GetMediaTextTrackHooks() {
  // Its function pointers are null, so callers test a hook before calling it.
  static const MediaTextTrackHooks kNone;
  return g_text_track_hooks != nullptr ? *g_text_track_hooks : kNone;
}

void SetMediaSourceChildHooks(const MediaSourceChildHooks* hooks) { g_source_child_hooks = hooks; }

const MediaSourceChildHooks& GetMediaSourceChildHooks() {
  static const MediaSourceChildHooks kNone;
  return g_source_child_hooks != nullptr ? *g_source_child_hooks : kNone;
}

namespace {
MediaSourceRegistry* g_media_source_registry = nullptr;
}  // namespace

void SetMediaSourceRegistry(MediaSourceRegistry* registry) { g_media_source_registry = registry; }

MediaSourceRegistry* GetMediaSourceRegistry() { return g_media_source_registry; }

}  // namespace engine

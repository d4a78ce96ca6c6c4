// The frame layer's part in font loading: the font set asks whether its document's view needs
// layout (its done events wait for a clean one), and url font sources are fetched through the
// fetcher of the document's frame (the one its external scripts use), both those of faces and the
// font files style source values fetch.
//
//   InstallFrameFontHooks();     // at start-up, with the other frame hooks
//
// Main thread only.

#ifndef ENGINE_FRAME_PAGE_FRAME_FONT_HOOKS_H_
#define ENGINE_FRAME_PAGE_FRAME_FONT_HOOKS_H_

namespace engine {

void InstallFrameFontHooks();
void UninstallFrameFontHooks();

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_FRAME_FONT_HOOKS_H_

// The frame layer's part in downloaded style sheets: the sheets of link elements and of import
// rules are fetched through the resource fetcher of the document's frame, the one its external
// scripts, fonts and style images use, so a running page loads them from wherever its scripts
// may come from (its own files, the application's scheme, the network). The text is decoded as
// UTF-8 when the download ends; a failed download ends in a load error.
//
//   InstallFrameStyleSheets();     // at start-up, with the other frame hooks
//
// Installing keeps a fetcher that is installed already; uninstalling removes only this one.
// Only a document that is its frame's current document fetches. Main thread only.

#ifndef ENGINE_FRAME_PAGE_FRAME_STYLE_SHEETS_H_
#define ENGINE_FRAME_PAGE_FRAME_STYLE_SHEETS_H_

namespace engine {

void InstallFrameStyleSheets();
void UninstallFrameStyleSheets();

}  // namespace engine

#endif  // ENGINE_FRAME_PAGE_FRAME_STYLE_SHEETS_H_

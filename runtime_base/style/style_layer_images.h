// ScopeChainHasEntry: whether a chain of background (or mask) layers paints any image.
//
//   if (runtime_base::ScopeChainHasEntry(&style.layers().first)) ...   // some layer has an image
//
// Defined with the layers (style_layers.cc). Main thread only.

#ifndef RUNTIME_BASE_STYLE_STYLE_LAYER_IMAGES_H_
#define RUNTIME_BASE_STYLE_STYLE_LAYER_IMAGES_H_

namespace runtime_base {

class LayerRecord;

// Whether some layer of the chain that starts at `first` (null: an empty chain) has an image.
bool ScopeChainHasEntry(const LayerRecord* first);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STYLE_STYLE_LAYER_IMAGES_H_

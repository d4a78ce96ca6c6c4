#include "engine/frame/scrollbar.h"

namespace engine {

Scrollbar::Scrollbar(ScrollableArea* area, ScrollbarOrientation orientation,
                     ScrollbarThickness thickness, PageClient* page_client)
    : area_(area), orientation_(orientation), thickness_(thickness), page_client_(page_client) {}

std::unique_ptr<Scrollbar> CreateRegularScrollbar(ScrollableArea* area,
                                                  ScrollbarOrientation orientation,
                                                  ScrollbarThickness thickness,
                                                  PageClient* page_client) {
  return std::make_unique<Scrollbar>(area, orientation, thickness, page_client);
}

}  // namespace engine

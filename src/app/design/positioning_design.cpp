#include "app/window_design.h"

namespace kinexa {

namespace {

using C = ControlId;
using K = ControlKind;

// The model pictures share one place (left 688) once the window is created.
constexpr Look kPicture = {};

const ControlSpec kPositioningPage[] = {
    {C::Image3, "Image3", K::Image, C::TabSheet1, "", nullptr, {688, 8, 81, 81}, false, true, 0,
     kPicture},
    {C::Image4, "Image4", K::Image, C::TabSheet1, "", nullptr, {600, 8, 81, 81}, false},
    {C::Image5, "Image5", K::Image, C::TabSheet1, "", nullptr, {600, 96, 81, 81}, false},
    {C::Image6, "Image6", K::Image, C::TabSheet1, "", nullptr, {600, 184, 81, 81}, false},
    {C::Image7, "Image7", K::Image, C::TabSheet1, "", nullptr, {600, 272, 81, 81}, false},
    {C::Image8, "Image8", K::Image, C::TabSheet1, "", nullptr, {512, 8, 81, 81}, false},
    {C::Image9, "Image9", K::Image, C::TabSheet1, "", nullptr, {512, 96, 81, 81}, false},
    {C::Image12, "Image12", K::Image, C::TabSheet1, "", nullptr, {512, 184, 81, 81}, false},
};

}  // namespace

std::span<const ControlSpec> positioningPageDesign() { return kPositioningPage; }

}  // namespace kinexa

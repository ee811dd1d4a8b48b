#include "app/window_design.h"

namespace kinexa {

namespace {

using C = ControlId;
using K = ControlKind;

const ControlSpec kParameterPages[] = {
    {C::PageControl2, "PageControl2", K::PageControl, C::TabSheet2, "", nullptr,
     {0, 0, 768, 483}},
    {C::TabSheet14, "TabSheet14", K::TabSheet, C::PageControl2, "PCM", nullptr, {4, 28, 760, 451}},
};

}  // namespace

std::span<const ControlSpec> parameterPagesDesign() { return kParameterPages; }

}  // namespace kinexa

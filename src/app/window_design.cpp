#include "app/window_design.h"

#include <array>

namespace kinexa {

namespace {

using C = ControlId;
using K = ControlKind;

constexpr std::array kDesign = {
    ControlSpec{C::Form1,
                "Form1",
                K::Form,
                C::Form1,
                "      Ventaro   Kinexa  V 1.18  ",
                nullptr,
                {0, 0, 784, 562}},
    ControlSpec{
        C::PageControl1, "PageControl1", K::PageControl, C::Form1, "", nullptr, {0, 0, 784, 543}},
    ControlSpec{C::TabSheet1,
                "TabSheet1",
                K::TabSheet,
                C::PageControl1,
                "  Positionierung / Status  ",
                nullptr,
                {4, 27, 776, 512}},
    ControlSpec{C::TabSheet2,
                "TabSheet2",
                K::TabSheet,
                C::PageControl1,
                " Motorparameter ",
                nullptr,
                {4, 27, 776, 512}},
    ControlSpec{C::PageControl2,
                "PageControl2",
                K::PageControl,
                C::TabSheet2,
                "",
                nullptr,
                {0, 0, 768, 484}},
    ControlSpec{C::TabSheet14,
                "TabSheet14",
                K::TabSheet,
                C::PageControl2,
                "PCM",
                nullptr,
                {4, 27, 760, 453}},
    ControlSpec{
        C::StatusBar1, "StatusBar1", K::StatusBar, C::Form1, "150,450", nullptr, {0, 543, 784, 19}},
    ControlSpec{
        C::Image3, "Image3", K::Image, C::TabSheet1, "", nullptr, {688, 400, 81, 81}, false},
    ControlSpec{
        C::Image4, "Image4", K::Image, C::TabSheet1, "", nullptr, {600, 400, 81, 81}, false},
    ControlSpec{
        C::Image5, "Image5", K::Image, C::TabSheet1, "", nullptr, {512, 400, 81, 81}, false},
    ControlSpec{
        C::Image6, "Image6", K::Image, C::TabSheet1, "", nullptr, {424, 400, 81, 81}, false},
    ControlSpec{
        C::Image7, "Image7", K::Image, C::TabSheet1, "", nullptr, {336, 400, 81, 81}, false},
    ControlSpec{
        C::Image8, "Image8", K::Image, C::TabSheet1, "", nullptr, {248, 400, 81, 81}, false},
    ControlSpec{
        C::Image9, "Image9", K::Image, C::TabSheet1, "", nullptr, {160, 400, 81, 81}, false},
    ControlSpec{
        C::Image12, "Image12", K::Image, C::TabSheet1, "", nullptr, {72, 400, 81, 81}, false},
    ControlSpec{C::Timer1, "Timer1", K::Timer, C::Form1, "", nullptr, {}, true, false, 100},
};

static_assert(kDesign.size() == static_cast<std::size_t>(ControlId::Count),
              "every control id has exactly one row of the design");

constexpr bool rowsInIdOrder() {
  for (std::size_t i = 0; i < kDesign.size(); ++i)
    if (static_cast<std::size_t>(kDesign[i].id) != i) return false;
  return true;
}
static_assert(rowsInIdOrder(), "design rows are in the order of their ids");

}  // namespace

std::span<const ControlSpec> windowDesign() {
  return kDesign;
}

}  // namespace kinexa

// The window design: every control of the main window, by name. One table is the
// single source of truth from which both the window model and the Qt widgets are built.
// Each page keeps its controls in a list of its own (state/controls/*.def) and its rows in a
// design file of its own; together they make the table.
#pragma once

#include <span>

#include "kinexa_version.h"
#include "ui/window_model.h"
#include "state/control_ids.h"

namespace kinexa {

// The window's caption, with the version of this build.
inline constexpr const char* kWindowTitle = "      Ventaro   Kinexa  V " KINEXA_VERSION "  ";

// Every row, in the order of the ids.
std::span<const ControlSpec> windowDesign();

// The rows of each part of the window.
std::span<const ControlSpec> shellDesign();
std::span<const ControlSpec> positioningPageDesign();
std::span<const ControlSpec> parameterPagesDesign();
std::span<const ControlSpec> servicePagesDesign();

// Colours the design uses.
constexpr std::uint32_t kNavy = 0x000080;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kLime = 0x00FF00;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kEntryYellow = 0xFFFFC0;  // entry fields the operator types in

}  // namespace kinexa

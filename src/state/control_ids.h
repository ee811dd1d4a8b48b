// Every control of the main window that the tool names, as one enum checked at compile time.
// The names are listed per part of the window in state/controls/*.def; the window design
// (app/window_design.h) gives each its kind, place and look.
#pragma once

namespace kinexa {

// The order of the lists is the order of the window's rows: later controls lie above
// earlier ones (the start panel above the pages), so the lists must not be sorted.
enum class ControlId : int {
  None = -1,  // no control: a field or list a table row does not have
              // clang-format off
#define KINEXA_CONTROL(name) name,
#include "state/controls/shell_controls.def"
#include "state/controls/positioning_controls.def"
#include "state/controls/parameter_controls.def"
#include "state/controls/service_controls.def"
#undef KINEXA_CONTROL
  // clang-format on
  Count,  // keep last
};

constexpr int kControlCount = static_cast<int>(ControlId::Count);

// Readable names beside the design's for the controls the operator's actions go through;
// the design's names stay the window's own (they appear in its dumps).
constexpr ControlId kStartPanel = ControlId::Panel1;             // disclaimer over the pages
constexpr ControlId kStartPanelButton = ControlId::Button53;     // closes the start panel
constexpr ControlId kMainPageControl = ControlId::PageControl1;  // the window's main pages
constexpr ControlId kSetPointField = ControlId::Memo52;          // the new target, typed
constexpr ControlId kSetPointButton = ControlId::Button2;        // "Set" of the new target
constexpr ControlId kStartButton = ControlId::Button3;           // "Start"
constexpr ControlId kStopButton = ControlId::Button4;            // "Stop"
constexpr ControlId kFastStopButton = ControlId::Button5;        // stop at once
constexpr ControlId kDriveModeGroup = ControlId::RadioGroup1;    // positioning / speed
constexpr ControlId kPositioningGroup = ControlId::RadioGroup2;  // direct / loop + / loop -
constexpr ControlId kDirectionGroup = ControlId::RadioGroup3;    // i (+) / e (-)
constexpr ControlId kCycleSwitch = ControlId::CheckBox1;         // cycle program on / off
constexpr ControlId kCycleProgressField = ControlId::Memo89;     // the cycle's progress
constexpr ControlId kCycleCountField = ControlId::Memo94;        // cycles started
constexpr ControlId kTerminalButton = ControlId::Button51;       // starts the terminal
constexpr ControlId kTerminalKeyField = ControlId::Memo93;       // keys typed to the drive
constexpr ControlId kTerminalOutputField = ControlId::Memo92;    // what the drive sent back
constexpr ControlId kStatusBar = ControlId::StatusBar1;          // 0: the link, 1: messages
constexpr ControlId kLinkTimer = ControlId::Timer1;              // the one timer: the link's tick
constexpr ControlId kPortList = ControlId::ComboBox2;            // "Schnittstelle": COM 1 ...
constexpr ControlId kPositionField = ControlId::Memo1;           // the live position
constexpr ControlId kSpeedField = ControlId::Memo47;             // the live speed
constexpr ControlId kCurrentTargetField = ControlId::Memo2;      // the target the drive holds
constexpr ControlId kJogMinusButton = ControlId::Button6;        // "Tipp e", while held
constexpr ControlId kJogPlusButton = ControlId::Button7;         // "Tipp i", while held
constexpr ControlId kPcmPage = ControlId::TabSheet14;            // motor parameters: "PCM"
constexpr ControlId kSaveFileButton = ControlId::Button41;       // parameters into a file
constexpr ControlId kLoadFileButton = ControlId::Button42;       // a file into the drive
constexpr ControlId kDiagramPicture = ControlId::Image1;         // the trend diagram
constexpr ControlId kDiagramScrollBar = ControlId::ScrollBar1;   // the minute shown
constexpr ControlId kDiagramCompressSwitch = ControlId::CheckBox2;  // the whole recording
constexpr ControlId kDiagramClearButton = ControlId::Button44;      // empties the recorder
constexpr ControlId kDiagramExportButton = ControlId::Button87;     // CSV or PNG
constexpr ControlId kResetFailureButton = ControlId::Button33;      // acknowledges a failure
constexpr ControlId kClearFailuresButton = ControlId::Button34;     // empties the memory
constexpr ControlId kFailureExportButton = ControlId::Button43;     // the memory into a file
constexpr ControlId kFailureMemoryField = ControlId::Memo91;        // the memory's entries
constexpr ControlId kMotorCurrentField = ControlId::Memo46;         // diagnosis: motor current
constexpr ControlId kPowerStageVoltageField = ControlId::Memo44;    // diagnosis: power stage

// The tab sheets of the main pages, in the order of MainPage (state/records.h).
constexpr ControlId kMainPageSheets[] = {ControlId::TabSheet1, ControlId::TabSheet2,
                                         ControlId::TabSheet3, ControlId::TabSheet5,
                                         ControlId::TabSheet4, ControlId::TabSheet6};

}  // namespace kinexa

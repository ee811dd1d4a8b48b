// The pages "Diagramme" and "Zyklus" as the window shell sets them up: their handlers, and
// their first showing at window creation.
#pragma once

namespace kinexa {

struct Kinexa;

// Binds the diagram's scroll bar, view switch, clear and export buttons, and the cycle
// page's "Set" buttons and delay lists. Runs before the settings are loaded, so that the
// stored view reaches the settings through the view switch's handler.
void bindRecordHandlers(Kinexa& k);
// Draws the empty diagram and fills the cycle page from the settings.
void showRecordPages(Kinexa& k);

}  // namespace kinexa

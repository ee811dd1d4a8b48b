// The buttons of the parameter file: "write motor parameters into file" (Button41) and
// "read motor parameters from file" (Button42) on the "Motorparameter" page.
#pragma once

#include <string>

#include "ui/dialogs.h"

namespace kinexa {

struct Kinexa;

// The save dialog for the identified model: its extension ("Qxx" for none) added to a name
// typed without one, and a filter that lists the model's files.
FileDialogSpec saveDialogSpec(int modelCode);
// The open dialog: the model's files, or every file while no model is identified.
FileDialogSpec openDialogSpec(int modelCode);

// Button41: saves the tool's memory of the drive into a file the operator chooses.
void saveParameterFile(Kinexa& k);
// Button42: writes a file of the connected model into the drive after the operator's
// confirmation, or shows a file while no model is identified (nothing sent). The writes and
// the read-back run as phases of the link (link/parameter_load_phases.h), tick by tick.
void loadParameterFile(Kinexa& k);
// Shows the parameter file at `path` without a dialog, as Button42 shows a file while no model
// is identified (a file named when the program starts): the model taken from the file, its
// values on the pages, nothing sent; the same checks and messages as the button's. With a
// drive identified the file is not shown and the pages keep the drive's values. True when
// the file is shown.
bool viewParameterFile(Kinexa& k, const std::string& path);

// What the operator is told and asked as the load's phases go on (k.parameterLoad):
// the count of the writes' outcomes, in status panel 1;
void showLoadSummary(Kinexa& k);
// the read-back question, asked once the writes have ended and some value was acknowledged;
// true when the operator wants it (the status line then says so);
bool askForReadBack(Kinexa& k);
// the pages with the values read back and what the read-back found (`linkLost`: a read got
// no answer);
void showReadBackResult(Kinexa& k, bool linkLost);
// and the list of the values the drive did not take, in a box, when there are any.
void listReadBackDifferences(Kinexa& k);

void bindParameterFileHandlers(Kinexa& k);

// The texts the handlers show in the operator's language (Windows-1252).
const char* overwriteQuestion(int languageIndex);
const char* readBackQuestion(int languageIndex);

}  // namespace kinexa

// The trend recorder and its diagram: the poll hands each sample of a moving drive (or of a
// running cycle) over here; the diagram draws the samples as four curves over a fixed grid
// in Image1, with automatic scales for speed, position and current.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinexa {

struct Kinexa;
struct Picture;

// Takes one sample of position, speed, current and voltage. Position and voltage continue
// flat to the end of the store; once 8,999 samples are held the oldest gives way.
void recordSample(Kinexa& k, std::int32_t position, std::int32_t speed, std::int32_t current,
                  std::int32_t voltage);
// Redraws the diagram from the recorded samples in the view the settings choose (normal:
// the 60-second window of ScrollBar1; compressed: the whole recording).
void drawDiagram(Kinexa& k);
// "Diagramm löschen": empties the recorder, resets the scales and the scroll bar.
void clearDiagram(Kinexa& k);

// The whole recording as CSV text (CR LF line ends): a header line, then one line per sample
// with its number, its time in seconds at 10 samples a second, and the four values in the
// drive's units.
std::string recordingCsv(const Kinexa& k);
// The diagram as the page "Diagramme" shows it: the picture with its scale labels left of it
// and its time labels under it, where the window has them.
void drawDiagramExport(const Kinexa& k, Picture& out);
// The button "Export...": asks for a file and writes the recording there, as CSV or, for a
// name ending in ".png", as a PNG picture of the diagram (drawDiagramExport). The outcome is
// named in the status bar.
void exportRecording(Kinexa& k);

}  // namespace kinexa

// A small PDF 1.4 writer for the tool's documents: A4 pages of texts, lines and rectangles in
// the standard fonts Helvetica and Helvetica-Bold. Texts are Windows-1252 and go into the file
// as they are (/WinAnsiEncoding), so no font is embedded; widths come from the fonts' standard
// metrics, so a layout can place columns and break texts before it draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinexa {

// A4 in points (1/72 inch).
inline constexpr double kA4Width = 595.28;
inline constexpr double kA4Height = 841.89;

// One page: its content stream. Coordinates given to the functions below are points from the
// page's top left corner, y downward (as a layout flows); the writer turns them round.
struct PdfPage {
  std::string content;
};

struct PdfDocument {
  std::vector<PdfPage> pages;
  std::string title;     // Windows-1252, for the reader's window and the file's properties
  std::string producer;  // the program that wrote it
};

// The width of a Windows-1252 text in points, set in Helvetica (or Helvetica-Bold) at `size`.
double pdfTextWidth(const std::string& text, bool bold, double size);

// `text` with its baseline at `baseline`, starting at `x`.
void pdfText(PdfPage& page, double x, double baseline, const std::string& text, bool bold,
             double size, std::uint32_t color = 0);
// Colour (0xRRGGBB) and width of the lines and outlines that follow.
void pdfStroke(PdfPage& page, std::uint32_t color, double width);
void pdfLine(PdfPage& page, double x1, double y1, double x2, double y2);
void pdfFillRect(PdfPage& page, double x, double y, double width, double height,
                 std::uint32_t color);
void pdfOutlineRect(PdfPage& page, double x, double y, double width, double height,
                    double cornerRadius = 0);
// A polyline: a move to the first point, a line to each further one, stroked.
void pdfPolyline(PdfPage& page, const std::vector<double>& xy);
// Keeps what follows inside the rectangle until pdfEndClip.
void pdfBeginClip(PdfPage& page, double x, double y, double width, double height);
void pdfEndClip(PdfPage& page);

// The whole file: header, objects, cross-reference table with the byte offsets, trailer.
std::vector<std::uint8_t> pdfBytes(const PdfDocument& document);

}  // namespace kinexa

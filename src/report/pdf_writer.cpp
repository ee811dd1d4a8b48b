/*
 * Drawing calls append content stream operators to a page's string, and pdfBytes wraps the
 * finished pages into one file in memory. The drawing functions share no state but that string, so
 * the order of calls is the order of painting, and a stroke colour or width holds until the next
 * one. Positions come in measured from the top and are flipped as they are written. pdfBytes notes
 * each object's byte offset while appending it and builds the cross-reference table from those
 * notes, so nothing may be inserted before an object afterwards.
 */
#include "report/pdf_writer.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "base/cp1252.h"
#include "base/number_text.h"

namespace kinexa {

namespace {

// The glyph widths (1/1000 of the size) of the Windows-1252 characters 20h to FFh in the
// standard metrics of Helvetica; codes without a glyph take the bullet's width.
constexpr short kHelvetica[224] = {
    278,  278, 355, 556, 556, 889,  667,  191,  333, 333,  389, 584, 278,  333, 278, 278,  //
    556,  556, 556, 556, 556, 556,  556,  556,  556, 556,  278, 278, 584,  584, 584, 556,  //
    1015, 667, 667, 722, 722, 667,  611,  778,  722, 278,  500, 667, 556,  833, 722, 778,  //
    667,  778, 722, 667, 611, 722,  667,  944,  667, 667,  611, 278, 278,  278, 469, 556,  //
    333,  556, 556, 500, 556, 556,  278,  556,  556, 222,  222, 500, 222,  833, 556, 556,  //
    556,  556, 333, 500, 278, 556,  500,  722,  500, 500,  500, 334, 260,  334, 584, 350,  //
    556,  350, 222, 556, 333, 1000, 556,  556,  333, 1000, 667, 333, 1000, 350, 611, 350,  //
    350,  222, 222, 333, 333, 350,  556,  1000, 333, 1000, 500, 333, 944,  350, 500, 667,  //
    278,  333, 556, 556, 556, 556,  260,  556,  333, 737,  370, 556, 584,  333, 737, 333,  //
    400,  584, 333, 333, 333, 556,  537,  278,  333, 333,  365, 556, 834,  834, 834, 611,  //
    667,  667, 667, 667, 667, 667,  1000, 722,  667, 667,  667, 667, 278,  278, 278, 278,  //
    722,  722, 778, 778, 778, 778,  778,  584,  778, 722,  722, 722, 722,  667, 667, 611,  //
    556,  556, 556, 556, 556, 556,  889,  500,  556, 556,  556, 556, 278,  278, 278, 278,  //
    556,  556, 556, 556, 556, 556,  556,  584,  611, 556,  556, 556, 556,  500, 556, 500,  //
};
// Laid out like kHelvetica, so pdfTextWidth can index either table by the byte less 20h. "A" is
// 41h, index 33: 722 here, 667 in the regular table.
constexpr short kHelveticaBold[224] = {
    278, 333, 474, 556, 556, 889,  722,  238,  333, 333,  389, 584, 278,  333, 278, 278,  //
    556, 556, 556, 556, 556, 556,  556,  556,  556, 556,  333, 333, 584,  584, 584, 611,  //
    975, 722, 722, 722, 722, 667,  611,  778,  722, 278,  556, 722, 611,  833, 722, 778,  //
    667, 778, 722, 667, 611, 722,  667,  944,  667, 667,  611, 333, 278,  333, 584, 556,  //
    333, 556, 611, 556, 611, 556,  333,  611,  611, 278,  278, 556, 278,  889, 611, 611,  //
    611, 611, 389, 556, 333, 611,  556,  778,  556, 556,  500, 389, 280,  389, 584, 350,  //
    556, 350, 278, 556, 500, 1000, 556,  556,  333, 1000, 667, 333, 1000, 350, 611, 350,  //
    350, 278, 278, 500, 500, 350,  556,  1000, 333, 1000, 556, 333, 944,  350, 500, 667,  //
    278, 333, 556, 556, 556, 556,  280,  556,  333, 737,  370, 556, 584,  333, 737, 333,  //
    400, 584, 333, 333, 333, 611,  556,  278,  333, 333,  365, 556, 834,  834, 834, 611,  //
    722, 722, 722, 722, 722, 722,  1000, 722,  667, 667,  667, 667, 278,  278, 278, 278,  //
    722, 722, 778, 778, 778, 778,  778,  584,  778, 722,  722, 722, 722,  667, 667, 611,  //
    556, 556, 556, 556, 556, 556,  889,  556,  556, 556,  556, 556, 278,  278, 278, 278,  //
    611, 611, 611, 611, 611, 611,  611,  584,  611, 611,  611, 611, 611,  556, 611, 556,  //
};

// Appends each piece in turn (built with += rather than +: no temporaries inserted into).
template <typename... Pieces>
void append(std::string& out, const Pieces&... pieces) {
  (out.append(pieces), ...);
}

// A number as the content stream writes it: two decimals at most, no trailing zeros, a
// decimal point whatever the process locale (a comma would split it in two operands).
std::string num(double value) {
  // The decimal point stops the loop below, so zeros of the whole part survive: 100.00 becomes
  // "100." and then "100", and 0.50 becomes "0.5".
  std::string out = formatFixed(value, 2);
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  // A small negative value such as -0.001 rounds to -0.00 and would otherwise leave "-0".
  return out == "-0" ? "0" : out;
}

// PDF measures y upward from the bottom edge. A rectangle therefore has to flip its lower edge, y
// + height, because its operator starts at the lower left corner.
double flipped(double y) {
  return kA4Height - y;
}

// Gives three operands from 0 to 1, red first, without an operator, so callers add rg for filling
// or RG for stroking. 0xFF8000 gives "1 0.5 0".
std::string rgb(std::uint32_t color) {
  std::string out;
  append(out, num(((color >> 16) & 0xFF) / 255.0), " ", num(((color >> 8) & 0xFF) / 255.0), " ",
         num((color & 0xFF) / 255.0));
  return out;
}

// A literal string: the bytes as they are, with ( ) \ escaped and line ends kept out.
std::string literal(const std::string& bytes) {
  std::string out(1, '(');
  for (char c : bytes) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    // The loop variable is a copy, so the caller's text stays as it is. CR LF becomes two spaces.
    if (c == '\r' || c == '\n') c = ' ';
    out += c;
  }
  out += ')';
  return out;
}

// A text string of the document's information: UTF-16BE with its byte order mark, so that a
// Windows-1252 character outside Latin-1 (the euro sign) keeps its meaning.
std::string utf16Hex(const std::string& windows1252) {
  // Going through UTF-8 leaves the Windows-1252 mapping to toUtf8; the loop then decodes each
  // character and writes it as four hex digits. The euro sign is 80h, in UTF-8 E2 82 AC: E2 leaves
  // 2 with two bytes to follow, which make it 82h and then 20ACh.
  const std::string utf8 = toUtf8(windows1252);
  std::string out = "<FEFF";
  char hex[8];
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    unsigned code = byte;
    int more = 0;
    if (byte >= 0xF0) {
      code = byte & 0x07;
      more = 3;
    } else if (byte >= 0xE0) {
      code = byte & 0x0F;
      more = 2;
    } else if (byte >= 0xC0) {
      code = byte & 0x1F;
      more = 1;
    }
    ++i;
    // The length check ends a sequence cut off at the end of the text instead of reading past it.
    for (; more > 0 && i < utf8.size(); --more, ++i)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    if (code > 0xFFFF) code = 0xFFFD;  // toUtf8 gives none: every character is in the BMP
    std::snprintf(hex, sizeof hex, "%04X", code);
    out += hex;
  }
  out += '>';
  return out;
}

}  // namespace

// Adds whole thousandths and scales once at the end, so no rounding builds up over a long text.
// "AB" in the regular font at size 10 is 667 + 667 = 1334, or 13.34 points. Bytes below 20h add
// nothing.
double pdfTextWidth(const std::string& text, bool bold, double size) {
  const short* widths = bold ? kHelveticaBold : kHelvetica;
  long total = 0;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20) total += widths[byte - 0x20];
  }
  return static_cast<double>(total) * size / 1000.0;
}

// Sets colour, font and position anew in each call, so a text does not depend on the one before
// it. The names F1 and F2 must match the font resources that pdfBytes puts into the page tree.
void pdfText(PdfPage& page, double x, double baseline, const std::string& text, bool bold,
             double size, std::uint32_t color) {
  if (text.empty()) return;
  append(page.content, "BT ", rgb(color), " rg /", bold ? "F2 " : "F1 ", num(size), " Tf ", num(x),
         " ", num(flipped(baseline)), " Td ", literal(text), " Tj ET\n");
}

// Both settings are part of the graphics state: they last until the next pdfStroke, and pdfEndClip
// brings back those in force before its pdfBeginClip.
void pdfStroke(PdfPage& page, std::uint32_t color, double width) {
  append(page.content, rgb(color), " RG ", num(width), " w\n");
}

void pdfLine(PdfPage& page, double x1, double y1, double x2, double y2) {
  append(page.content, num(x1), " ", num(flipped(y1)), " m ", num(x2), " ", num(flipped(y2)),
         " l S\n");
}

// Brings its own fill colour and leaves the stroke settings alone. With y = 100 and height = 50
// the operator gets the lower edge, 841.89 - 150 = 691.89.
void pdfFillRect(PdfPage& page, double x, double y, double width, double height,
                 std::uint32_t color) {
  append(page.content, rgb(color), " rg ", num(x), " ", num(flipped(y + height)), " ", num(width),
         " ", num(height), " re f\n");
}

void pdfOutlineRect(PdfPage& page, double x, double y, double width, double height,
                    double cornerRadius) {
  // Half the shorter side is the limit, so that the arcs of neighbouring corners cannot overlap: a
  // 40 by 10 box asked for radius 8 gets 5. Width and height must not be negative, since
  // std::clamp needs its lower bound to be no greater than the upper.
  const double r = std::clamp(cornerRadius, 0.0, std::min(width, height) / 2);
  if (r <= 0) {
    append(page.content, num(x), " ", num(flipped(y + height)), " ", num(width), " ", num(height),
           " re S\n");
    return;
  }
  // Each corner a quarter circle as a Bezier curve; k puts the control points.
  const double k = r * 0.5523;
  // After the flip top is the larger number, so top - r lies below the upper edge and bottom + r
  // above the lower one.
  const double left = x, right = x + width, top = flipped(y), bottom = flipped(y + height);
  std::string& c = page.content;
  const auto to = [&c](const char* op, std::initializer_list<double> xy) {
    for (double v : xy) append(c, num(v), " ");
    append(c, op, " ");
  };
  // The path starts just right of the top left corner and runs clockwise. Each curve begins at the
  // current point, so it lists only two control points and its end; changing the order of these
  // calls breaks the outline.
  to("m", {left + r, top});
  to("l", {right - r, top});
  to("c", {right - r + k, top, right, top - r + k, right, top - r});
  to("l", {right, bottom + r});
  to("c", {right, bottom + r - k, right - r + k, bottom, right - r, bottom});
  to("l", {left + r, bottom});
  to("c", {left + r - k, bottom, left, bottom + r - k, left, bottom + r});
  to("l", {left, top - r});
  to("c", {left, top - r + k, left + r - k, top, left + r, top});
  // Closing the path before stroking joins its end to its start with a proper corner instead of
  // two line caps.
  c += "h S\n";
}

void pdfPolyline(PdfPage& page, const std::vector<double>& xy) {
  // A line needs two points, which is four numbers; with fewer nothing is written. An odd number
  // left at the end is ignored by the loop.
  if (xy.size() < 4) return;
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2)
    append(page.content, num(xy[i]), " ", num(flipped(xy[i + 1])), i == 0 ? " m\n" : " l\n");
  page.content += "S\n";
}

// Saves the graphics state, intersects the clip with the rectangle and ends the path without
// painting it. A clip can only shrink within a saved state, so each call needs its pdfEndClip to
// lift it.
void pdfBeginClip(PdfPage& page, double x, double y, double width, double height) {
  append(page.content, "q ", num(x), " ", num(flipped(y + height)), " ", num(width), " ",
         num(height), " re W n\n");
}

void pdfEndClip(PdfPage& page) {
  page.content += "Q\n";
}

std::vector<std::uint8_t> pdfBytes(const PdfDocument& document) {
  // Objects: 1 catalogue, 2 page tree, 3 and 4 the fonts, 5 the information, then each page
  // and its content.
  const std::size_t pageCount = std::max<std::size_t>(document.pages.size(), 1);
  const std::size_t objectCount = 5 + 2 * pageCount;
  // Slot 0 stays unused, so an object's number is its index.
  std::vector<std::size_t> offsets(objectCount + 1, 0);
  // A binary comment after the header marks the file as binary for transfer programs.
  std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
  // The offset is taken before the object's first byte is appended, which is where the table must
  // point.
  auto object = [&](std::size_t number, const std::string& body) {
    offsets[number] = out.size();
    append(out, std::to_string(number), " 0 obj\n", body, "\nendobj\n");
  };
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  // Pages take the even numbers from 6 and their contents the odd ones after them: two pages are
  // objects 6 and 8 with contents 7 and 9, nine objects in all. The loop that writes the pages
  // uses the same formula.
  for (std::size_t i = 0; i < pageCount; ++i)
    append(kids, i > 0 ? " " : "", std::to_string(6 + 2 * i), " 0 R");
  std::string body;
  // Page size and fonts sit in the tree node and are inherited, so the page objects need not
  // repeat them.
  append(body, "<< /Type /Pages /Kids [", kids, "] /Count ", std::to_string(pageCount),
         " /MediaBox [0 0 ", num(kA4Width), " ", num(kA4Height),
         "] /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> >>");
  object(2, body);
  object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  object(4,
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");
  body.clear();
  append(body, "<< /Title ", utf16Hex(document.title), " /Producer ", utf16Hex(document.producer),
         " >>");
  object(5, body);
  for (std::size_t i = 0; i < pageCount; ++i) {
    const std::size_t pageObject = 6 + 2 * i;
    body.clear();
    append(body, "<< /Type /Page /Parent 2 0 R /Contents ", std::to_string(pageObject + 1),
           " 0 R >>");
    object(pageObject, body);
    // The two arms differ in type, so the result is a temporary string, which the reference keeps
    // alive to the end of the loop body.
    const std::string& content = i < document.pages.size() ? document.pages[i].content : "";
    body.clear();
    // The length counts the content alone, not the line end before endstream.
    append(body, "<< /Length ", std::to_string(content.size()), " >>\nstream\n", content,
           "\nendstream");
    object(pageObject + 1, body);
  }
  const std::size_t xref = out.size();
  // The table also counts object 0, the head of the free list, hence one entry more than there are
  // objects.
  append(out, "xref\n0 ", std::to_string(objectCount + 1), "\n0000000000 65535 f \n");
  char entry[24];
  for (std::size_t i = 1; i <= objectCount; ++i) {
    // Every entry must be exactly 20 bytes, because readers reach them by multiplication: 10
    // digits, a space, 5 digits, a space, the letter, a space and the line feed.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offsets[i]);
    out += entry;
  }
  append(out, "trailer\n<< /Size ", std::to_string(objectCount + 1),
         " /Root 1 0 R /Info 5 0 R >>\nstartxref\n", std::to_string(xref), "\n%%EOF\n");
  return std::vector<std::uint8_t>(out.begin(), out.end());
}

}  // namespace kinexa

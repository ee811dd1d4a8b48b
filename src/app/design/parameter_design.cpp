/*
 * Builds the design table for the parameter pages: a flat list of ControlSpec entries, each naming
 * a control, its kind, its parent, its texts and its rectangle. The helpers are layered: at()
 * fills in one spec, the single-control builders place it in a column of a numbered row, the row
 * functions group such controls, and join() strings the groups together in the order they are
 * written. Parents that are built here come before the controls standing on them.
 * parameterPagesDesign() is the way in; it runs the whole construction on its first call and
 * afterwards hands out a view of the same table.
 */
#include <initializer_list>
#include <vector>

#include "app/window_design.h"

namespace kinexa {

namespace {

using C = ControlId;
using K = ControlKind;

// A control's id together with its window name, spelled once.
struct Named {
  // For a tab sheet this id does double duty: pcmPage() also passes it on as the parent of the
  // controls on that sheet.
  ControlId id;
  // Points at the string literal made by NAMED, so copies of a Named can share the pointer without
  // anyone owning or freeing it.
  const char* name;
};
// The # operator turns the argument into text, so NAMED(Memo21) yields ControlId::Memo21 and
// "Memo21" from one spelling and the two cannot drift apart. A control missing from ControlId
// stops the build. The macro is undefined again at the end of the unnamed namespace.
#define NAMED(control) (Named{ControlId::control, #control})

// TabSheet2 holds PageControl2 above a strip of file buttons; BitBtn2 keeps the
// bottom right corner. The sub-pages share one client area.
constexpr Geometry kSubPage = {4, 28, 768, 438};
// PageControl2 starts at 0 and is 470 high, so the buttons stand 8 pixels below it; at 28 pixels
// high they end at 506. Move this along with the notebook's height.
constexpr int kFileButtonTop = 478;

// The columns of a parameter row, left to right: label, read-only value, entry field,
// "Set" button. A choice list spans the entry and button columns; the digital I/O rows
// of "Optionen" put their function list in the value column and a polarity pair after it.
constexpr int kLabelLeft = 16;
// Each column of a normal row ends 8 pixels before the next begins: label 16 + 260 = 276 before
// 284, value 284 + 110 = 394 before 402, entry 402 + 110 = 512 before 520. Widening one column
// means shifting those to its right.
constexpr int kLabelWidth = 260;
constexpr int kValueLeft = 284;
constexpr int kFieldWidth = 110;
constexpr int kEntryLeft = 402;
constexpr int kButtonLeft = 520;
constexpr int kButtonWidth = 60;
// Gives 520 + 60 - 402 = 178, so a choice list ends at 580, flush with the right edge of the "Set"
// buttons in neighbouring rows.
constexpr int kListWidth = kButtonLeft + kButtonWidth - kEntryLeft;
// The digital I/O rows have their own chain of edges: the function list ends at 284 + 220 = 504,
// the polarity label runs from 516 to 606, and the polarity list from 612 to 732, inside the 768
// pixels of a sub-page.
constexpr int kFunctionListWidth = 220;
constexpr int kPolarityLabelLeft = 516;
constexpr int kPolarityLabelWidth = 90;
constexpr int kPolarityListLeft = 612;
constexpr int kPolarityListWidth = 120;
// Must stay below the 30 pixel row pitch in top(); the difference of 6 is the gap between the
// fields of two rows.
constexpr int kFieldHeight = 24;
constexpr int kLabelHeight = 17;

// Top of row n of a page.
constexpr int top(int row) {
  // Rows count from 0: row 0 starts at 16 and row 11, the last one used on " Busparameter ", at
  // 346. Its fields end at 370, within the 438 pixels of the page, and two more rows would still
  // fit (row 13 ends at 430).
  return 16 + row * 30;
}

// A control at its place on its page.
ControlSpec at(Named c, ControlKind kind, ControlId page, int left, int y, int width, int height,
               const char* caption = "", const char* items = nullptr) {
  // The values go in by position, so their order must follow the members of ControlSpec. Whatever
  // is not listed, such as visible, itemIndex and look, keeps its initial value until the calling
  // builder changes it. The position is relative to the page, not to the window.
  return {c.id, c.name, kind, page, caption, items, {left, y, width, height}};
}

// A notebook on its page, with its first page on show: a notebook always shows one of its
// pages, never an empty frame.
ControlSpec notebook(Named c, ControlId page, int left, int y, int width, int height) {
  ControlSpec spec = at(c, K::PageControl, page, left, y, width, height);
  spec.itemIndex = 0;
  return spec;
}

// A label's text stands on the line of the text in its row's fields (24 pixels high, text
// centred), 6 pixels below their top.
ControlSpec label(Named c, ControlId page, int row, const char* caption, int left = kLabelLeft,
                  int width = kLabelWidth) {
  // In row 0 the field covers 16 to 40 and the label 22 to 39, so the label stays within the
  // height of its row. Only ioRow() overrides left and width, for its second label.
  return at(c, K::Label, page, left, top(row) + 6, width, kLabelHeight, caption);
}

// The value column is a memo the operator can't edit. It differs from entry() in that it keeps the
// default colour and has no length limit set. Passing false for visible keeps the control in the
// table but off the screen, as is done for Memo166.
ControlSpec value(Named c, ControlId page, int row, bool visible = true) {
  ControlSpec spec = at(c, K::Memo, page, kValueLeft, top(row), kFieldWidth, kFieldHeight);
  spec.visible = visible;
  spec.look.readOnly = true;
  return spec;
}

// The limit counts characters, not the size of the number: a field with 5 takes "00400", one with
// 8 takes "+0001234". It does not check that digits were typed, so that is left to whoever reads
// the field.
ControlSpec entry(Named c, ControlId page, int row, int maxLength) {
  ControlSpec spec = at(c, K::Memo, page, kEntryLeft, top(row), kFieldWidth, kFieldHeight);
  spec.look.color = kEntryYellow;
  spec.look.maxLength = maxLength;
  return spec;
}

// The caption is the same in each row, so only the id tells one button from another. A wrong id
// here would look right on screen and still belong to another parameter.
ControlSpec setButton(Named c, ControlId page, int row) {
  return at(c, K::Button, page, kButtonLeft, top(row), kButtonWidth, kFieldHeight, "Set");
}

// A choice list: the operator picks one of its items and types nothing (read-only). With no
// design caption its text is the item selected.
ControlSpec list(Named c, ControlId page, int row, const char* items, int left = kEntryLeft,
                 int width = kListWidth) {
  // The items are one string with a line feed between entries, so "0 = Disabled\n1 = Enabled"
  // makes two. The nullptr is passed on purpose: leaving the caption out would give the empty
  // string that at() uses by default, which is not the same as having no caption.
  ControlSpec spec = at(c, K::ComboBox, page, left, top(row), width, kFieldHeight, nullptr, items);
  spec.look.color = kEntryYellow;
  // typedListRow() takes this back for the one list that accepts typing.
  spec.look.readOnly = true;
  return spec;
}

using Rows = std::vector<ControlSpec>;

// Label, read-only value, entry field taking maxLength characters, "Set" button.
Rows setRow(ControlId page, int row, Named lbl, const char* caption, Named val, Named ent,
            int maxLength, Named btn) {
  return {label(lbl, page, row, caption), value(val, page, row), entry(ent, page, row, maxLength),
          setButton(btn, page, row)};
}

// Label, read-only value, choice list.
Rows listRow(ControlId page, int row, Named lbl, const char* caption, Named val, Named lst,
             const char* items) {
  // The list has to stay the last element, because typedListRow() finds it with back().
  return {label(lbl, page, row, caption), value(val, page, row), list(lst, page, row, items)};
}

// The same with a list that also takes a typed value.
Rows typedListRow(ControlId page, int row, Named lbl, const char* caption, Named val, Named lst,
                  const char* items) {
  Rows rows = listRow(page, row, lbl, caption, val, lst, items);
  // back() is the choice list that listRow() put last. If another control were appended there,
  // this line would unlock that control and leave the list closed to typing.
  rows.back().look.readOnly = false;
  return rows;
}

// Digital output or input: function label and list, "Polarität" label and list.
Rows ioRow(ControlId page, int row, Named lbl, const char* caption, Named function,
           const char* functionItems, Named polarityLabel, Named polarity) {
  // The function list starts in the value column, so these rows have no read-only value memo and
  // no "Set" button; the two lists are the only fields. Both go through list(), with left and
  // width given to replace its usual place over the entry and button columns.
  return {
      label(lbl, page, row, caption),
      list(function, page, row, functionItems, kValueLeft, kFunctionListWidth),
      label(polarityLabel, page, row, "Polarit\xE4t", kPolarityLabelLeft, kPolarityLabelWidth),
      list(polarity, page, row, "High aktiv\nLow aktiv", kPolarityListLeft, kPolarityListWidth)};
}

// The parent of a sheet is its notebook, not another sheet. The default geometry fits
// PageControl2: 776 by 470 less 4 pixels at the left, right and bottom and 28 at the top gives 768
// by 438. PageControl3 with 752 by 424 gives 744 by 392 in the same way, which pcmPage() passes as
// kPcmPage.
ControlSpec subPage(Named c, ControlId pageControl, const char* caption,
                    Geometry geometry = kSubPage) {
  return {c.id, c.name, K::TabSheet, pageControl, caption, nullptr, geometry};
}

// The PCM sets 1 to 7 each have the same four rows: position (an e-parameter of
// 8 characters), acceleration, velocity and deceleration (g-parameters of 5).
struct PcmPage {
  Named sheet;
  const char* caption;
  // The four arrays run in parallel, and index n is row n of the page: 0 position, 1 acceleration,
  // 2 velocity, 3 deceleration. Fewer than four initialisers would still compile and leave the
  // rest with a null name, so count them when adding a page.
  Named label[4];
  Named value[4];
  // The ids follow no common pattern and can't be computed from the set number: "PCM 1" uses
  // Memo100 to Memo103 in order, "PCM 2" uses Memo105, Memo106, Memo104, Memo107. That is why each
  // page lists them by hand.
  Named entry[4];
  Named button[4];
};

// PageControl3 fills TabSheet14; its pages' client area.
constexpr Geometry kPcmPage = {4, 28, 744, 392};

// Returns 17 specs: the sheet itself, then four rows of four controls. The sheet goes first so
// that it precedes its children in the table.
Rows pcmPage(const PcmPage& p) {
  static const char* const kCaptions[4] = {"PCM Position", "PCM Beschleunigung",
                                           "PCM Geschwindigkeit", "PCM Verz\xF6gerung"};
  const ControlId page = p.sheet.id;
  Rows rows = {subPage(p.sheet, C::PageControl3, p.caption, kPcmPage)};
  for (int row = 0; row < 4; ++row) {
    // The vector returned by setRow() lives until this inner loop ends, so the reference stays
    // valid while push_back copies each spec. Row 0 gets a limit of 8 characters, rows 1 to 3 get
    // 5.
    for (const ControlSpec& spec : setRow(page, row, p.label[row], kCaptions[row], p.value[row],
                                          p.entry[row], row == 0 ? 8 : 5, p.button[row]))
      rows.push_back(spec);
  }
  return rows;
}

// Shared by the four digital input rows. The texts carry no number, so the order gives the
// meaning: counted from 0, "Keine Funktion" is 0 and "PCM Mode 3" is 11. Inserting a line shifts
// those after it. Umlauts are written as hex escapes, which swallow any hex digit that follows;
// "\xDC" "berlast" in parameterPages() is split in two because its b would otherwise join the
// escape.
constexpr const char* kInputFunctions =
    "Keine Funktion\nEndschalter 1\nEndschalter 2\nTippbetrieb Mode 2 pos.\n"
    "Tippbetrieb Mode 2 neg.\nKalibrierung\nSt\xF6rung quittieren\nTippbetrieb Mode 1\n"
    "PCM Start\nPCM Mode 1\nPCM Mode 2\nPCM Mode 3";
constexpr const char* kOffOn = "0 = Disabled\n1 = Enabled";

// Keeps the order of the parts and of the controls within each part. The elements of an
// initializer_list are const, so the specs are copied rather than moved; the table is built only
// once, so this costs little.
Rows join(std::initializer_list<Rows> parts) {
  Rows rows;
  for (const Rows& part : parts) rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

// Row numbers are given by hand and nothing checks them: two calls with the same page and row
// would lie on top of each other. To add a parameter, take a free row, and see that the page
// constant matches the section, since the parent is set by that constant and not by the place in
// the list.
Rows parameterPages() {
  constexpr ControlId kBus = C::TabSheet7;
  constexpr ControlId kPositioning = C::TabSheet8;
  constexpr ControlId kActuator = C::TabSheet9;
  constexpr ControlId kLimits = C::TabSheet10;
  constexpr ControlId kDisplay = C::TabSheet11;
  constexpr ControlId kOptions = C::TabSheet12;
  constexpr ControlId kController = C::TabSheet13;
  // A part in plain braces, such as the one holding PageControl3, is a Rows made on the spot and
  // mixes freely with the row functions. The notebook and its sheets stand at the top, and
  // PageControl3 stands before its PCM pages, so parents stay ahead of children.
  return join({
      // The notebook and its pages.
      {notebook(NAMED(PageControl2), C::TabSheet2, 0, 0, 776, 470),
       subPage(NAMED(TabSheet7), C::PageControl2, " Busparameter "),
       subPage(NAMED(TabSheet8), C::PageControl2, " Positionierung "),
       subPage(NAMED(TabSheet9), C::PageControl2, " Stellantrieb "),
       subPage(NAMED(TabSheet10), C::PageControl2, " Grenzwerte "),
       subPage(NAMED(TabSheet11), C::PageControl2, " Visualisierung "),
       subPage(NAMED(TabSheet12), C::PageControl2, " Optionen "),
       subPage(NAMED(TabSheet13), C::PageControl2, " Reglerparameter "),
       subPage(NAMED(TabSheet14), C::PageControl2, "PCM")},

      // Parameter file save and load, below the notebook.
      {at(NAMED(Button41), K::Button, C::TabSheet2, 8, kFileButtonTop, 300, 28, "Motor  -> Datei"),
       at(NAMED(Button42), K::Button, C::TabSheet2, 316, kFileButtonTop, 300, 28,
          "Datei -> Motor")},

      // " Busparameter ": node address, bus baud rate, timeout, protocol, CAN bit rate,
      // the generic mapped parameter and the six service switches of the Ethernet module.
      setRow(kBus, 0, NAMED(Label25), "Kn.adresse", NAMED(Memo21), NAMED(Memo62), 5,
             NAMED(Button16)),
      listRow(kBus, 1, NAMED(Label31), "Baudrate", NAMED(Memo27), NAMED(ComboBox6),
              "0 = 19200\n1 = 57600\n2 = 115200"),
      setRow(kBus, 2, NAMED(Label32), "Bus Timeout", NAMED(Memo28), NAMED(Memo63), 5,
             NAMED(Button17)),
      listRow(kBus, 3, NAMED(Label44), "Protokoll", NAMED(Memo37), NAMED(ComboBox7),
              "0 = TN5\n1 = Service"),
      // Only the first and last CAN rates are known; the others show their index.
      typedListRow(kBus, 4, NAMED(Label103), "CANbaud", NAMED(Memo48), NAMED(ComboBox16),
                   "0=15625 Baud\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11=1 MBaud"),
      listRow(kBus, 5, NAMED(Label174), "Typ. Par. Abb.", NAMED(Memo165), NAMED(ComboBox35),
              "Sollwert\nEntstufentemp.\nVirt. Mot.temp.\nSpg. Steuerung\nSpg. Endstufe\n"
              "Motorstrom\nAkt. Position\nAkt. Drehzahl\n\xDC"
              "berlast"),
      // Memo166 holds the raw bit field of the six switches and stays hidden.
      {label(NAMED(Label176), kBus, 6, "Konfiguration HICP"), value(NAMED(Memo166), kBus, 6, false),
       list(NAMED(ComboBox36), kBus, 6, kOffOn)},
      {label(NAMED(Label177), kBus, 7, "Konfiguration Webserver"),
       list(NAMED(ComboBox37), kBus, 7, kOffOn)},
      {label(NAMED(Label178), kBus, 8, "Konfiguration Webserver Parameter"),
       list(NAMED(ComboBox38), kBus, 8, kOffOn)},
      {label(NAMED(Label179), kBus, 9, "Konfiguration FTP-Server"),
       list(NAMED(ComboBox39), kBus, 9, kOffOn)},
      {label(NAMED(Label180), kBus, 10, "Konfiguration FTP Administrator Mode"),
       list(NAMED(ComboBox40), kBus, 10, kOffOn)},
      {label(NAMED(Label181), kBus, 11, "Konfiguration PNIO Diagnose Alarme"),
       list(NAMED(ComboBox41), kBus, 11, kOffOn)},

      // " Positionierung ".
      setRow(kPositioning, 0, NAMED(Label10), "Kalibrierwert", NAMED(Memo6), NAMED(Memo56), 8,
             NAMED(Button10)),
      setRow(kPositioning, 1, NAMED(Label12), "Offset", NAMED(Memo8), NAMED(Memo57), 8,
             NAMED(Button11)),
      setRow(kPositioning, 2, NAMED(Label24), "Spindelsteig.", NAMED(Memo20), NAMED(Memo59), 5,
             NAMED(Button13)),
      setRow(kPositioning, 3, NAMED(Label21), "Pos.fenster", NAMED(Memo17), NAMED(Memo65), 5,
             NAMED(Button19)),
      setRow(kPositioning, 4, NAMED(Label28), "Schl.l\xE4nge", NAMED(Memo24), NAMED(Memo66), 5,
             NAMED(Button20)),
      setRow(kPositioning, 5, NAMED(Label22), "\xFC-Z\xE4hler", NAMED(Memo18), NAMED(Memo60), 5,
             NAMED(Button14)),
      setRow(kPositioning, 6, NAMED(Label23), "\xFC-Nenner", NAMED(Memo19), NAMED(Memo61), 5,
             NAMED(Button15)),
      listRow(kPositioning, 7, NAMED(Label27), "InPosMode", NAMED(Memo23), NAMED(ComboBox8),
              "0 = Pos. Ein\n1 = EMK Bremse\n2 = Freischalten"),
      setRow(kPositioning, 8, NAMED(Label11), "Delta Tipp 1", NAMED(Memo7), NAMED(Memo58), 5,
             NAMED(Button12)),

      // " Stellantrieb ".
      setRow(kActuator, 0, NAMED(Label16), "a-Pos", NAMED(Memo12), NAMED(Memo69), 5,
             NAMED(Button23)),
      setRow(kActuator, 1, NAMED(Label17), "v-Pos", NAMED(Memo13), NAMED(Memo70), 5,
             NAMED(Button24)),
      setRow(kActuator, 2, NAMED(Label18), "a-Dreh", NAMED(Memo14), NAMED(Memo71), 5,
             NAMED(Button25)),
      setRow(kActuator, 3, NAMED(Label19), "a-Tipp", NAMED(Memo15), NAMED(Memo72), 5,
             NAMED(Button26)),
      setRow(kActuator, 4, NAMED(Label20), "v-Tipp", NAMED(Memo16), NAMED(Memo73), 5,
             NAMED(Button27)),
      listRow(kActuator, 5, NAMED(Label26), "Stopm.Tipp2", NAMED(Memo22), NAMED(ComboBox9),
              "0 = maximal\n1 = verz\xF6gert"),
      listRow(kActuator, 6, NAMED(Label43), "a-Typ Tipp2", NAMED(Memo36), NAMED(ComboBox10),
              "0 = konstant\n1 = schrittweise"),
      setRow(kActuator, 7, NAMED(Label33), "Tipp 2 Offs.", NAMED(Memo29), NAMED(Memo74), 5,
             NAMED(Button45)),
      setRow(kActuator, 8, NAMED(Label175), "d-Pos", NAMED(Memo167), NAMED(Memo168), 5,
             NAMED(Button86)),

      // " Grenzwerte ".
      setRow(kLimits, 0, NAMED(Label8), "Grenzwert 1", NAMED(Memo4), NAMED(Memo54), 8,
             NAMED(Button8)),
      setRow(kLimits, 1, NAMED(Label9), "Grenzwert 2", NAMED(Memo5), NAMED(Memo55), 8,
             NAMED(Button9)),
      setRow(kLimits, 2, NAMED(Label29), "Schleppf.gr.", NAMED(Memo25), NAMED(Memo67), 5,
             NAMED(Button21)),
      setRow(kLimits, 3, NAMED(Label30), "I max. [%]", NAMED(Memo26), NAMED(Memo68), 5,
             NAMED(Button22)),
      setRow(kLimits, 4, NAMED(Label169), "Triggerschwelle Last", NAMED(Memo155), NAMED(Memo160), 5,
             NAMED(Button81)),
      setRow(kLimits, 5, NAMED(Label170), "Triggerschwelle Richtung", NAMED(Memo156),
             NAMED(Memo161), 5, NAMED(Button82)),
      setRow(kLimits, 6, NAMED(Label171), "Max. Spitzenstrom", NAMED(Memo157), NAMED(Memo162), 5,
             NAMED(Button83)),
      setRow(kLimits, 7, NAMED(Label172), "Spitzenstrom max. Zeit", NAMED(Memo158), NAMED(Memo163),
             5, NAMED(Button84)),
      setRow(kLimits, 8, NAMED(Label173), "Max. Dauerstrom", NAMED(Memo159), NAMED(Memo164), 5,
             NAMED(Button85)),

      // " Visualisierung ": the drive's own display and LEDs.
      listRow(kDisplay, 0, NAMED(Label5), "Dez.stellen", NAMED(Memo3), NAMED(ComboBox4),
              "0 = 0\n1 = 0.0\n2 = 0.00\n3 = 0.000\n4 = 0.0000"),
      listRow(kDisplay, 1, NAMED(Label36), "Anz.ausr.", NAMED(Memo32), NAMED(ComboBox11),
              "0 = 0\xB0\n1 = 180\xB0"),
      listRow(kDisplay, 2, NAMED(Label40), "2. Zeile", NAMED(Memo40), NAMED(ComboBox12),
              "0 = Sollwert\n1 = Endst.temp.\n2 = U Steuerung\n3 = U Endstufe\n"
              "4 = U Batterie\n5 = I Motor\n6 = Istposition\n7 = Istdrehzahl"),
      listRow(kDisplay, 3, NAMED(Label38), "Ri.anz.", NAMED(Memo34), NAMED(ComboBox13),
              "0 = Ein\n1 = Invertiert\n2 = Aus"),
      listRow(kDisplay, 4, NAMED(Label69), "LED2 or.", NAMED(Memo80), NAMED(ComboBox17),
              "0 = Aus\n1 = Busbetrieb"),
      listRow(kDisplay, 5, NAMED(Label70), "LED1 rot", NAMED(Memo81), NAMED(ComboBox18),
              "0 = Aus\n1 = Betr.zust."),
      listRow(kDisplay, 6, NAMED(Label71), "LED1 grn.", NAMED(Memo82), NAMED(ComboBox19),
              "0 = Aus\n1 = Betr.zust."),
      listRow(kDisplay, 7, NAMED(Label37), "Anz.divisor", NAMED(Memo33), NAMED(ComboBox3),
              "0 = 1\n1 = 10\n2 = 100\n3 = 1000"),
      listRow(kDisplay, 8, NAMED(Label41), "ADI Anw.", NAMED(Memo41), NAMED(ComboBox5),
              "0 = Alles\n1 = Display"),

      // " Optionen ": PIN and keys, then the digital output and inputs.
      setRow(kOptions, 0, NAMED(Label45), "PIN \xC4nd.", NAMED(Memo38), NAMED(Memo76), 5,
             NAMED(Button28)),
      listRow(kOptions, 1, NAMED(Label34), "Tst.fkt.freig.", NAMED(Memo30), NAMED(ComboBox14),
              "0 = freigegeben\n1 = gesperrt"),
      listRow(kOptions, 2, NAMED(Label46), "Tmp.tst.fkt.", NAMED(Memo39), NAMED(ComboBox15),
              "0 = normal\n1 = invertiert"),
      setRow(kOptions, 3, NAMED(Label35), "Freig.zeit Tst.", NAMED(Memo31), NAMED(Memo77), 5,
             NAMED(Button29)),
      ioRow(kOptions, 4, NAMED(Label123), "Funktion dig. Ausgang", NAMED(ComboBox25),
            "Control Bit 0\nBei Fehler aktiv\nIn  Position\nImmer aktiv", NAMED(Label124),
            NAMED(ComboBox26)),
      ioRow(kOptions, 5, NAMED(Label125), "Funktion dig. Eingang 1", NAMED(ComboBox27),
            kInputFunctions, NAMED(Label129), NAMED(ComboBox31)),
      ioRow(kOptions, 6, NAMED(Label126), "Funktion dig. Eingang 2", NAMED(ComboBox28),
            kInputFunctions, NAMED(Label130), NAMED(ComboBox32)),
      ioRow(kOptions, 7, NAMED(Label127), "Funktion dig. Eingang 3", NAMED(ComboBox29),
            kInputFunctions, NAMED(Label131), NAMED(ComboBox33)),
      ioRow(kOptions, 8, NAMED(Label128), "Funktion dig. Eingang 4", NAMED(ComboBox30),
            kInputFunctions, NAMED(Label132), NAMED(ComboBox34)),

      // " Reglerparameter ".
      setRow(kController, 0, NAMED(Label13), "Regler P", NAMED(Memo9), NAMED(Memo64), 5,
             NAMED(Button18)),
      setRow(kController, 1, NAMED(Label14), "Regler I", NAMED(Memo10), NAMED(Memo78), 5,
             NAMED(Button30)),
      setRow(kController, 2, NAMED(Label15), "Regler D", NAMED(Memo11), NAMED(Memo79), 5,
             NAMED(Button31)),

      // "PCM": one page per PCM set. Rows: position, acceleration, velocity, deceleration.
      {notebook(NAMED(PageControl3), C::TabSheet14, 8, 8, 752, 424)},
      pcmPage({NAMED(TabSheet15),
               "PCM 1",
               {NAMED(Label133), NAMED(Label139), NAMED(Label140), NAMED(Label141)},
               {NAMED(Memo96), NAMED(Memo97), NAMED(Memo98), NAMED(Memo99)},
               {NAMED(Memo100), NAMED(Memo101), NAMED(Memo102), NAMED(Memo103)},
               {NAMED(Button52), NAMED(Button54), NAMED(Button55), NAMED(Button56)}}),
      pcmPage({NAMED(TabSheet16),
               "PCM 2",
               {NAMED(Label142), NAMED(Label143), NAMED(Label144), NAMED(Label145)},
               {NAMED(Memo111), NAMED(Memo110), NAMED(Memo109), NAMED(Memo108)},
               {NAMED(Memo105), NAMED(Memo106), NAMED(Memo104), NAMED(Memo107)},
               {NAMED(Button60), NAMED(Button59), NAMED(Button58), NAMED(Button57)}}),
      pcmPage({NAMED(TabSheet17),
               "PCM 3",
               {NAMED(Label146), NAMED(Label147), NAMED(Label148), NAMED(Label149)},
               {NAMED(Memo119), NAMED(Memo118), NAMED(Memo117), NAMED(Memo116)},
               {NAMED(Memo113), NAMED(Memo114), NAMED(Memo112), NAMED(Memo115)},
               {NAMED(Button64), NAMED(Button63), NAMED(Button62), NAMED(Button61)}}),
      pcmPage({NAMED(TabSheet18),
               "PCM 4",
               {NAMED(Label150), NAMED(Label151), NAMED(Label152), NAMED(Label153)},
               {NAMED(Memo127), NAMED(Memo126), NAMED(Memo125), NAMED(Memo124)},
               {NAMED(Memo121), NAMED(Memo122), NAMED(Memo120), NAMED(Memo123)},
               {NAMED(Button68), NAMED(Button67), NAMED(Button66), NAMED(Button65)}}),
      pcmPage({NAMED(TabSheet19),
               "PCM 5",
               {NAMED(Label154), NAMED(Label155), NAMED(Label156), NAMED(Label157)},
               {NAMED(Memo135), NAMED(Memo134), NAMED(Memo133), NAMED(Memo132)},
               {NAMED(Memo129), NAMED(Memo130), NAMED(Memo128), NAMED(Memo131)},
               {NAMED(Button72), NAMED(Button71), NAMED(Button70), NAMED(Button69)}}),
      pcmPage({NAMED(TabSheet20),
               "PCM 6",
               {NAMED(Label158), NAMED(Label159), NAMED(Label160), NAMED(Label161)},
               {NAMED(Memo143), NAMED(Memo142), NAMED(Memo141), NAMED(Memo140)},
               {NAMED(Memo137), NAMED(Memo138), NAMED(Memo136), NAMED(Memo139)},
               {NAMED(Button76), NAMED(Button75), NAMED(Button74), NAMED(Button73)}}),
      pcmPage({NAMED(TabSheet21),
               "PCM 7",
               {NAMED(Label162), NAMED(Label163), NAMED(Label164), NAMED(Label165)},
               {NAMED(Memo151), NAMED(Memo150), NAMED(Memo149), NAMED(Memo148)},
               {NAMED(Memo144), NAMED(Memo145), NAMED(Memo146), NAMED(Memo147)},
               {NAMED(Button80), NAMED(Button79), NAMED(Button78), NAMED(Button77)}}),
  });
}

#undef NAMED

}  // namespace

// The span owns nothing; it looks into the static vector, which is built on the first call (the
// language makes this safe with several threads) and lives until the program exits. Being const,
// the vector never reallocates, so spans from different calls show the same elements and stay
// valid. Callers that need to alter a spec must copy it.
std::span<const ControlSpec> parameterPagesDesign() {
  static const std::vector<ControlSpec> rows = parameterPages();
  return rows;
}

}  // namespace kinexa

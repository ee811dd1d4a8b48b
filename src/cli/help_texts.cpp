/*
 * Completes the help of the command line: under each known command it puts a footer that tells how
 * the command looks for its drive and what its exit statuses mean. A constant table holds the
 * status texts by command name, and one function walks the registered commands, looks each up
 * there and rebuilds its footer. It reads the footers already set, so it has to run after the
 * commands and their own footers are in place. It is meant for one call: a second would take the
 * finished footer for the command's own and append the same text again.
 */
#include <CLI/CLI.hpp>
#include <string>

#include "cli/commands.h"

namespace kinexa::cli {

namespace {

// Ties a command to its status text by name alone, so a renamed command needs its row renamed too;
// otherwise it silently keeps the footer it had.
struct CommandExits {
  // Compared in full and with case against the name registered with CLI11.
  const char* command;
  // The compiler joins the pieces of a long text with nothing between them, so each piece but the
  // last carries its own blank at the break.
  const char* exits;  // after "Exit status: "
};

// Every command's exit statuses, as the README lists them. 2 and 130 mean the same
// everywhere; 3 only where a drive is searched.
constexpr CommandExits kCommandExits[] = {
    {"ports", "0 listed (also when there is no port), 2 bad usage."},
    {"identify",
     "0 identified, 1 link lost, 2 bad usage, 3 no drive answered in time, 130 "
     "interrupted."},
    {"params",
     "0 read out, 1 link lost or read-out not finished, 2 bad usage, 3 no drive "
     "answered, 130 interrupted."},
    {"set",
     "0 the drive reports the value, 1 refused by the drive, acknowledged but another value "
     "read back, the drive moves (nothing sent) or link lost, 2 a name or value the field "
     "cannot take, or a bit the window does not offer on this drive (nothing sent), 3 no "
     "drive answered, 130 interrupted."},
    {"monitor",
     "0 after N lines, Ctrl-C or a closed output, 1 link lost (without "
     "--reconnect), 2 bad usage, 3 no drive answered."},
    {"do",
     "0 acknowledged (the drive's OK), 1 refused or not acknowledged by the drive, a "
     "reset or calibration while the drive moves (nothing sent) or link lost, 2 an "
     "unknown action or a "
     "value out of range (nothing sent), 3 no drive answered, 130 interrupted."},
    {"save",
     "0 written, 1 link lost or the file could not be written, 2 bad usage, 3 no "
     "drive answered, 130 interrupted."},
    {"load",
     "0 every value taken, 1 the drive refused or did not answer a value, the drive "
     "moves (nothing sent), or the link was lost, 2 a file of another model or size, a row "
     "that holds no value, unreadable, or no terminal to ask "
     "and no --yes (nothing sent), 3 no drive answered, 130 interrupted (at the "
     "question: nothing sent; between two writes: the output says how many went out)."},
    {"show", "0 shown, 2 unreadable or not a parameter file."},
    {"diff",
     "0 no values differ, 1 some differ, 2 files of other models or unreadable, 3 no "
     "drive answered (A against the drive), 130 interrupted."},
    {"cycle",
     "0 after N cycles, 1 speed mode, a fault, a target not taken or not reached in time, "
     "a stop the drive did not acknowledge "
     "or link lost, 2 no program (neither --positions nor a settings file that holds "
     "one) or a position or delay that does not fit (nothing sent), 3 no drive answered, "
     "130 Ctrl-C (the drive is stopped first)."},
    {"diag", "0 read, 1 link lost, 2 bad usage, 3 no drive answered, 130 interrupted."},
    {"failures",
     "0 read (and exported), 1 link lost or the export could not be written, 2 an "
     "export path that is not a regular file (nothing asked), 3 no drive "
     "answered, 130 interrupted."},
    {"terminal",
     "0 ended by Ctrl-] or the end of the input, 1 link lost, 2 bad usage, 3 no "
     "drive answered, 130 interrupted."},
    {"report",
     "0 written, 1 link lost or the file could not be written, 2 bad usage, a FILE "
     "that is no regular file or a --compare file that cannot be read (nothing "
     "asked), or one of another model (the report is written all the same and says "
     "so), 3 no drive answered, 130 interrupted."},
    {"screenshot",
     "0 written, 1 the file could not be written or the page does not show on this drive, 2 "
     "bad usage, an unknown page or a FILE that is no regular file, 3 no drive answered (the "
     "picture, of the window searching, is written all the same), 130 interrupted."},
    {"scan", "0 a drive answered on some port, 2 bad usage, 3 none did, 130 interrupted."},
    {"backup",
     "0 every drive found was backed up, 1 some were not (listed) or the index could not be "
     "written, 2 bad usage or a DIR that cannot be written (nothing asked), 3 no drive "
     "answered, 130 interrupted."},
    {"shell",
     "0 ended by Ctrl-D, exit or the end of the input (each command's outcome is told, and "
     "the session goes on after it), 2 bad usage, 3 no drive answered at the start, 130 "
     "interrupted while searching."},
    {"compare",
     "0 nothing changed, 1 drives added, removed or moved, parameters changed, or a drive "
     "not backed up in one of them, 2 a visit without a readable index."},
};

}  // namespace

void addExitStatusFooters(CLI::App& app) {
  // The empty filter makes CLI11 return every direct subcommand; without an argument it would give
  // only those parsed on this command line. Commands nested deeper are not visited.
  for (CLI::App* command : app.get_subcommands({})) {
    const std::string name = command->get_name();
    // The loop does not stop at a match, so names must be unique in the table: a second row for a
    // command would append a second search text and status list to the first.
    for (const CommandExits& entry : kCommandExits) {
      if (name != entry.command) continue;
      // A command's own footer (the actions of `do`) stays above the exit statuses.
      const std::string own = command->get_footer() == app.get_footer()
                                  ? std::string()
                                  : command->get_footer() + "\n\n";
      // The last branch is the default: a new command gets the COM 1 text unless it is named here,
      // even if it looks for no drive. Each text ends with a line break, and the empty one lets
      // the statuses follow directly.
      const char* search =
          name == "ports" ? "--com N=PATH changes the mapping as for every other command.\n"
          : name == "show" || name == "compare" ? ""
          : name == "scan" || name == "backup"
              ? "Searches COM 1 to COM 9 at once (9600 to 115200 baud), each port once.\n"
          : name == "diff"
              ? "With one file, finds the drive on COM 1 first (9600 to 115200 baud).\n"
              : "Finds the drive on COM 1 first (9600 to 115200 baud); a port that another "
                "program holds or this user may not open ends the command at once (exit 3, "
                "with the reason and what to do).\n";
      // For "diff" without a footer of its own this gives "With one file, finds the drive on COM 1
      // first (9600 to 115200 baud).", then on the next line "Exit status: 0 no values differ,
      // ...".
      command->footer(own + search + "Exit status: " + entry.exits);
    }
  }
}

}  // namespace kinexa::cli

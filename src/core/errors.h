#pragma once
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kobr {

struct Machine;
struct ColourScheme;

// The modules that have an error box of their own, each with its message table.
enum class Module { Main, DataFile, Register, Report, Help, Input };

// A failure that is not handled where it arises: a code of the module message tables and the
// number of the failing step (0 when the step has none). Thrown; caught by runStep.
//
// The location is the step number the box shows before the "/". Each folder names its steps
// in one table, <folder>/<folder>_steps.h (core/steps.h gives the types); per box:
//   Main      shell 100-899 (its places and menu choices); in the gaps after its 200, 500 and
//             630: the category menu 201-299, search's printed listing 501-599, the category
//             editor 631-699
//   DataFile  datafile 1-9         Register  register 30-49          Report  report 701-799
//   Help      help 801-899         Input     core (INPSTR) 201-299
// A number is unique within its box; 0 means "no particular step".
struct KobrError : std::runtime_error {
  KobrError(int code_, int location_ = 0)
      : std::runtime_error("KOBR error " + std::to_string(code_)), code(code_), location(location_) {}
  int code;
  int location;
};

// Leaves the current work for the main menu (the Menu choice of the main module's box).
struct BackToMainMenu {};

// Ends the program: unwinds to main(), which restores the terminal and exits with status.
struct ProgramExit {
  int status = 0;
};

enum class ErrorChoice { Retry, Next, Menu, Stop };

// --- the message tables ---

struct MessagePair {
  int code;
  const char* text;
};
// The module's table in its order; the last pair has code 999.
const std::vector<MessagePair>& messageTable(Module module);
// The message for a code in a module's table (codes <= 0 give "Cannot identify error! 00";
// codes not in the table give the text of its 999 pair).
std::string errorMessage(Module module, int code);

// --- mapping failures onto table codes ---

// A file-layer result (0, -1 or a DOS code) as an error of the tables: nothing for 0, else
// throws KobrError with the matching code (2 -> 53 File not found, 3 -> 76 Path not found,
// 21 -> 71 Disk not ready, 80 -> 58 File already exists, -1 on a write -> 61 Disk full, ...).
void checkDos(int dosError, int location, bool writing = true);
// The main module's message code for a DOS failure: one its table has ("Path/file access
// error" when the evident one is missing from it).
int mainModuleCode(int dosCode);
// A result that already is a table code (the printer's 24, 25, 27, 57): throws unless 0.
void checkCode(int code, int location);

// Standard exceptions a step may raise, as table codes: out of memory 7, subscript out of
// range 9, overflow 6.
inline int codeForException(const std::bad_alloc&) { return 7; }
inline int codeForException(const std::out_of_range&) { return 9; }
inline int codeForException(const std::overflow_error&) { return 6; }

// --- the error boxes ---

// Every box is a row of one table (errors.cpp): the module error boxes, one per Module, and the
// boxes of whole-file operations, which show a file-layer code or a fixed message.
enum class FileBox {
  DataFileLoad,  // a data file that cannot be loaded: Retry loads again, Next gives up
  CategoryLoad,  // a category file that cannot be opened: Retry and Next both go on
  ReportFile,    // the report file cannot be written or read: stands 3 seconds
  ExitPicture,   // the exit picture cannot be read: shown as the program ends
  RegisterFile,  // a register command's whole-file read or rewrite failed: Retry or Next
};

// Shows the module's error box over the current screen and waits for the user's choice.
// Retry and Next restore the screen first. Menu and Stop are returned too; runStep acts on them.
ErrorChoice showErrorBox(Machine& m, Module module, int code, int location);

// Shows a file-operation box over the current screen with its message (a code and its text, or
// a fixed text). A box with choices waits for Retry or Next and returns it (a box that keeps the
// screen puts it back first); Stop ends the program there. A box without choices stands for its
// time and returns Next.
ErrorChoice showFileBox(Machine& m, FileBox box, const std::string& message);

// Stop from an error box: close all files, COMPSTOP with the module's colours. Never returns.
[[noreturn]] void stopProgram(Machine& m, Module module);

// The whole handler for code that cannot put its step in a lambda: the box, then Menu throws
// BackToMainMenu and Stop ends the program; only Retry and Next come back.
ErrorChoice handleError(Machine& m, Module module, int code, int location);

// Runs one step under the module's error box: a KobrError (or one of the standard exceptions
// above) from the step shows the box; Retry runs the step again, Next skips it (returns false),
// Menu throws BackToMainMenu, Stop closes all files and ends the program through COMPSTOP.
// Returns true when the step completed. A failing step is wrapped in one line:
//   runStep(m, Module::Report, kStepPrintDetail, [&] { checkCode(m.printer.printLine(t), kStepPrintDetail); });
template <class Step>
bool runStep(Machine& m, Module module, int location, Step&& step) {
  for (;;) {
    int code = 0, loc = location;
    try {
      step();
      return true;
    } catch (const KobrError& e) {
      code = e.code;
      if (e.location != 0) loc = e.location;
    } catch (const std::bad_alloc& e) {
      code = codeForException(e);
    } catch (const std::out_of_range& e) {
      code = codeForException(e);
    } catch (const std::overflow_error& e) {
      code = codeForException(e);
    }
    if (handleError(m, module, code, loc) == ErrorChoice::Next) return false;
  }
}

}  // namespace kobr

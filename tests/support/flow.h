#pragma once
// Whole-program flows in-process: the scripted console with a key script, a fresh temporary
// directory as the working directory and drives A:, B:, C:, the supplied files copied in, the
// printer kept in memory and the command interpreter replaced by a recorder.
//
//   kobr::test::Flow f;                       // colour display; Flow f(false) for mono
//   f.write("89HOME.DAT", bytes);             // files relative to the working directory (= C:)
//   auto r = f.run("x" "<Esc>" "E");          // from start-up until the keys run out or it ends
//   EXPECT_EQ(f.text(1, 30, 11), "BALANCE: $ ");
//
// A Rig gives the same machine for calling one module directly (mainMenu, openDataFile, ...).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/machine.h"
#include "datafile/datafile.h"
#include "dosio/dos.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/printer.h"
#include "screen/screen.h"
#include "shell/kobr18.h"
#include "shell/shell.h"
#include "support/fakes.h"
#include "support/machine_fixture.h"

#ifndef KOBR_SHARE_DIR
#error "KOBR_SHARE_DIR must name the directory of the supplied files"
#endif

namespace kobr::test {

// How a flow ended: the program ended itself (exit screen, COMPSTOP) with a status, or the
// key script ran out while it waited for a key.
struct FlowResult {
  bool ended = false;
  int status = -1;
};

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

class Flow {
 public:
  // `color` chooses the display kind; `withDiskettes` creates the directories of A: and B:
  // (without them those drives are "not ready").
  explicit Flow(bool color = true, bool withDiskettes = true)
      : console(color), printer(std::make_unique<MemorySink>()), commands(&console), dir_(tmp_.path()),
        drives((dir_ / "A").string(), (dir_ / "B").string(), dir_.string(), dir_.string()) {
    if (withDiskettes) {
      std::filesystem::create_directory(dir_ / "A");
      std::filesystem::create_directory(dir_ / "B");
    }
    for (const char* f : {"COLOR.SCR", "MONO.SCR", "ERRORMES.HLP"})
      std::filesystem::copy_file(std::filesystem::path(KOBR_SHARE_DIR) / f, dir_ / f);
  }
  Flow(const Flow&) = delete;
  Flow& operator=(const Flow&) = delete;

  // Types the keys (key-script language) and runs the whole program from start-up.
  FlowResult run(const std::string& keys) {
    console.type(keys);
    FlowResult r;
    try {
      r.status = runProgram(console, printer, commands, drives);
      r.ended = true;
    } catch (const KeysExhausted&) {
    }
    return r;
  }

  // --- files, relative to the working directory (which is also C:) ---
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path path(const std::string& rel) const { return dir_ / rel; }
  void write(const std::string& rel, const std::string& bytes) const {
    std::ofstream out(path(rel), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string read(const std::string& rel) const { return slurp(path(rel)); }
  bool exists(const std::string& rel) const { return std::filesystem::exists(path(rel)); }

  // --- the screen ---
  std::string text(int row, int col, int len) const { return console.textAt(row, col, len); }
  uint8_t ch(int row, int col) const { return console.charAt(row, col); }
  uint8_t attr(int row, int col) const { return console.attrAt(row, col); }
  std::string screen() const { return console.dump(); }

  // Everything sent to the printer so far.
  std::string printed() { return static_cast<MemorySink&>(printer.sink()).data(); }

  HeadlessConsole console;
  PrinterChannel printer;
  FakeCommands commands;

 private:
  TempDir tmp_;
  std::filesystem::path dir_;

 public:
  Drives drives;
};

// The program's machine and shared state on a Flow's console, drives, printer and commands,
// for driving one module directly. The colour scheme follows the console's display kind.
// `console` replaces the Flow's own console (for example one that answers boxes by itself).
struct Rig {
  explicit Rig(Flow& f, Console* console = nullptr)
      : scr(console ? *console : f.console),
        dos(f.drives), m{scr, dos, f.printer, f.commands, colourSchemeFor(scr.isColorDisplay())},
        k(std::make_unique<Kobr18>(dos)) {
    k->colorDisplay = scr.isColorDisplay();
    k->screenFileName = k->colorDisplay ? "COLOR.SCR" : "MONO.SCR";
  }
  // Writes `fileBytes` as NAME.DAT on drive C: and opens it as the data file in use, as the
  // data-file selection leaves it. Returns the read's file-layer code (0 when it opened).
  int openOnDriveC(Flow& f, const std::string& name, const std::string& fileBytes) {
    f.write(name + ".DAT", fileBytes);
    k->ledger.choose("C:", name);
    int records = 0;
    if (const int code = k->ledger.loadArrays("C:" + name + ".DAT", nullptr, records)) return code;
    openDataFile(m, *k);
    return 0;
  }
  Screen scr;
  Dos dos;
  Machine m;
  std::unique_ptr<Kobr18> k;
};

}  // namespace kobr::test

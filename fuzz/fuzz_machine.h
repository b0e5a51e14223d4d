#pragma once
// A machine for fuzz targets: scripted console, drives in a private temporary directory,
// printer in memory, no commands run (the tests' recording stand-in). One per process; files are
// rewritten per input.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/machine.h"
#include "dosio/dos.h"
#include "help/help.h"
#include "platform/commands.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/printer.h"
#include "screen/screen.h"
#include "support/fakes.h"

namespace kobr::fuzz {

inline const std::string& workDir() {
  static const std::string dir = [] {
    std::string d = (std::filesystem::temp_directory_path() / ("kobr-fuzz-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

struct FuzzMachine {
  FuzzMachine()
      : drives(workDir(), workDir(), workDir(), workDir()), dos(drives), screen(console),
        printer(std::make_unique<MemorySink>()), m{screen, dos, printer, commands, colourSchemeFor(true), showHelpNotes} {}
  HeadlessConsole console;
  Drives drives;
  Dos dos;
  Screen screen;
  PrinterChannel printer;
  test::FakeCommands commands;  // runs nothing
  Machine m;
};

// Keys from raw bytes: a zero byte and the next byte form an extended key.
inline void typeBytes(HeadlessConsole& c, const uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0 && i + 1 < size) {
      c.pushKey({0, data[++i]});
    } else {
      c.pushKey({data[i], 0});
    }
  }
}

}  // namespace kobr::fuzz

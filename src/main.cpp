// kobr: the household checkbook. The terminal (or a key script) is set up here and
// everything else runs in the library.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "platform/commands.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "shell/kobr18.h"

int main() {
  using namespace kobr;
  const Drives drives = Drives::fromEnvironment();
  auto printer = PrinterChannel::fromEnvironment();

  // The supplied commands (KOBRBKUP, KOBRRSTR, EPSON) live beside the program.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (programDirectory() + ":" + path).c_str(), 1);

  if (const char* keys = std::getenv("KOBR_KEYS"); keys && *keys) {
    std::ifstream in(keys, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "kobr: cannot read key script %s\n", keys);
      return 2;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    const char* mono = std::getenv("NO_COLOR");
    HeadlessConsole console(!(mono && *mono));
    try {
      console.type(ss.str());
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kobr: %s\n", e.what());
      return 2;
    }
    ShellCommandRunner commands(console);
    int status = 0;
    try {
      status = runProgram(console, *printer, commands, drives);
    } catch (const KeysExhausted&) {
      status = 3;
    }
    if (const char* out = std::getenv("KOBR_SCREEN_OUT"); out && *out) {
      std::ofstream o(out, std::ios::binary);
      o.write(reinterpret_cast<const char*>(console.cells().data()), static_cast<std::streamsize>(console.cells().size()));
    }
    return status;
  }

  auto console = TerminalConsole::open();
  if (!console) {
    std::fprintf(stderr, "kobr: this program needs a terminal\n");
    return 2;
  }
  ShellCommandRunner commands(*console);
  const int status = runProgram(*console, *printer, commands, drives);
  console->close();  // leaves the last screen in view with the prompt at row 24
  return status;
}

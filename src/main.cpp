// kobr: the household checkbook. The command line, the working directory and the terminal
// (or a key script) are set up here and everything else runs in the library.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/commands.h"
#include "platform/console.h"
#include "platform/drives.h"
#include "platform/manual.h"
#include "platform/printer.h"
#include "platform/terminal.h"
#include "shell/kobr18.h"
#include "shell/workdir.h"

namespace {

// A whole file, read with the C library: the program's streams are left unused, so a start
// does not build the C++ stream machinery and its locale.
std::optional<std::string> readWholeFile(const char* name) {
  std::FILE* f = std::fopen(name, "rb");
  if (!f) return std::nullopt;
  std::string data;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) data.append(buf, n);
  const bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return data;
}

// Settles the working directory and moves there; 0, or the exit status after a message.
int enterWorkingDirectory(const kobr::CommandLine& cl) {
  using namespace kobr;
  namespace fs = std::filesystem;
  const EnvLookup env = processEnvironment();
  std::error_code ec;
  const fs::path start = fs::current_path(ec);
  if (ec) {
    std::fprintf(stderr, "kobr: cannot tell the current directory: %s\n", ec.message().c_str());
    return 1;
  }
  const WorkingDirectory w = chooseWorkingDirectory(cl.directory, start, env);
  if (!w.error.empty()) {
    std::fprintf(stderr, "kobr: %s\n", w.error.c_str());
    return 1;
  }
  const std::string unusable =
      w.prepare ? prepareWorkingDirectory(w.dir, shareDirectoriesFor(programDirectory())) : checkReadable(w.dir);
  if (!unusable.empty()) {
    std::fprintf(stderr, "kobr: %s\n", unusable.c_str());
    return 1;
  }
  for (const auto& [name, value] : anchoredSettings(start, env)) setenv(name.c_str(), value.c_str(), 1);
  if (::chdir(w.dir.c_str()) != 0) {
    std::fprintf(stderr, "kobr: cannot work in %s: %s\n", w.dir.c_str(), std::strerror(errno));
    return 1;
  }
  // Backups stay with the files they were made from.
  setenv("KOBR_BACKUP_DIR", (w.dir / "backup").c_str(), 0);
  // The supplied commands, run here, take this directory only when it holds the supplied
  // files and KOBR_HOME otherwise: named as KOBR_HOME, it is theirs either way.
  setenv("KOBR_HOME", w.dir.c_str(), 1);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kobr;
  const CommandLine cl = parseCommandLine(argc, argv);
  switch (cl.action) {
    case CommandLine::Action::Help: {
      std::error_code ec;
      const std::filesystem::path start = std::filesystem::current_path(ec);
      std::fputs(
          helpText(processEnvironment(), shareDirectoriesFor(programDirectory()), start, cl.directory, manualCommand("kobr"))
              .c_str(),
          stdout);
      return 0;
    }
    case CommandLine::Action::Version: std::fputs(versionText("kobr").c_str(), stdout); return 0;
    case CommandLine::Action::Error: std::fprintf(stderr, "kobr: %s\n", cl.error.c_str()); return 2;
    case CommandLine::Action::Run: break;
  }
  const char* keys = std::getenv("KOBR_KEYS");
  const bool scripted = keys && *keys;
  if (!scripted && (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))) {
    std::fprintf(stderr, "kobr: this program needs a terminal\n");
    return 2;
  }
  if (const int status = enterWorkingDirectory(cl)) return status;

  const Drives drives = Drives::fromEnvironment();
  auto printer = PrinterChannel::fromEnvironment();

  // The supplied commands (KOBRBKUP, KOBRRSTR, EPSON) live beside the program. Where the
  // manual is found goes by the user's own PATH, so it is settled first.
  manualPlacesOfThisProgram();
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", (programDirectory() + ":" + path).c_str(), 1);

  if (scripted) {
    keys = std::getenv("KOBR_KEYS");  // anchored to the start directory by now
    const std::optional<std::string> script = readWholeFile(keys);
    if (!script) {
      std::fprintf(stderr, "kobr: cannot read key script %s\n", keys);
      return 2;
    }
    const char* mono = std::getenv("NO_COLOR");
    HeadlessConsole console(!(mono && *mono));
    try {
      console.type(*script);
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
      if (std::FILE* f = std::fopen(out, "wb")) {
        std::fwrite(console.cells().data(), 1, console.cells().size(), f);
        std::fclose(f);
      }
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

#include "platform/manual.h"

#include <cstdlib>
#include <system_error>

#include "platform/commands.h"

namespace kobr {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> environmentValue(const char* name) {
  const char* v = std::getenv(name);
  if (!v) return std::nullopt;
  return std::string(v);
}

bool sameDirectory(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// man-db takes the directory above each PATH entry, by the entry's name (a link is not
// followed), and looks in its share/man: an entry "/x/bin" stands for /x/share/man, one
// written "/x/bin/" for /x/bin/share/man.
bool onPath(const fs::path& manDir, const std::string& path) {
  for (size_t at = 0; at <= path.size();) {
    size_t end = path.find(':', at);
    if (end == std::string::npos) end = path.size();
    const fs::path entry = path.substr(at, end - at);
    if (entry.is_absolute() && sameDirectory(entry.parent_path() / "share" / "man", manDir)) return true;
    at = end + 1;
  }
  return false;
}

// MANPATH replaces the search; an empty element in it stands for the search without it.
bool manFinds(const fs::path& manDir, const ManualPlaces& w) {
  if (!w.manpath || w.manpath->empty()) return onPath(manDir, w.path);
  const std::string& mp = *w.manpath;
  for (size_t at = 0; at <= mp.size();) {
    size_t end = mp.find(':', at);
    if (end == std::string::npos) end = mp.size();
    const std::string entry = mp.substr(at, end - at);
    if (entry.empty() ? onPath(manDir, w.path) : sameDirectory(entry, manDir)) return true;
    at = end + 1;
  }
  return false;
}

// A path as the shell takes it back: quoted when it holds anything beyond the usual characters.
std::string shellWord(const std::string& s) {
  bool plain = !s.empty();
  for (const char c : s)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      std::string_view("/._+-,=@%").find(c) != std::string_view::npos);
  if (plain) return s;
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

ManualPlaces manualPlacesOfThisProgram() {
  // Taken at the first call: kobr then puts its own directory on PATH for the commands it
  // runs, which the user's shell does not have, so it asks before that.
  static const ManualPlaces places = [] {
    ManualPlaces w;
    w.programDir = programDirectory();
    w.path = environmentValue("PATH").value_or("");
    w.manpath = environmentValue("MANPATH");
    // This file's own path, as the build named it, leads to the source tree's man/.
    const fs::path self(__FILE__);
    if (self.is_absolute()) w.sourceManDir = self.parent_path().parent_path().parent_path() / "man";
    return w;
  }();
  return places;
}

std::string manualCommand(std::string_view page, const ManualPlaces& where) {
  const std::string file = std::string(page) + ".1";
  const fs::path manDir = (where.programDir / ".." / "share" / "man").lexically_normal();
  const fs::path installed = manDir / "man1" / file;
  if (isFile(installed)) {
    if (manFinds(manDir, where)) return "man " + std::string(page);
    return "man -l " + shellWord(installed.string());
  }
  if (!where.sourceManDir.empty() && isFile(where.sourceManDir / file))
    return "man -l " + shellWord((where.sourceManDir / file).lexically_normal().string());
  return "man " + std::string(page);
}

}  // namespace kobr

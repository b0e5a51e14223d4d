#include "platform/drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace kobr {

namespace {

bool dosNameChar(unsigned char c) {
  if (c >= 128) return true;  // code page 437 letters are allowed by DOS
  if (std::isalnum(c)) return true;
  static const std::string allowed = "!#$%&'()-@^_`{}~";
  return allowed.find(static_cast<char>(c)) != std::string::npos;
}

std::string upper(std::string s) {
  for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return s;
}

std::string envOr(const char* name, const std::string& fallback) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : fallback;
}

bool isDirectory(const std::string& p) {
  struct stat st{};
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool isValidDosBaseName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return dosNameChar(static_cast<unsigned char>(c)); });
}

bool isValidDosName(const std::string& name) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return isValidDosBaseName(name);
  const std::string base = name.substr(0, dot), ext = name.substr(dot + 1);
  if (!isValidDosBaseName(base) || ext.empty() || ext.size() > 3) return false;
  return std::all_of(ext.begin(), ext.end(), [](char c) { return dosNameChar(static_cast<unsigned char>(c)); });
}

Drives Drives::fromEnvironment() {
  return Drives(envOr("KOBR_DRIVE_A", "./A"), envOr("KOBR_DRIVE_B", "./B"), envOr("KOBR_DRIVE_C", "."), ".");
}

Drives::Drives(std::string a, std::string b, std::string c, std::string current)
    : a_(std::move(a)), b_(std::move(b)), c_(std::move(c)), cur_(std::move(current)) {}

std::optional<std::string> Drives::directoryOf(const std::string& drive) const {
  const std::string d = upper(drive);
  if (d.empty()) return cur_;
  if (d == "A:") return a_;
  if (d == "B:") return b_;
  if (d == "C:") return c_;
  return std::nullopt;
}

Drives::Resolved Drives::resolve(const std::string& dosName) const {
  Resolved r;
  std::string name = dosName;
  if (const size_t z = name.find('\0'); z != std::string::npos) name.resize(z);
  if (name.size() > 79) name.resize(79);
  std::string drive;
  if (name.size() >= 2 && name[1] == ':') {
    drive = name.substr(0, 2);
    name = name.substr(2);
  }
  const auto dir = directoryOf(drive);
  if (!dir) {
    r.status = Status::InvalidDrive;
    return r;
  }
  if (!isValidDosName(name)) {
    r.status = Status::InvalidName;
    return r;
  }
  if (!isDirectory(*dir)) {
    r.status = Status::NotReady;
    return r;
  }
  const std::string want = upper(name);
  std::string found;
  if (DIR* d = opendir(dir->c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (upper(n) == want) {
        found = n;
        if (n == want) break;  // prefer the exact upper-case spelling
      }
    }
    closedir(d);
  }
  r.exists = !found.empty();
  r.path = *dir + "/" + (found.empty() ? want : found);
  return r;
}

Drives::Status Drives::list(const std::string& drive, const std::string& ext, std::vector<DirEntry>& out) const {
  out.clear();
  const auto dir = directoryOf(drive);
  if (!dir) return Status::InvalidDrive;
  DIR* d = opendir(dir->c_str());
  if (!d) return Status::NotReady;
  const std::string wantExt = upper(ext);
  while (dirent* e = readdir(d)) {
    const std::string n = e->d_name;
    if (!isValidDosName(n)) continue;
    const size_t dot = n.find('.');
    const std::string base = upper(n.substr(0, dot));
    const std::string x = dot == std::string::npos ? "" : upper(n.substr(dot + 1));
    if (x != wantExt) continue;
    struct stat st{};
    if (stat((*dir + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({base, x, static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtime)});
  }
  closedir(d);
  return Status::Ok;
}

}  // namespace kobr

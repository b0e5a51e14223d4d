/*
 * Maps DOS file names onto host directories and lists the files of a drive. A name passes through
 * resolve, which splits off the drive, checks the characters, tries the upper-case path and then
 * searches the directory's names for another spelling. Those names are kept in listings_, keyed by
 * the directory string, and forget drops an entry after the program's own changes. list reads its
 * directory afresh and neither uses nor fills listings_.
 */
#include "platform/drives.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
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

}  // namespace

bool isValidDosBaseName(const std::string& name) {
  if (name.empty() || name.size() > 8) return false;
  return std::all_of(name.begin(), name.end(), [](char c) { return dosNameChar(static_cast<unsigned char>(c)); });
}

// Splits at the first dot, and a dot is no name character, so "A.B.C" fails on its extension
// "B.C", ".." on its empty base and "FOO." on its empty extension.
bool isValidDosName(const std::string& name) {
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return isValidDosBaseName(name);
  const std::string base = name.substr(0, dot), ext = name.substr(dot + 1);
  if (!isValidDosBaseName(base) || ext.empty() || ext.size() > 3) return false;
  return std::all_of(ext.begin(), ext.end(), [](char c) { return dosNameChar(static_cast<unsigned char>(c)); });
}

// The current directory stays "." whatever KOBR_DRIVE_C says, so "C:X" and "X" can lie in
// different directories.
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
  // A name from a fixed-size field may carry bytes after a NUL; they are cut off before any check.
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
  const std::string want = upper(name);
  r.path = *dir + "/" + want;
  // The upper-case spelling is the DOS file whenever it is there.
  struct stat st {};
  if (::lstat(r.path.c_str(), &st) == 0) {
    r.exists = true;
    return r;
  }
  // errno must be read before another system call changes it.
  if (errno == ENOTDIR) {
    r.status = Status::NotReady;
    return r;
  }
  struct stat ds {};
  if (::stat(dir->c_str(), &ds) != 0 || !S_ISDIR(ds.st_mode)) {
    r.status = Status::NotReady;
    return r;
  }
  // A directory not met before gets an all-zero Listing here, which the comparison below finds
  // different and fills.
  Listing& l = listings_[*dir];
  const bool same =
      l.device == ds.st_dev && l.inode == ds.st_ino && l.mtimeSec == ds.st_mtim.tv_sec && l.mtimeNsec == ds.st_mtim.tv_nsec;
  if (!same) {
    l = Listing{static_cast<unsigned long long>(ds.st_dev),
                static_cast<unsigned long long>(ds.st_ino),
                static_cast<long long>(ds.st_mtim.tv_sec),
                static_cast<long long>(ds.st_mtim.tv_nsec),
                {}};
    if (DIR* d = opendir(dir->c_str())) {
      while (dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (isValidDosName(n)) l.names.emplace_back(upper(n), n);
      }
      closedir(d);
    } else {
      // The emptied listing already carries the directory's current stamp; if it stayed, later
      // calls would take the directory for one without names. After the erase, l must not be used.
      listings_.erase(*dir);  // unreadable now, perhaps not later
      return r;
    }
  }
  // With both "foo.dat" and "Foo.dat" on the disk, the first one readdir gave wins.
  for (const auto& [u, onDisk] : l.names)
    if (u == want) {
      r.exists = true;
      r.path = *dir + "/" + onDisk;
      break;
    }
  return r;
}

void Drives::forget(const std::string& hostPath) const {
  const size_t slash = hostPath.rfind('/');
  // resolve joins directory and name with "/", so cutting at the last slash gives back its key:
  // "./A/FOO.DAT" gives "./A".
  listings_.erase(slash == std::string::npos ? std::string(".") : hostPath.substr(0, slash));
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
    // ext comes without its dot; an empty one selects the names that have no extension.
    if (x != wantExt) continue;
    // The entry itself, not what a symbolic link names: only regular files are listed.
    struct stat st {};
    if (lstat((*dir + "/" + n).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({base, x, static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtime)});
  }
  closedir(d);
  return Status::Ok;
}

}  // namespace kobr

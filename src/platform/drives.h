#pragma once
#include <optional>
#include <string>
#include <vector>

namespace kobr {

// Where DOS names live: drives A:, B:, C: are directories; a name without a drive is in the
// current directory. DOS names are looked up case-insensitively and created in upper case.
class Drives {
 public:
  // Directories from KOBR_DRIVE_A / _B / _C; defaults ./A, ./B and the current directory.
  static Drives fromEnvironment();
  Drives(std::string a, std::string b, std::string c, std::string current = ".");

  enum class Status { Ok, InvalidName, InvalidDrive, NotReady };
  struct Resolved {
    Status status = Status::Ok;
    std::string path;      // host path (existing entry's real name, or the upper-case new name)
    bool exists = false;   // a directory entry of that name (any case) exists
  };
  // "C:FOO.DAT", "a:temp.dat", "CATEGORY.MNU" -> host path. Names that would leave the
  // drive's directory (a "/", "\", "..", a character DOS does not allow) are InvalidName.
  Resolved resolve(const std::string& dosName) const;
  // Directory behind "A:", "B:", "C:" (or "" for the current directory); nullopt otherwise.
  std::optional<std::string> directoryOf(const std::string& drive) const;

  struct DirEntry {
    std::string name;       // upper-case base name (up to 8)
    std::string extension;  // upper-case extension (up to 3)
    long long size = 0;
    long long mtime = 0;    // seconds since the epoch
  };
  // Files of a drive whose extension matches ext (case-insensitive), names valid for DOS.
  // NotReady when the drive's directory is missing.
  Status list(const std::string& drive, const std::string& ext, std::vector<DirEntry>& out) const;

 private:
  std::string a_, b_, c_, cur_;
};

// 1-8 name characters, optional "." and 1-3 extension characters, all allowed by DOS.
bool isValidDosName(const std::string& name);
// A base name alone (no extension): 1-8 characters DOS allows.
bool isValidDosBaseName(const std::string& name);

}  // namespace kobr

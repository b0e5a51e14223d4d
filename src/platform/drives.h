#pragma once
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kobr {

// Where DOS names live: drives A:, B:, C: are directories; a name without a drive is in the
// current directory. DOS names are looked up case-insensitively and created in upper case.
//
// A name is looked up as it is created, in upper case, with one lstat (links are entries like
// any other, never followed); only when no such entry is there is the directory read, to find
// another spelling. What a directory read found is kept until the directory changes: the
// program says so for its own creates, renames and deletes (forget), and a change made by
// anything else shows in the directory's modification time.
class Drives {
 public:
  // Directories from KOBR_DRIVE_A / _B / _C; defaults ./A, ./B and the current directory.
  static Drives fromEnvironment();
  Drives(std::string a, std::string b, std::string c, std::string current = ".");

  enum class Status { Ok, InvalidName, InvalidDrive, NotReady };
  struct Resolved {
    Status status = Status::Ok;
    std::string path;     // host path (existing entry's real name, or the upper-case new name)
    bool exists = false;  // a directory entry of that name (any case) exists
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
    long long mtime = 0;  // seconds since the epoch
  };
  // Regular files of a drive (no links, directories or devices) whose extension matches ext
  // (case-insensitive), names valid for DOS.
  // NotReady when the drive's directory is missing.
  Status list(const std::string& drive, const std::string& ext, std::vector<DirEntry>& out) const;

  // The program has created, renamed or deleted hostPath (or tried to): the names kept for
  // its directory are read again when next needed.
  void forget(const std::string& hostPath) const;

 private:
  // One directory's names as last read, and the directory as it was then.
  struct Listing {
    unsigned long long device = 0, inode = 0;
    long long mtimeSec = 0, mtimeNsec = 0;
    std::vector<std::pair<std::string, std::string>> names;  // (upper case, as on the disk)
  };
  std::string a_, b_, c_, cur_;
  mutable std::map<std::string, Listing> listings_;  // by directory
};

// 1-8 name characters, optional "." and 1-3 extension characters, all allowed by DOS.
bool isValidDosName(const std::string& name);
// A base name alone (no extension): 1-8 characters DOS allows.
bool isValidDosBaseName(const std::string& name);

}  // namespace kobr

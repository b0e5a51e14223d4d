// KOBRFI18: choosing, creating, renaming and deleting a data file, and loading it.
#include "datafile/fileselect.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

#include "core/errors.h"
#include "core/inpstr.h"
#include "core/machine.h"
#include "core/progress.h"
#include "core/strings.h"
#include "core/text.h"
#include "datafile/datafile_steps.h"

namespace kobr {

namespace {

constexpr int kSlots = 21;  // list rows 4 .. 24
constexpr int kFirstRow = 4;
constexpr int kNameWidth = 8;

// Codes of the module's message table.
constexpr int kBadFileName = 64;
constexpr int kFileExists = 58;
constexpr int kFileNotFound = 53;

const char kUp[] = {24, 0};
const char kDownArrow[] = {25, 0};

// One line of the drive's listing in the shape DIR prints it: the name in columns 1-8, the
// extension in 10-12, then size, date and time.
std::string dirLine(const Drives::DirEntry& e) {
  std::time_t t = static_cast<std::time_t>(e.mtime);
  std::tm tm{};
  localtime_r(&t, &tm);
  const int hour12 = tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%-8s %-3s %9lld %2d-%02d-%02d  %2d:%02d%c", e.name.c_str(), e.extension.c_str(), e.size,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100, hour12, tm.tm_min, tm.tm_hour < 12 ? 'a' : 'p');
  return buf;
}

class FileSelection {
 public:
  FileSelection(Machine& m, Ledger& ledger, std::string& previousDrive)
      : m_(m), scr_(m.scr), c_(m.colours), ledger_(ledger), previousDrive_(previousDrive), dataDrive_(ledger.drive()),
        dataName_(ledger.name()) {}

  FileChoice run() {
    // The drive and name as the selection leaves them go to the ledger however it ends, also
    // when a box's Menu unwinds through here.
    struct GiveBack {
      FileSelection& s;
      ~GiveBack() { s.ledger_.choose(s.dataDrive_, s.dataName_); }
    } giveBack{*this};
    nameInUse_ = dataName_;
    if (!askDrive()) return FileChoice::Left;
    listDrive();
    return select();
  }

 private:
  // --- drive prompt --------------------------------------------------------------------
  bool askDrive() {
    previousDrive_ = dataDrive_;
    scr_.setColor(c_.textColor, 0);
    for (;;) {
      scr_.clearScreen();
      scr_.drawWindow(2, 2, 42, 2, "", Border::Single, 0, c_.frameColor, 0);
      printPieces(scr_, c_, {{2, 3, Ink::Text, "ENTER DRIVE~ A, B, C~ or <~Esc~> TO MENU"}});
      scr_.printLine();
      scr_.printLine();
      scr_.printLine();
      const DosKey k = scr_.waitKey();
      const int ch = upper(k.ch);
      if (ch == 'A' || ch == 'B' || ch == 'C') {
        dataDrive_ = std::string(1, static_cast<char>(ch)) + ":";
        return true;
      }
      if (ch == key::kEnter || ch == key::kEsc) return false;
    }
  }

  // --- the listing ---------------------------------------------------------------------
  void drawKeyHelp() {
    scr_.drawWindow(2, 2, 77, 2, "", Border::Single, 0, c_.frameColor, 0);
    printPieces(scr_, c_,
                {{2, 3, Ink::Text, "Use "},
                 literal(Ink::Bright, kUp),
                 {0, 0, Ink::Text, "/"},
                 literal(Ink::Bright, kDownArrow),
                 {0, 0, Ink::Text, " and ~Return~ keys to~ Select~ File. ~ Esc~ Key =~ Allow~ File as~ Hi-Lited.~"}});
  }

  // The drive's data files as DIR lines, sorted by their character codes; at most 21. The
  // scratch files interrupted writes left on the drive go first; TEMP.DAT is never a data
  // file, even while another program rewrites through it.
  void readListing() {
    entries_.clear();
    runStep(m_, Module::DataFile, kStepList, [&] {
      removeStaleScratchFiles(m_.dos, dataDrive_);
      std::vector<Drives::DirEntry> found;
      switch (m_.dos.drives().list(dataDrive_, "DAT", found)) {
        case Drives::Status::Ok: break;
        case Drives::Status::InvalidDrive: throw KobrError(68, kStepList);  // "Device unavailable"
        default: throw KobrError(71, kStepList);                            // "Disk not ready"
      }
      std::vector<std::string> lines;
      for (const auto& e : found)
        if (!isScratchFileName(e.name + "." + e.extension)) lines.push_back(dirLine(e));
      std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
      });
      if (lines.size() > kSlots) lines.resize(kSlots);
      entries_ = std::move(lines);
    });
  }

  bool isFileInUse(const std::string& name) const {
    const std::string n = trimRight(name);
    const std::string inUse = trimRight(dataName_);
    return !n.empty() && !inUse.empty() && dataDrive_ + n == previousDrive_ + inUse;
  }

  void listDrive() {
    readListing();
    drawKeyHelp();
    for (size_t k = 0; k < entries_.size(); ++k) {
      const int row = static_cast<int>(k) + kFirstRow;
      scr_.locate(row, 3);
      setInk(scr_, c_, isFileInUse(slotName(static_cast<int>(k) + 1)) ? Ink::Bright : Ink::Text);
      scr_.printText(entries_[k]);
    }
    slot_ = 1;
  }

  std::string slotName(int slot) const {
    const size_t i = static_cast<size_t>(slot - 1);
    return i < entries_.size() ? entries_[i].substr(0, kNameWidth) : std::string();
  }

  // --- choosing --------------------------------------------------------------------------
  FileChoice select() {
    for (;;) {
      const std::string name = slotName(slot_);
      const std::string listed = trimRight(name);
      std::string text = name, carry;
      int exitKey = 0;
      INPSTR(m_, {.fieldText = text,
                  .carryText = carry,
                  .exitCode = exitKey,
                  .doneFg = c_.textColor,
                  .doneBg = 0,
                  .editFg = c_.fieldForeground,
                  .editBg = c_.fieldBackground,
                  .fieldWidth = kNameWidth,
                  .fieldRow = slot_ + 3,
                  .fieldCol = 3});
      scr_.setColor(c_.textColor, 0);
      text = upper(text);
      switch (exitKey) {
        case key::kEnter: {
          const std::string typed = trimRight(text);
          if (typed.empty()) break;
          // The listed name as it stands chooses that file, even one called KILL or DELETE:
          // choosing a file must never delete it.
          if (!listed.empty() && typed == listed) {
            dataName_ = typed;
            return load();
          }
          if (typed == "KILL" || typed == "DELETE") {
            if (listed == trimRight(dataName_)) break;  // never the file in use
            deleteListed(listed);
            break;
          }
          if (!acceptableName(typed)) break;
          if (listed.empty()) {
            if (!clearIdsForNewFile(typed)) break;
            dataName_ = typed;
            return load();
          }
          if (!renameListed(listed, typed)) break;
          if (dataDrive_ + listed == previousDrive_ + trimRight(nameInUse_)) nameInUse_ = typed;
          dataName_ = typed;
          return load();
        }
        case key::kEsc: dataDrive_ = previousDrive_; return FileChoice::Left;
        case key::kDown:
          reprintSlot(text);
          slot_ = slot_ == kSlots ? 1 : slot_ + 1;
          break;
        case key::kUp:
          reprintSlot(text);
          slot_ = slot_ == 1 ? kSlots : slot_ - 1;
          break;
        default: break;
      }
    }
  }

  void reprintSlot(const std::string& text) {
    scr_.locate(slot_ + 3, 3);
    if (isFileInUse(text)) {
      setInk(scr_, c_, Ink::Bright);
      scr_.printText(padRight(text, kNameWidth) + " DAT");
    } else {
      setInk(scr_, c_, Ink::Text);
      scr_.printText(padRight(text, kNameWidth));
    }
    scr_.setColor(c_.textColor, 0);
  }

  // A typed name names a file on the drive: only a plain DOS base name will do, never a path
  // or an extension, and never the name of the rewrite's scratch file.
  bool acceptableName(const std::string& typed) {
    if (isValidDosBaseName(typed) && typed != "TEMP") return true;
    refuse(kBadFileName);
    return false;
  }

  // The module box for a typed answer that cannot be used: Retry and Next both go back to
  // the slot so the name can be typed again; nothing has been changed on the drive.
  void refuse(int code) {
    ScreenImage keep;
    scr_.saveScreen(keep);
    if (showErrorBox(m_, Module::DataFile, code, kStepName) == ErrorChoice::Stop) stopProgram(m_, Module::DataFile);
    scr_.restoreScreen(keep);
    scr_.setColor(c_.textColor, 0);
  }

  void deleteListed(const std::string& listed) {
    if (listed.empty()) {
      refuse(kFileNotFound);  // KILL on an empty slot: there is no file to delete
      return;
    }
    // The import's ids go first: should the data file then stay, it only forgets which
    // transactions it imported, while ids left behind would pass for the next file's of the name.
    runStep(m_, Module::DataFile, kStepDelete, [&] {
      removeImportIds(listed);
      if (const int code = m_.dos.dosDelete(dataDrive_ + listed + ".DAT")) throw KobrError(basicCodeForDos(code));
    });
    scr_.setColor(c_.textColor, 0);
    scr_.clearScreen();
    drawKeyHelp();
    listDrive();
  }

  // Renames the listed file to the typed name; false when that was refused or abandoned.
  bool renameListed(const std::string& listed, const std::string& typed) {
    const std::string to = dataDrive_ + typed + ".DAT";
    if (m_.dos.drives().resolve(to).exists) {
      refuse(kFileExists);
      return false;
    }
    // The ids move first, over any that a gone file of the new name left behind: the new name
    // never shows beside ids not its own, and the old ids never stay beside no file.
    const std::string fromIds = importIdsOf(listed), toIds = importIdsOf(typed);
    bool idsMoved = false;
    auto giveBack = [&] {                                     // the data file did not move after all: its ids go back to it
      if (idsMoved) (void)m_.dos.dosReplace(toIds, fromIds);  // the rename's failure is the one shown
    };
    bool done = false;
    try {
      done = runStep(m_, Module::DataFile, kStepRename, [&] {
        if (!idsMoved) {
          const int code = m_.dos.dosReplace(fromIds, toIds);
          if (code == doserr::kFileNotFound) removeImportIds(typed);
          else if (code != 0) throw KobrError(basicCodeForDos(code));
          else idsMoved = true;
        }
        if (const int code = m_.dos.dosRename(dataDrive_ + listed + ".DAT", to)) throw KobrError(basicCodeForDos(code));
      });
    } catch (...) {  // Stop at the box ends the program
      giveBack();
      throw;
    }
    if (!done) giveBack();
    scr_.setColor(c_.textColor, 0);
    return done;
  }

  // NAME.IMP beside NAME.DAT: the bank's ids of the transactions kobr-import put into it.
  std::string importIdsOf(const std::string& name) const { return dataDrive_ + name + ".IMP"; }

  // Deletes NAME.IMP of the drive when there is one; other failures go to the step's box.
  void removeImportIds(const std::string& name) {
    const int code = m_.dos.dosDelete(importIdsOf(name));
    if (code != 0 && code != doserr::kFileNotFound) throw KobrError(basicCodeForDos(code));
  }

  // A data file about to be made afresh holds nothing imported: ids left under its name by an
  // earlier file of that name would make the import skip its lines. False when given up.
  bool clearIdsForNewFile(const std::string& typed) {
    // An existing file is loaded as it is; a drive that cannot be read is the load's to report.
    const Drives::Resolved r = m_.dos.drives().resolve(dataDrive_ + typed + ".DAT");
    if (r.status != Drives::Status::Ok || r.exists) return true;
    const bool done = runStep(m_, Module::DataFile, kStepDelete, [&] { removeImportIds(typed); });
    scr_.setColor(c_.textColor, 0);
    return done;
  }

  // --- loading -----------------------------------------------------------------------------
  void drawLoading(const std::string& path) {
    scr_.setColor(c_.textColor, 0);
    scr_.clearScreen();
    const std::string shownPath = " " + path + " ";
    printPieces(scr_, c_,
                {{1, 24, Ink::Bright, "FILE ****"},
                 literal(Ink::Field, shownPath),
                 {0, 0, Ink::Bright, "**** "},
                 {0, 0, Ink::Blink, "LOADING"}});
    setInk(scr_, c_, Ink::Text);
    scr_.printLine();
    scr_.printLine();
    scr_.printText(std::string(80, static_cast<char>(0xCD)));
    printPieces(scr_, c_,
                {{5, 20, Ink::Text, "~MAXIMUM NO.~ FOR YEAR ===>"},
                 {0, 0, Ink::Field, " 1000 "},
                 {0, 0, Ink::Text, " TRANSACTIONS"}});
    setInk(scr_, c_, Ink::Text);
  }

  // The load error box. Retry loads the file again; Next gives up on this file.
  bool retryAfterLoadError(int code) {
    const std::string message = numberText(static_cast<long long>(code)) + "/" + dosErrorText(code);
    return showFileBox(m_, FileBox::DataFileLoad, message) == ErrorChoice::Retry;
  }

  FileChoice load() {
    const std::string path = dataFilePathOf(dataDrive_, dataName_);
    for (;;) {
      drawLoading(path);
      int records = 0;
      const int code = ledger_.loadArrays(path, bytesAtRow25(scr_), records);
      if (code == 0) break;
      if (!retryAfterLoadError(code)) {
        // The arrays still hold the file in use: going on as after a load would show them
        // under this file's name and write them into it. Keep the file in use instead.
        scr_.setColor(c_.textColor, 0);
        dataDrive_ = previousDrive_;
        dataName_ = nameInUse_;
        return FileChoice::Left;
      }
    }
    scr_.setColor(c_.textColor, 0);
    return FileChoice::Loaded;
  }

  Machine& m_;
  Screen& scr_;
  const ColourScheme& c_;
  Ledger& ledger_;
  std::string& previousDrive_;
  std::string dataDrive_;  // the ledger's until the selection ends
  std::string dataName_;
  std::vector<std::string> entries_;
  std::string nameInUse_;  // dataName on entry: the file that stays in use when a load fails
  int slot_ = 1;
};

}  // namespace

FileChoice selectDataFile(Machine& m, Ledger& ledger, std::string& previousDrive) {
  return FileSelection(m, ledger, previousDrive).run();
}

}  // namespace kobr

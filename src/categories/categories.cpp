// Category sets: "CATEGORY.MNU", the n.CF1 / n.CF2 files, the selection menu and the load.
#include "categories/categories.h"

#include <cctype>
#include <cmath>

#include "categories/categories_steps.h"
#include "categories/catfiles.h"
#include "core/errors.h"
#include "core/inpstr.h"
#include "core/machine.h"
#include "core/strings.h"
#include "core/text.h"

namespace kobr {

// Keeps category sets: a table whose entries hold a main line in the first 36 characters and a sub
// line in the next 36, a list of set names, and two files per set. selectCategorySet runs
// CategoryMenu, which reads the list, lets the names be edited, writes the list back if it
// changed, and passes the chosen place to loadCategorySet. The place number ties it together: it
// is the line in the list, the row in the menu and the start of both file names. Failures on the
// list are thrown inside runStep, while failures on a set's files show a box and end the load.
std::string CategoryTable::mainLine(int k) const {
  std::string s;
  mainLine(k, s);
  return s;
}
std::string CategoryTable::subLine(int k) const {
  std::string s;
  subLine(k, s);
  return s;
}
// Fills the caller's string, so a loop can reuse one buffer. The result is 36 characters wide even
// if the entry is shorter.
void CategoryTable::mainLine(int k, std::string& out) const {
  const std::string_view e = categoryTable[static_cast<size_t>(k)];
  out.assign(e.substr(0, std::min<size_t>(36, e.size())));
  out.resize(36, ' ');
}
void CategoryTable::subLine(int k, std::string& out) const {
  const std::string_view e = categoryTable[static_cast<size_t>(k)];
  // The size test is needed because substr throws when its start lies past the end; an entry
  // without a second half gives blanks.
  out.assign(e.size() > 36 ? e.substr(36, 36) : std::string_view());
  out.resize(36, ' ');
}
void CategoryTable::setMainLine(int k, const std::string& text) {
  std::string& e = categoryTable[static_cast<size_t>(k)];
  // The entry is first brought to 72 characters so that both halves exist. The replace then
  // changes one half and leaves the other as it was.
  e.resize(72, ' ');
  std::string t = text.substr(0, std::min<size_t>(36, text.size()));
  t.resize(36, ' ');
  e.replace(0, 36, t);
}
void CategoryTable::setSubLine(int k, const std::string& text) {
  std::string& e = categoryTable[static_cast<size_t>(k)];
  e.resize(72, ' ');
  std::string t = text.substr(0, std::min<size_t>(36, text.size()));
  t.resize(36, ' ');
  e.replace(36, 36, t);
}
void CategoryTable::clear() {
  for (auto& e : categoryTable) e.assign(72, ' ');
}

// --- files -------------------------------------------------------------------------------

int writeWholeFile(Dos& dos, const std::string& name, const std::string& bytes) {
  // Written beside the file and then put in its place, so an interruption never leaves a
  // half-written list under the file's name. The scratch file is a new one of a name nobody
  // uses, so no file or link of the user's is ever written through; it stays held until it
  // has the file's name or is gone, so that nobody takes it for one an interrupted save left.
  // Those, nobody holds: they go first.
  const std::string drive = name.size() >= 2 && name[1] == ':' ? name.substr(0, 2) : std::string();
  dos.removeStaleTemps(drive);
  std::string scratch;
  int h = 0;
  int err = dos.dosCreateTemp(drive, scratch, h);
  if (err != 0) return err;
  int32_t done = 0;
  if (!bytes.empty()) err = dos.dosWrite(h, bytes.data(), static_cast<int32_t>(bytes.size()), done);
  if (err == 0) err = dos.dosCommit(h);
  if (err == 0) err = dos.dosReplace(scratch, name);
  if (err != 0) (void)dos.dosDelete(scratch);  // the code returned is the failure before it
  dos.dosClose(h);
  return err;
}

// Each line fills the next place, and places without a line stay blank. Leading blanks and
// everything from the first comma on are dropped, then the name is cut or padded to kSetNameWidth:
// "  HOME,5" becomes HOME and blanks.
CategorySetNames parseSetNames(const std::vector<uint8_t>& bytes) {
  CategorySetNames names;
  names.fill(std::string(kSetNameWidth, ' '));
  size_t pos = 0;
  for (size_t place = 0; place < names.size() && pos < bytes.size(); ++place) {
    std::string line;
    while (pos < bytes.size() && bytes[pos] != '\n' && bytes[pos] != 0x1A) line += static_cast<char>(bytes[pos++]);
    if (pos < bytes.size() && bytes[pos] == 0x1A) pos = bytes.size();  // end of a DOS text file
    else ++pos;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, line.find(','));
    const size_t first = line.find_first_not_of(' ');
    line = first == std::string::npos ? std::string() : line.substr(first);
    line.resize(kSetNameWidth, ' ');
    names[place] = line;
  }
  return names;
}

bool isEmptySetName(const std::string& name) {
  // Byte-wise against " ": nothing, or a first byte below the blank (trailing blanks gone, a
  // leading blank is followed by something greater).
  const std::string t = trimRight(name);
  // The cast keeps bytes from 0x80 up above the blank; as signed characters they would be negative
  // and the name would count as empty.
  return t.empty() || static_cast<unsigned char>(t[0]) < ' ';
}

// Empty places after the last name are dropped, but gaps before it keep a line, because the line
// number is the place. With names in places 1 and 3, three lines are written.
std::string setNamesText(const CategorySetNames& names) {
  size_t last = 0;
  for (size_t k = 0; k < names.size(); ++k)
    if (!isEmptySetName(names[k])) last = k + 1;
  std::string out;
  for (size_t k = 0; k < last; ++k) {
    // An empty place keeps its line, but as blanks: what it held is no set's name.
    const std::string name = isEmptySetName(names[k]) ? std::string() : upper(names[k]);
    out += padRight(name, kSetNameWidth).substr(0, kSetNameWidth) + "\r\n";
  }
  return out;
}

int categoryLineCount(long long size) {
  if (size == 0) return kEmptyFileLines;
  // A half record rounds to the even count: 2.5 records count as 2 and 3.5 as 4. The count can
  // therefore be higher than the number of whole records in the file.
  const long long n = static_cast<long long>(nearestEven(static_cast<double>(size) / kCategoryRecord));  // half to even
  return static_cast<int>(std::min<long long>(n, kCategoryLines));
}

std::string categoryFileName(int place, int half) { return std::to_string(place) + (half == 1 ? ".CF1" : ".CF2"); }

// --- the load ----------------------------------------------------------------------------

namespace {

// The load error box. Returns on Retry or Next (both go on without the rest of the load, as
// after a load); Stop ends the program.
void showLoadError(Machine& m, int code) {
  showFileBox(m, FileBox::CategoryLoad, numberText(static_cast<long long>(code)) + "/" + dosErrorTextCategory(code));
  m.scr.setColor(m.colours.textColor, 0);
}

}  // namespace

bool loadCategorySet(Machine& m, CategoryTable& cat, int place) {
  // The scratch files of saves that were interrupted before taking their file's place.
  m.dos.removeStaleTemps("");
  cat.mainCategoryFile = categoryFileName(place, 1);
  cat.subCategoryFile = categoryFileName(place, 2);
  cat.clear();
  for (int half = 1; half <= 2; ++half) {
    const std::string& name = half == 1 ? cat.mainCategoryFile : cat.subCategoryFile;
    int& count = half == 1 ? cat.mainCategoryCount : cat.subCategoryCount;
    int h = 0;
    int err = m.dos.dosOpen(name, 0, 0, h);
    if (err == doserr::kFileNotFound) err = m.dos.dosCreate(name, 0, h);
    if (err != 0) {
      showLoadError(m, err);
      return false;
    }
    int32_t size = 0;
    (void)m.dos.dosFileSize(h, size);  // the handle was just opened: it has a size
    count = categoryLineCount(size);
    if (size == 0) {
      m.dos.dosClose(h);
      continue;
    }
    const int32_t want = std::min<int32_t>(size, count * kCategoryRecord);
    std::vector<uint8_t> block(static_cast<size_t>(count) * kCategoryRecord, ' ');
    int32_t done = 0;
    if (want > 0) err = m.dos.dosRead(h, block.data(), want, done);
    m.dos.dosClose(h);
    if (err != 0) {
      showLoadError(m, err);
      return false;
    }
    for (int k = 1; k <= count; ++k) {
      const std::string text(reinterpret_cast<const char*>(block.data()) + (k - 1) * kCategoryRecord, kCategoryWidth);
      if (half == 1) cat.setMainLine(k, text);
      else cat.setSubLine(k, text);
    }
  }
  return true;
}

void reloadCategorySet(Machine& m, CategoryTable& cat) {
  // The place is the number the loaded set's file names begin with ("3.CF1").
  const std::string& file = cat.mainCategoryFile;
  const size_t dot = file.find('.');
  if (dot == 0 || dot == std::string::npos || dot > 2) return;
  int place = 0;
  for (size_t i = 0; i < dot; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(file[i]))) return;
    place = place * 10 + (file[i] - '0');
  }
  if (place < 1 || place > 10) return;
  // The set keeps the name its place has in the list as it now stands (an unreadable list or
  // an empty place leaves the name as it was).
  std::vector<uint8_t> bytes;
  WholeFileRead how;
  how.limit = kSetListLimit;
  if (readWholeFile(m.dos, kSetListFile, bytes, how) == 0) {
    const CategorySetNames names = parseSetNames(bytes);
    const std::string& name = names[static_cast<size_t>(place - 1)];
    if (!isEmptySetName(name)) cat.categorySetName = name;
  }
  loadCategorySet(m, cat, place);
}

// --- the selection menu ------------------------------------------------------------------

namespace {

class CategoryMenu {
 public:
  CategoryMenu(Machine& m, CategoryTable& cat, CategoryState& state)
      : m_(m), scr_(m.scr), c_(m.colours), cat_(cat), state_(state) {}

  CategoryOutcome run() {
    readNames();
    drawScreen();
    int p = 1;
    bool changed = false;
    for (;;) {
      const size_t i = static_cast<size_t>(p - 1);
      const std::string old = names_[i];
      std::string text = old, carry;
      int code = 0;
      INPSTR(m_, schemeField(c_, text, carry, code, kSetNameWidth, p + 4, 36));
      scr_.setColor(c_.textColor, 0);
      text = upper(text);
      names_[i] = padRight(text, kSetNameWidth).substr(0, kSetNameWidth);
      if (trimRight(text) != trimRight(upper(old))) changed = true;
      switch (code) {
        case key::kDown:
        case key::kUp:
          showName(p);
          p = code == key::kDown ? (p == 10 ? 1 : p + 1) : (p == 1 ? 10 : p - 1);
          break;
        case key::kEnter:
          if (isEmptySetName(text)) break;  // an empty place holds no set to load
          if (changed) writeNames();
          changed = false;
          return load(p);
        case key::kEsc:
          if (changed) writeNames();
          changed = false;
          if (state_ == CategoryState::StartUp) break;  // a set must be loaded first
          return state_ == CategoryState::Running ? CategoryOutcome::AfterCategoryReload
                                                  : CategoryOutcome::ResetTransactions;
        default: break;
      }
    }
  }

 private:
  void readNames() {
    names_.fill(std::string(kSetNameWidth, ' '));
    runStep(m_, Module::Main, kStepReadMenu, [&] {
      std::vector<uint8_t> bytes;
      WholeFileRead how;
      how.createMissing = true;
      how.limit = kSetListLimit;
      if (const int code = readWholeFile(m_.dos, kSetListFile, bytes, how)) throw KobrError(mainModuleCode(code));
      names_ = parseSetNames(bytes);
    });
  }

  void writeNames() {
    runStep(m_, Module::Main, kStepWriteMenu, [&] {
      if (const int code = writeWholeFile(m_.dos, kSetListFile, setNamesText(names_))) throw KobrError(mainModuleCode(code));
    });
    scr_.setColor(c_.textColor, 0);
  }

  void showName(int p) {
    const std::string& name = names_[static_cast<size_t>(p - 1)];
    scr_.locate(p + 4, 36);
    // The comparison includes the trailing blanks; it works because list names and the chosen set
    // name are kept at the same full width.
    setInk(scr_, c_, name == cat_.categorySetName ? Ink::Bright : Ink::Text);
    scr_.printText(name);
    scr_.setColor(c_.textColor, 0);
  }

  void drawScreen() {
    scr_.setColor(c_.textColor, 0);
    scr_.clearScreen();
    scr_.drawWindow(24, 4, 57, 18, "", Border::Double, 0, c_.frameColor, 0);
    printPieces(scr_, c_, {{3, 28, Ink::Bright, " CATEGORY SELECTION MENU "}});
    for (int k = 1; k <= 10; ++k) {
      const std::string number = std::to_string(k);
      printPieces(scr_, c_, {{k + 4, k == 10 ? 31 : 32, Ink::Bright, number, true}, {0, 0, Ink::Text, " = "}});
      showName(k);
    }
    const char arrows[] = {24, 0, 25, 0};
    printPieces(scr_, c_,
                {{16, 27, Ink::Bright, "   "},
                 literal(Ink::Bright, std::string_view(arrows, 1)),
                 {0, 0, Ink::Text, "/"},
                 literal(Ink::Bright, std::string_view(arrows + 2, 1)),
                 {0, 0, Ink::Text, " = ~Select/Create~ File"},
                 {17, 27, Ink::Text, "~   Esc~ = ~Allow Hi-Lited~ File"},
                 {18, 27, Ink::Text, "~Return~ = ~Load~ Category File"}});
    scr_.setColor(c_.textColor, 0);
  }

  CategoryOutcome load(int p) {
    const bool running = state_ == CategoryState::Running;
    cat_.categorySetName = names_[static_cast<size_t>(p - 1)].substr(0, kSetNameWidth);
    // Leaving StartUp here lets Esc close the menu the next time it is opened with this state.
    if (state_ == CategoryState::StartUp) state_ = CategoryState::FirstLoad;
    printPieces(scr_, c_, {{22, 37, Ink::Blink, "LOADING"}});
    scr_.setColor(c_.textColor, 0);
    // The result is not used: after a load error the menu still closes with the same outcome as
    // after a good load.
    loadCategorySet(m_, cat_, p);
    return running ? CategoryOutcome::AfterCategoryReload : CategoryOutcome::ResetTransactions;
  }

  Machine& m_;
  Screen& scr_;
  const ColourScheme& c_;
  CategoryTable& cat_;
  CategoryState& state_;
  CategorySetNames names_;
};

}  // namespace

CategoryOutcome selectCategorySet(Machine& m, CategoryTable& cat, CategoryState& categoryState) {
  return CategoryMenu(m, cat, categoryState).run();
}

}  // namespace kobr

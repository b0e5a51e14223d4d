#include "register/register.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "register/numform.h"
#include "register/register_state.h"
#include "screen/inpstr.h"
#include "shell/errors.h"
#include "shell/machine.h"

namespace kobr {

namespace {

// Colours named the way the screens are described: literal 15 and 31, or a scheme colour.
enum class Ink { White, Blink, Prompt, Text, Frame, Accent, Field };

struct Piece {
  Ink ink;
  std::string text;
};

constexpr const char* kDateField = "DATE";
constexpr const char* kCheckField = "CHECK#";
constexpr const char* kAmountField = "AMOUNT";
constexpr const char* kPayeeField = "ISSUED TO";
constexpr const char* kAmountPicture = "######.##";
constexpr const char* kHeaderPicture = " ######.## ";
constexpr const char* kBalancePicture = "######.## ";
constexpr int kEntryRow = 21;
constexpr int32_t kMaxCheckNo = 99999999;

// The fields of the entry line, in the order Enter and Tab visit them.
struct FieldLayout {
  const char* name;
  int col;
  int width;
  int numeric;
};
constexpr FieldLayout kFields[] = {
    {kDateField, 9, 4, 0},
    {kCheckField, 18, 8, 0},
    {kAmountField, 29, 9, 1},
    {kPayeeField, 41, 28, 0},
};

// Key help, rows 23-25, each exactly 80 columns.
const std::vector<Piece> kHelpRows[3] = {
    {{Ink::White, "F9/F10"}, {Ink::Prompt, " = First/Last Trc# * "}, {Ink::White, "Tab"},
     {Ink::Prompt, " = Next Input * "}, {Ink::White, "Alt-R"}, {Ink::Prompt, " = Reload * "},
     {Ink::White, "Alt-F"}, {Ink::Prompt, " = Find Info"}},
    {{Ink::White, "Alt-I/D"}, {Ink::Prompt, " = Ins/Del Trc#  *  "}, {Ink::White, "Alt-C"},
     {Ink::Prompt, " = Cat.List  *  "}, {Ink::White, "Alt-S"}, {Ink::Prompt, " = Sort Trc#  *  "},
     {Ink::White, "Esc"}, {Ink::Prompt, " = Menu"}},
    {{Ink::White, "Alt-G"}, {Ink::Prompt, " = Goto Trc# * "}, {Ink::White, "\x18"}, {Ink::White, "/"},
     {Ink::White, "\x19"}, {Ink::Prompt, " = Edit New/Existing Trc# * "}, {Ink::White, "PgUp/PgDn"},
     {Ink::Prompt, " = List Trc# Screens"}},
};

const std::string kHeading =
    " TRC#    DATE   CHECK#/DEP     AMOUNT   ISSUED TO                       BALANCE ";

const std::vector<Piece> kReconcileHint = {{Ink::White, "F1/F2"}, {Ink::Prompt, "  = Mark/Unmark Reconciled Trc#"}};

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string rtrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

int floorDiv100(int v) { return v >= 0 ? v / 100 : -((-v + 99) / 100); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// small helpers

double textValue(const std::string& text) {
  std::string s;
  for (char c : text)
    if (c != ' ' && c != '\t') s += c;
  size_t i = 0;
  std::string num;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) num += s[i++];
  bool digits = false;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) num += s[i++], digits = true;
  if (i < s.size() && s[i] == '.') {
    num += s[i++];
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) num += s[i++], digits = true;
  }
  if (!digits) return 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::string ex = "e";
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ex += s[j++];
    bool exDigits = false;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ex += s[j++], exDigits = true;
    if (exDigits) num += ex;
  }
  return std::strtod(num.c_str(), nullptr);
}

void exchangeSort(int s, int n, const std::function<bool(int, int)>& after,
                  const std::function<void(int, int)>& exchange) {
  int gap = n / 2;
  while (gap > 0) {
    int limit = n - gap;
    int last = 0;
    do {
      last = 0;
      for (int j = 1; j <= limit; ++j) {
        if (after(s + j, s + j + gap)) {
          exchange(s + j, s + j + gap);
          last = j;
        }
      }
      limit = last - gap;
    } while (last != 0);
    gap /= 2;
  }
}

// ---------------------------------------------------------------------------------------------
// the object

Register::Register() : st_(std::make_unique<State>()) {}
Register::~Register() = default;

void Register::runRegister(Machine& m, int& keyCode, int& count, int& dataYear, double& yourBalance,
                           Transactions& trc, DataFile& file, std::string& dataDrive, std::string& dataName,
                           std::string& sortKey, ScreenImage& save) {
  st_->bind(m, keyCode, dataYear, yourBalance, trc, file, dataDrive, dataName, sortKey, save);
  st_->run(count);
}

void Register::State::bind(Machine& mm, int& key, int& year, double& balance, Transactions& t, DataFile& f,
                           std::string& drive, std::string& name, std::string& sort, ScreenImage& saveBuf) {
  m = &mm;
  keyCode = &key;
  dataYear = &year;
  yourBalance = &balance;
  trc = &t;
  file = &f;
  dataDrive = &drive;
  dataName = &name;
  sortKey = &sort;
  save = &saveBuf;
}

namespace {

struct Painter {
  Screen& scr;
  const ColourScheme& c;
  void ink(Ink k) {
    switch (k) {
      case Ink::White: scr.setColor(15, 0); break;
      case Ink::Blink: scr.setColor(31, 0); break;
      case Ink::Prompt: scr.setColor(c.promptColor, 0); break;
      case Ink::Text: scr.setColor(c.textColor, 0); break;
      case Ink::Frame: scr.setColor(c.frameColor, 0); break;
      case Ink::Accent: scr.setColor(c.accentColor, 0); break;
      case Ink::Field: scr.setColor(c.fieldForeground, c.fieldBackground); break;
    }
  }
  void at(int row, int col) { scr.locate(row, col); }
  void print(Ink k, const std::string& text) {
    ink(k);
    scr.printText(text);
  }
  void pieces(int row, int col, const std::vector<Piece>& ps) {
    at(row, col);
    for (const auto& p : ps) print(p.ink, p.text);
  }
  void clearRow(int row, int fromCol = 1, int toCol = 80) {
    const uint8_t a = textAttribute(c.textColor, 0);
    for (int col = fromCol; col <= toCol; ++col) scr.writeCell(row, col, ' ', a);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// visit and key loop

void Register::State::run(int& count) {
  Screen& scr = m->scr;
  if (*keyCode == key::kAltC && suspended) {
    scr.restoreScreen(*save);
  } else {
    // a fresh visit
    editField = kDateField;
    trcCount = std::clamp(count, 0, kMaxTransactions);
    searchPhrase.clear();
    if (dateOrder()) {
      identityFilePos();
      computeBankBalance();
    }
    curTrc = trcCount;
    drawRegisterScreen(true);
  }
  suspended = false;

  for (;;) {
    const FieldLayout& f = kFields[fieldIndex()];
    std::string carry;
    int code = 0;
    const ColourScheme& c = m->colours;
    INPSTR(*m, editBuffer, carry, code, c.fieldForeground, c.fieldBackground, c.markColor, c.frameColor,
           f.width, kEntryRow, f.col, 1, 0, f.numeric, 0);
    *keyCode = code;
    if (code != key::kEnter) withdrawProposal();
    drawEntryLine();
    switch (code) {
      case key::kEnter: acceptField(); break;
      case key::kTab: tabField(); break;
      case key::kUp:
        --curTrc;
        positionList();
        break;
      case key::kDown: keyDown(); break;
      case key::kPgUp:
        if (!(trcCount <= 8 && curTrc <= 8)) curTrc = std::max(curTrc - 9, 8);
        positionList();
        break;
      case key::kPgDn:
        if (!(trcCount <= 8 && curTrc < 8)) curTrc = std::min(curTrc + 9, trcCount);
        positionList();
        break;
      case key::kF9:
        curTrc = 0;
        positionList();
        break;
      case key::kF10:
        curTrc = trcCount;
        positionList();
        break;
      case key::kF1:
      case key::kF2: reconcile(code == key::kF1); break;
      case key::kAltG:
        if (editField == kDateField) {
          Painter p{scr, c};
          p.at(kEntryRow, 8);
          p.print(Ink::Field, " " + dateText(curTrc));
        }
        gotoTransaction();
        break;
      case key::kAltF: findPhrase(); break;
      case key::kAltR: reloadRegister(); break;
      case key::kAltI: insertOrDelete(true); break;
      case key::kAltD: insertOrDelete(false); break;
      case key::kAltS: sortMenu(); break;
      case key::kAltC:
        scr.saveScreen(*save);
        count = curTrc;
        suspended = true;
        return;
      case key::kEsc:
      case key::kAltM:
        count = trcCount;
        return;
      default: break;  // the same field is edited again
    }
  }
}

int Register::State::fieldIndex() const {
  for (int i = 0; i < 4; ++i)
    if (editField == kFields[i].name) return i;
  return 0;
}

// trcCount from the file size; a foreign file longer than the arrays counts as full.
void Register::State::recount() {
  int n = trcCount;
  if (file->count(n) == 0) trcCount = std::clamp(n, 0, kMaxTransactions);
}

std::string Register::State::dataPath() const { return dataFilePathOf(*dataDrive, *dataName); }

void Register::State::identityFilePos() {
  for (int i = 0; i < kArraySize; ++i) trcFilePos[static_cast<size_t>(i)] = static_cast<int16_t>(i);
}

void Register::State::swapElements(int a, int b, bool withFilePos) {
  const auto x = static_cast<size_t>(a), y = static_cast<size_t>(b);
  std::swap(trc->trcDate[x], trc->trcDate[y]);
  std::swap(trc->trcCheckNo[x], trc->trcCheckNo[y]);
  std::swap(trc->trcAmount[x], trc->trcAmount[y]);
  std::swap(trc->trcPayee[x], trc->trcPayee[y]);
  std::swap(trc->trcBalance[x], trc->trcBalance[y]);
  if (withFilePos) std::swap(trcFilePos[x], trcFilePos[y]);
}

// ---------------------------------------------------------------------------------------------
// balances and storing

void Register::State::computeBankBalance() {
  double b = trc->trcAmount[0];
  for (int i = 1; i <= trcCount; ++i) {
    const auto k = static_cast<size_t>(i);
    if (trc->trcPayee[k].find(kReconciledMark) == std::string::npos) continue;
    if (trc->trcCheckNo[k] <= 0) b += trc->trcAmount[k];
    else b -= trc->trcAmount[k];
  }
  bankBalance = b;
}

namespace {
double step(double before, int32_t checkNo, double amount) { return checkNo <= 0 ? before + amount : before - amount; }
}  // namespace

void Register::State::rebalanceFrom(int c) {
  Transactions& t = *trc;
  const auto cc = static_cast<size_t>(c);
  Painter p{m->scr, m->colours};
  bool written = true;
  if (c > trcCount) {
    // An entry not yet in the file: its balance follows the one above it; nothing is written
    // until one of its fields is stored.
    t.trcBalance[cc] = c == 0 ? t.trcAmount[0] : step(t.trcBalance[cc - 1], t.trcCheckNo[cc], t.trcAmount[cc]);
  } else if (trcCount == 0) {
    // Only the opening entry is stored: its balance is its amount, written at once.
    t.trcBalance[0] = t.trcAmount[0];
    written = runStep(*m, Module::Register, 41, [&] {
      if (int e = file->writeTransaction(t, 0, 1, trcCount)) throw KobrError(basicCodeForDos(e), 41);
    });
    if (written) *yourBalance = t.trcBalance[0];
  } else if (dateOrder()) {
    if (c < trcCount) {
      statusWindow();
      p.pieces(24, 26, {{Ink::Blink, "--"}, {Ink::Frame, " BALANCING "}, {Ink::Blink, "-->"}, {Ink::Text, "TRANSACTIONS"}});
    }
    written = runStep(*m, Module::Register, 42, [&] {
      const int last = trcCount;
      // The balances from c on go to disk in one request, all of them or none.
      std::vector<uint8_t> block;
      block.reserve(static_cast<size_t>(last - c + 1) * kRecordSize);
      for (int k = c; k <= last; ++k) {
        const auto kk = static_cast<size_t>(k);
        t.trcBalance[kk] = k == 0 ? t.trcAmount[0] : step(t.trcBalance[kk - 1], t.trcCheckNo[kk], t.trcAmount[kk]);
        const RecordBytes b = packElement(t, k);
        block.insert(block.end(), b.begin(), b.end());
      }
      if (int e = file->writeRecords(c + 1, block.data(), last - c + 1)) throw KobrError(basicCodeForDos(e), 42);
      int count = 0;
      if (int e = file->count(count)) throw KobrError(basicCodeForDos(e), 42);
      trcCount = std::clamp(count, 0, kMaxTransactions);
    });
    if (written) {
      p.at(kEntryRow, 70);
      p.print(Ink::Field, "$" + formatPicture(kBalancePicture, t.trcBalance[cc]));
      *yourBalance = t.trcBalance[static_cast<size_t>(trcCount)];
    }
  } else {
    const int from = trcFilePos[cc];
    if (from < trcCount) {
      statusWindow();
      p.pieces(24, 26, {{Ink::Blink, "--"}, {Ink::Frame, " BALANCING "}, {Ink::Blink, "-->"}, {Ink::Text, "TRANSACTIONS"}});
    }
    // Where each file position lives in the arrays.
    std::vector<int> at(static_cast<size_t>(trcCount) + 1, 0);
    for (int i = 1; i <= trcCount; ++i) {
      const int pos = trcFilePos[static_cast<size_t>(i)];
      if (pos >= 1 && pos <= trcCount && at[static_cast<size_t>(pos)] == 0) at[static_cast<size_t>(pos)] = i;
    }
    written = runStep(*m, Module::Register, 43, [&] {
      const int last = trcCount;
      int lastI = c;
      for (int pos = from; pos <= last; ++pos) {
        const int i = at[static_cast<size_t>(pos)];
        const int j = pos <= 1 ? 0 : at[static_cast<size_t>(pos - 1)];
        const auto ii = static_cast<size_t>(i);
        t.trcBalance[ii] = step(t.trcBalance[static_cast<size_t>(j)], t.trcCheckNo[ii], t.trcAmount[ii]);
        if (int e = file->writeRecord(pos + 1, packElement(t, i))) throw KobrError(basicCodeForDos(e), 43);
        lastI = i;
      }
      int count = 0;
      if (int e = file->count(count)) throw KobrError(basicCodeForDos(e), 43);
      trcCount = std::clamp(count, 0, kMaxTransactions);
      *yourBalance = t.trcBalance[static_cast<size_t>(lastI)];
    });
  }
  if (!written) rereadFile();  // the file may hold part of the change: take it as it stands
  // The opening amount and reconciled amounts make up the bank balance too.
  if (dateOrder()) computeBankBalance();
  editField = kPayeeField;
  drawRegisterScreen(false);
}

bool Register::State::storeCurrentTransaction() {
  drawEntryLine();
  const int r = dateOrder() ? curTrc + 1 : trcFilePos[static_cast<size_t>(curTrc)] + 1;
  const bool ok = runStep(*m, Module::Register, 40, [&] {
    int count = trcCount;
    if (int e = file->writeTransaction(*trc, curTrc, r, count)) throw KobrError(basicCodeForDos(e), 40);
    trcCount = std::clamp(count, 0, kMaxTransactions);
  });
  if (!ok) {
    // Skipped: the arrays must not claim what the file does not hold.
    rereadFile();
    drawRegisterScreen(false);
    return false;
  }
  if (dateOrder()) {
    const double last = trc->trcBalance[static_cast<size_t>(trcCount)];
    // A new entry stored after its amount carries a balance the header does not show yet.
    if (last != *yourBalance) {
      *yourBalance = last;
      drawYourBalance();
    }
    // A changed check number can turn a reconciled deposit into a check.
    const double bank = bankBalance;
    computeBankBalance();
    if (bankBalance != bank) drawBankBalance();
  }
  return true;
}

bool Register::State::rereadFile() {
  for (;;) {
    int records = 0;
    file->close();
    int e = readDataFile(m->dos, &m->scr, dataPath(), *trc, records);
    if (e == 0) e = file->open(dataPath());
    if (e == 0) {
      recount();
      *sortKey = kDateField;
      identityFilePos();
      *yourBalance = trc->trcBalance[static_cast<size_t>(trcCount)];
      computeBankBalance();
      curTrc = std::min(curTrc, trcCount);
      return true;
    }
    if (showFileError(e) == FileErrorChoice::Next) return false;
  }
}

void Register::State::reloadRegister() {
  curTrc = std::min(curTrc, trcCount);
  if (trcCount <= 0) {
    *yourBalance = trc->trcBalance[static_cast<size_t>(trcCount)];
    drawRegisterScreen(false);
    return;
  }
  statusWindow();
  Painter p{m->scr, m->colours};
  p.pieces(24, 26, {{Ink::Blink, "---"}, {Ink::White, " LOADING "}, {Ink::Blink, "--->"}, {Ink::Text, "TRANSACTIONS"}});
  file->close();
  int records = 0;
  // The arrays are replaced only by a whole, successful read; the order switches back to the
  // file's only then, so a failed reload never leaves permuted arrays writing by identity.
  auto fresh = std::make_unique<Transactions>(*trc);
  int e = readDataFile(m->dos, &m->scr, dataPath(), *fresh, records);
  if (e == 0) e = file->open(dataPath());
  if (e != 0) {
    showFileError(e);
    return;
  }
  *trc = *fresh;
  *sortKey = kDateField;
  identityFilePos();
  recount();
  *yourBalance = trc->trcBalance[static_cast<size_t>(trcCount)];
  computeBankBalance();
  curTrc = std::min(curTrc, trcCount);
  drawRegisterScreen(true);
}

Register::State::FileErrorChoice Register::State::showFileError(int code) {
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  Painter p{scr, c};
  std::string message;
  switch (code) {
    case -1: message = "Unable to read/write"; break;
    case 2: message = "File not Found"; break;
    case 3: message = "Path not Found"; break;
    case 4: message = "No handle available"; break;
    case 5: message = "Access Denied"; break;
    case 6: message = "Invalid Handle"; break;
    case 15: message = "Invalid Drive"; break;
    default: message = "Cannot identify Ecode error!"; break;
  }
  scr.saveScreen(*save);
  scr.beep();
  scr.drawWindow(2, 22, 49, 24, "", 3, 0, c.accentColor, 0);
  p.pieces(21, 3, {{Ink::White, "[KOBREDIT SUB-MODULE FILE ECODE ERROR]"}});
  p.pieces(23, 3, {{Ink::Blink, "--->"}, {Ink::Prompt, numberText(static_cast<long long>(code)) + "/" + message}});
  p.pieces(25, 12, {{Ink::Text, "("}, {Ink::White, "R"}, {Ink::Text, ")etry or ("}, {Ink::White, "N"},
                    {Ink::Text, ")ext or ("}, {Ink::White, "S"}, {Ink::Text, ")top"}});
  for (;;) {
    const DosKey k = scr.waitKey();
    const int ch = std::toupper(k.ch);
    if (ch == 'R' || ch == 'N') {
      file->close();
      m->dos.closeAll();
      scr.restoreScreen(*save);
      file->open(dataPath());
      int n = trcCount;
      if (file->count(n) == 0) trcCount = std::clamp(n, 0, kMaxTransactions);
      curTrc = trcCount;
      drawRegisterScreen(false);
      // The callers go on with the file and redraw again: a date or check number proposed for
      // the entry line just now must not stay in the arrays and be taken for the stored one.
      withdrawProposal();
      return ch == 'R' ? FileErrorChoice::Retry : FileErrorChoice::Next;
    }
    if (ch == 'S') {
      file->close();
      stopProgram(*m, Module::Register);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// screen

void Register::State::statusWindow() { m->scr.drawWindow(2, 24, 79, 24, "", 1, 0, m->colours.frameColor, 0); }

std::string Register::State::dateText(int i) const {
  const int date = trc->trcDate[static_cast<size_t>(i)];
  const int month = floorDiv100(date);
  const int day = date - 100 * month;
  return std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(*dataYear);
}

void Register::State::drawTransactionLine(int row, int i) {
  const auto k = static_cast<size_t>(i);
  std::string line(80, ' ');
  auto place = [&](int col, const std::string& text) {
    for (size_t n = 0; n < text.size() && col - 1 + static_cast<int>(n) < 80; ++n)
      line[static_cast<size_t>(col - 1) + n] = text[n];
  };
  place(1, numberText(static_cast<long long>(i)));
  place(9, dateText(i));
  if (trc->trcCheckNo[k] == 0) place(18, "DEPOSIT");
  else place(17, numberText(static_cast<long long>(trc->trcCheckNo[k])));
  // From the amount on the line runs on: an amount wider than its picture pushes the rest right.
  std::string tail = "$" + formatPicture(kAmountPicture, trc->trcAmount[k]);
  tail += "   ";
  std::string payee = trc->trcPayee[k].substr(0, kPayeeSize);
  payee.resize(kPayeeSize, ' ');
  tail += payee + " $" + formatPicture(kBalancePicture, trc->trcBalance[k]);
  place(28, tail);
  m->scr.writeCells(row, 1, line, textAttribute(m->colours.fieldForeground, m->colours.fieldBackground));
  m->scr.setColor(m->colours.textColor, 0);
}

void Register::State::drawEntryLine() { drawTransactionLine(kEntryRow, curTrc); }

void Register::State::drawHelpRows() {
  Painter p{m->scr, m->colours};
  for (int r = 0; r < 3; ++r) p.pieces(23 + r, 1, kHelpRows[r]);
  m->scr.setColor(m->colours.textColor, 0);
}

void Register::State::drawRegisterScreen(bool clear) {
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  Painter p{scr, c};
  if (clear) {
    scr.setColor(c.textColor, 0);
    scr.clearScreen();
  }
  // row 1: the file name
  std::string name = rtrim(*dataName);
  p.at(1, 1);
  p.print(Ink::White, *dataDrive + name + std::string(static_cast<size_t>(std::max(0, 8 - static_cast<int>(dataName->size()))), ' ') + ".DAT");
  // the frame lines around it and around the sort key
  const uint8_t fa = textAttribute(c.frameColor, 0);
  for (int col = 1; col <= 14; ++col) scr.writeCell(2, col, 0xC4, fa);
  scr.writeCell(2, 15, 0xD9, fa);
  scr.writeCell(1, 15, 0xB3, fa);
  std::string key = *sortKey;
  if (key.size() < 9) key = std::string(9 - key.size(), ' ') + key;
  p.pieces(1, 61, {{Ink::Prompt, "SORTED ON "}, {Ink::White, key}});
  scr.writeCell(1, 60, 0xB3, fa);
  scr.writeCell(2, 60, 0xC0, fa);
  for (int col = 61; col <= 79; ++col) scr.writeCell(2, col, 0xC4, fa);
  if (dateOrder()) {
    drawYourBalance();
    drawBankBalance();
    p.clearRow(3);
    p.pieces(4, 1, {{Ink::Text, kHeading}});
    p.clearRow(22);
    p.pieces(22, 1, kReconcileHint);
  } else {
    p.clearRow(1, 27, 53);
    p.pieces(1, 30, {{Ink::White, "BALANCE: $ "}, {Ink::Field, formatPicture(kHeaderPicture, *yourBalance)}});
    p.clearRow(2, 27, 53);
    p.pieces(3, 1, {{Ink::Text, kHeading}});
    p.pieces(4, 1, {{Ink::Text, std::string(80, '\xC4')}});
    p.clearRow(22);
  }
  drawHelpRows();
  positionList();
}

void Register::State::drawYourBalance() {
  Painter p{m->scr, m->colours};
  p.pieces(1, 27, {{Ink::White, "YOUR BALANCE: $ "}, {Ink::Field, formatPicture(kHeaderPicture, *yourBalance)}});
  m->scr.setColor(m->colours.textColor, 0);
}

void Register::State::drawBankBalance() {
  Painter p{m->scr, m->colours};
  p.pieces(2, 27, {{Ink::White, "BANK BALANCE: $ "}, {Ink::Field, formatPicture(kHeaderPicture, bankBalance)}});
  m->scr.setColor(m->colours.textColor, 0);
}

void Register::State::drawList(int first, int last, int firstRow) {
  for (int i = first, row = firstRow; i <= last; ++i, row += 2) drawTransactionLine(row, i);
}

void Register::State::positionList() {
  if (curTrc == 0 && !dateOrder()) curTrc = 1;
  Painter p{m->scr, m->colours};
  if (curTrc < 8) {
    if (curTrc < 0) curTrc = dateOrder() || trcCount == 0 ? 0 : 1;
    const int firstRow = 21 - 2 * curTrc;
    for (int row = 5; row <= firstRow - 2; ++row) p.clearRow(row);
    drawList(0, curTrc, firstRow);
  } else {
    drawList(curTrc - 8, curTrc, 5);
  }
  drawHelpRows();
  prepareField();
}

// ---------------------------------------------------------------------------------------------
// entering and editing

void Register::State::prepareField() {
  Transactions& t = *trc;
  const auto k = static_cast<size_t>(curTrc);
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  if (editField == kDateField) {
    savedDate = t.trcDate[k];
    if (t.trcDate[k] == 0 && curTrc != 0) t.trcDate[k] = t.trcDate[k - 1];
    const uint8_t fa = textAttribute(c.fieldForeground, c.fieldBackground);
    for (int col = 8; col <= 16; ++col) scr.writeCell(kEntryRow, col, ' ', fa);
    const int date = t.trcDate[k];
    const int month = floorDiv100(date);
    const int day = date - 100 * month;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%02d", month, day);
    editBuffer = buf;
  } else if (editField == kCheckField) {
    savedCheckNo = t.trcCheckNo[k];
    if (curTrc != 0 && curTrc >= trcCount) {
      for (int i = curTrc - 1; i >= 1; --i) {
        if (t.trcCheckNo[static_cast<size_t>(i)] > 0) {
          const int32_t prev = t.trcCheckNo[static_cast<size_t>(i)];
          t.trcCheckNo[k] = prev == std::numeric_limits<int32_t>::max() ? prev : prev + 1;
          break;
        }
      }
    }
    if (t.trcCheckNo[k] > kMaxCheckNo) {
      scr.beep();
      scr.put(kEntryRow, 18, c.fieldForeground, c.accentColor, "LIMIT!  ");
      scr.waitSeconds(3);
      scr.setColor(c.textColor, 0);
      t.trcCheckNo[k] = kMaxCheckNo;
    }
    editBuffer = t.trcCheckNo[k] <= 0 ? "DEPOSIT" : std::to_string(t.trcCheckNo[k]);
  } else if (editField == kAmountField) {
    editBuffer = formatPicture(kAmountPicture, t.trcAmount[k]);
  } else {
    editBuffer = upper(t.trcPayee[k]);
  }
}

// Any change made to the element only for showing the field (a date taken from above, a
// proposed or capped check number) goes back when the field is left without Enter, so the
// arrays keep agreeing with the file.
void Register::State::withdrawProposal() {
  const auto k = static_cast<size_t>(curTrc);
  if (editField == kCheckField) trc->trcCheckNo[k] = savedCheckNo;
  else if (editField == kDateField) trc->trcDate[k] = savedDate;
}

void Register::State::nextField() {
  editField = kFields[(fieldIndex() + 1) % 4].name;
  prepareField();
}

void Register::State::tabField() {
  Painter p{m->scr, m->colours};
  if (editField == kDateField) {
    p.at(kEntryRow, 8);
    p.print(Ink::Field, " " + dateText(curTrc));
  } else if (editField == kCheckField && curTrc >= trcCount) {
    const int32_t n = trc->trcCheckNo[static_cast<size_t>(curTrc)];
    if (n == 0) p.at(kEntryRow, 18), p.print(Ink::Field, "DEPOSIT");
    else p.at(kEntryRow, 17), p.print(Ink::Field, numberText(static_cast<long long>(n)));
  }
  m->scr.setColor(m->colours.textColor, 0);
  nextField();
}

bool Register::State::acceptField() {
  Transactions& t = *trc;
  const auto k = static_cast<size_t>(curTrc);
  if (editField == kDateField) {
    std::string text = rtrim(editBuffer);
    if (text.size() <= 2) {
      const size_t b = text.find_first_not_of(' ');
      const std::string first = b == std::string::npos ? "" : text.substr(b, 1);
      const std::string last = text.empty() ? "" : text.substr(text.size() - 1);
      text = first + "0" + last;
    }
    const int16_t before = savedDate;
    bool ok = runStep(*m, Module::Register, 30, [&] {
      const double v = std::nearbyint(textValue(text));
      if (!(v >= -32768 && v <= 32767)) throw KobrError(6, 30);
      t.trcDate[k] = static_cast<int16_t>(v);
    });
    if (!ok) {
      t.trcDate[k] = before;
      drawEntryLine();
      prepareField();
      return true;
    }
    if (!storeCurrentTransaction()) return false;
    nextField();
  } else if (editField == kCheckField) {
    bool ok = runStep(*m, Module::Register, 31, [&] {
      const double v = std::nearbyint(textValue(editBuffer));
      if (!(v >= -2147483648.0 && v <= 2147483647.0)) throw KobrError(6, 31);
      t.trcCheckNo[k] = static_cast<int32_t>(v);
    });
    if (!ok) {
      t.trcCheckNo[k] = savedCheckNo;
      drawEntryLine();
      prepareField();
      return true;
    }
    if (!storeCurrentTransaction()) return false;
    nextField();
  } else if (editField == kAmountField) {
    std::string text = editBuffer;
    const size_t pct = text.find_first_not_of(' ');
    if (pct != std::string::npos && text[pct] == '%') text.erase(pct, 1);  // an overflowing amount shown whole
    const double before = t.trcAmount[k];
    bool ok = runStep(*m, Module::Register, 32, [&] {
      const double v = textValue(text);
      if (!std::isfinite(v)) throw KobrError(6, 32);
      t.trcAmount[k] = v;
    });
    if (!ok) {
      t.trcAmount[k] = before;
      prepareField();
      return true;
    }
    // the entry line with the new amount, then the balances
    drawEntryLine();
    rebalanceFrom(curTrc);
  } else {
    t.trcPayee[k] = upper(rtrim(editBuffer)).substr(0, kPayeeSize);
    if (!storeCurrentTransaction()) return false;
    editField = kDateField;
    keyDown();
  }
  return true;
}

void Register::State::newEntry() {
  Transactions& t = *trc;
  const auto k = static_cast<size_t>(curTrc);
  t.trcDate[k] = t.trcDate[k - 1];
  t.trcCheckNo[k] = 0;
  t.trcAmount[k] = 0;
  t.trcPayee[k].clear();
  t.trcBalance[k] = t.trcBalance[k - 1] + 0;
}

void Register::State::keyDown() {
  Painter p{m->scr, m->colours};
  const int next = curTrc + 1;
  if (!dateOrder()) {
    curTrc = std::min(next, trcCount);
    positionList();
    return;
  }
  if (next > kMaxTransactions) {
    m->scr.beep();
    statusWindow();
    p.pieces(24, 7, {{Ink::Text, "MAXIMUM NO.("}, {Ink::White, "1000"},
                     {Ink::Text, ") OF TRANSACTIONS HAS BEEN REACHED FOR THIS FILE"}});
    m->scr.waitSeconds(5);
    drawHelpRows();
    prepareField();
    return;
  }
  if (next > trcCount + 1) {
    drawHelpRows();
    prepareField();
    return;
  }
  curTrc = next;
  if (next == trcCount + 1) newEntry();
  positionList();
}

// ---------------------------------------------------------------------------------------------
// insert and delete

void Register::State::insertOrDelete(bool insert) {
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  Painter p{scr, c};
  if (curTrc == 0 || trcCount == 0) {
    *yourBalance = trc->trcBalance[static_cast<size_t>(trcCount)];
    drawRegisterScreen(false);
    return;
  }
  curTrc = std::min(curTrc, trcCount);
  if (!dateOrder()) {
    drawRegisterScreen(false);
    return;
  }
  const int T = curTrc;
  const std::string word = insert ? "INSERT" : "DELETE";
  statusWindow();
  p.pieces(24, 20, {{Ink::Prompt, "Are You Sure? ("}, {Ink::White, "Y/N"}, {Ink::Prompt, ") TO "}, {Ink::White, word},
                    {Ink::Prompt, " ------>"}, {Ink::Field, formatPicture(" #### ", T)}});
  for (;;) {
    const DosKey k = scr.waitKey();
    const int ch = std::toupper(k.ch);
    if (ch == 'N' || ch == 27) {
      drawRegisterScreen(false);
      return;
    }
    if (ch == 'Y') break;
  }
  statusWindow();
  p.pieces(24, 28, {{Ink::Blink, "---"}, {Ink::Frame, insert ? " INSERTING " : " DELETING "},
                    {Ink::Blink, insert ? "----->" : "------>"}, {Ink::Field, formatPicture(" #### ", T)}});

  long long size = 0;
  file->fileSize(size);
  if (size == 0) {
    drawRegisterScreen(false);
    return;
  }
  const int oldCount = static_cast<int>(std::llrint(static_cast<double>(size) / kRecordSize));
  if (insert && oldCount + 1 > kMaxRecords) {
    scr.beep();
    statusWindow();
    p.pieces(24, 22, {{Ink::Prompt, "THIS INSERT WILL"}, {Ink::Blink, " EXCEEDED"}, {Ink::Prompt, " THE"},
                      {Ink::White, " 1000 LIMIT!"}});
    scr.waitSeconds(4);
    drawRegisterScreen(false);
    return;
  }
  file->close();
  // the whole data file into the first buffer
  std::vector<uint8_t> oldBlock(static_cast<size_t>(oldCount) * kRecordSize, 0);
  int h = 0, err = 0;
  m->dos.dosOpen(dataPath(), 0, 0, h, err);
  if (err == 0) {
    int32_t done = 0;
    m->dos.dosRead(h, oldBlock.data(), static_cast<int32_t>(std::min<long long>(size, static_cast<long long>(oldBlock.size()))), done, err);
    scr.locate(25, 1);
    scr.setColor(c.textColor, 0);
    scr.printNumber(static_cast<long long>(done));
    m->dos.dosClose(h);
  }
  if (err != 0) {
    showFileError(err);
    return;
  }
  auto rec = [](std::vector<uint8_t>& b, int r) { return b.data() + static_cast<size_t>(r - 1) * kRecordSize; };
  const int n = insert ? oldCount + 1 : oldCount - 1;
  std::vector<uint8_t> block(static_cast<size_t>(std::max(n, 0)) * kRecordSize, 0);
  if (insert) {
    for (int r = 1; r <= n; ++r) {
      if (r <= T) std::copy_n(rec(oldBlock, r), kRecordSize, rec(block, r));
      else if (r > T + 1) std::copy_n(rec(oldBlock, r - 1), kRecordSize, rec(block, r));
    }
    const TransactionRecord before = unpackRecord(rec(oldBlock, T));
    TransactionRecord fresh;
    fresh.date = before.date;
    fresh.checkNo = 0;
    fresh.amount = 0;
    fresh.payee = "INSERTED ENTRY" + std::string(14, ' ');
    fresh.balance = before.balance;
    const RecordBytes b = packRecord(fresh);
    std::copy(b.begin(), b.end(), rec(block, T + 1));
  } else {
    for (int r = 1; r <= n; ++r) std::copy_n(rec(oldBlock, r <= T ? r : r + 1), kRecordSize, rec(block, r));
    for (int r = T + 1; r <= n; ++r) {
      TransactionRecord cur = unpackRecord(rec(block, r));
      const TransactionRecord prev = unpackRecord(rec(block, r - 1));
      cur.balance = step(prev.balance, cur.checkNo, cur.amount);
      const RecordBytes b = packRecord(cur);
      std::copy(b.begin(), b.end(), rec(block, r));
    }
  }
  bool replaced = false;
  err = rewriteDataFile(m->dos, &scr, *file, *dataDrive, *dataName, block, &replaced);
  if (err != 0) showFileError(err);
  if (err != 0 && !replaced) {
    rereadFile();
    drawRegisterScreen(true);
    return;
  }
  // The new file is in place (if only reopening it failed, the box has reopened it).
  curTrc = T;
  if (!rereadFile()) {
    // The new file could not be read back, but it holds exactly the records just written:
    // take them, so no later write goes by the old order into the new file.
    for (int r = 1; r <= n; ++r) unpackElement(rec(block, r), *trc, r - 1);
    trcCount = n - 1;
    *sortKey = kDateField;
    identityFilePos();
    *yourBalance = trc->trcBalance[static_cast<size_t>(trcCount)];
    computeBankBalance();
    curTrc = std::min(T, trcCount);
  }
  drawRegisterScreen(true);
}

// ---------------------------------------------------------------------------------------------
// sort

void Register::State::sortMenu() {
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  Painter p{scr, c};
  if (trcCount == 0) {
    *yourBalance = trc->trcBalance[static_cast<size_t>(trcCount)];
    drawRegisterScreen(false);
    return;
  }
  const int entry = curTrc;
  curTrc = std::min(curTrc, trcCount);
  scr.saveScreen(*save);
  auto back = [&] {
    scr.restoreScreen(*save);
    drawHelpRows();
    // The entry line must show the transaction curTrc now names, or the field left on it
    // (a new entry's) would be written onto the one above.
    if (curTrc != entry) positionList();
  };
  scr.drawWindow(29, 10, 59, 17, "", 2, 0, c.accentColor, 0);
  p.pieces(9, 30, {{Ink::White, "[KEY FIELDS TO SORT]"}});
  const char* names[] = {kDateField, kCheckField, kAmountField, kPayeeField};
  for (int i = 0; i < 4; ++i)
    p.pieces(11 + i, 33, {{Ink::White, std::to_string(i + 1)}, {Ink::Text, " = Sort on "}, {Ink::White, names[i]}});
  p.pieces(16, 34, {{Ink::Prompt, "Enter Choice ("}, {Ink::White, "1-4"}, {Ink::Prompt, "):"}, {Ink::Field, " "}});
  std::string chosen;
  for (;;) {
    scr.locate(16, 53, true);
    const DosKey k = scr.waitKey();
    scr.showCursor(false);
    if (k.ch == '1') {
      scr.beep();
      scr.drawWindow(29, 10, 59, 17, "", 2, 0, c.accentColor, 0);
      p.pieces(11, 40, {{Ink::White, "WARNING!"}});
      p.pieces(13, 32, {{Ink::Prompt, "\""}, {Ink::White, "DATE"}, {Ink::Prompt, "\" Sort will"}, {Ink::White, " REWRITE"}});
      p.pieces(14, 35, {{Ink::Prompt, "Data File to Disk!"}});
      p.pieces(16, 35, {{Ink::Prompt, "Are You Sure? ("}, {Ink::White, "Y/N"}, {Ink::Prompt, ")"}});
      for (;;) {
        const DosKey a = scr.waitKey();
        const int ch = std::toupper(a.ch);
        if (ch == 'N' || ch == 27) {
          back();
          return;
        }
        if (ch == 'Y') break;
      }
      chosen = kDateField;
      break;
    }
    if (k.ch >= '2' && k.ch <= '4') {
      chosen = names[k.ch - '1'];
      break;
    }
    if (k.ch == 27 || k.ch == 13) {
      back();
      return;
    }
  }
  scr.restoreScreen(*save);
  sortOn(chosen);
}

void Register::State::sortOn(const std::string& key) {
  Transactions& t = *trc;
  Painter p{m->scr, m->colours};
  *sortKey = key;
  statusWindow();
  const int len = 17 + static_cast<int>(key.size());
  const int col = 2 + static_cast<int>(std::nearbyint((80 - len) / 2.0));
  p.pieces(24, col, {{Ink::White, "SORTING"}, {Ink::Blink, " -->"}, {Ink::Text, " ON \""}, {Ink::White, key}, {Ink::Text, "\""}});

  const bool inMemory = key != kDateField;
  auto exchange = [&](int a, int b) { swapElements(a, b, inMemory); };
  auto byDate = [&](int a, int b) { return t.trcDate[static_cast<size_t>(a)] > t.trcDate[static_cast<size_t>(b)]; };
  auto byCheck = [&](int a, int b) { return t.trcCheckNo[static_cast<size_t>(a)] > t.trcCheckNo[static_cast<size_t>(b)]; };
  auto byAmount = [&](int a, int b) { return t.trcAmount[static_cast<size_t>(a)] > t.trcAmount[static_cast<size_t>(b)]; };
  auto byPayee = [&](int a, int b) {
    const std::string& x = t.trcPayee[static_cast<size_t>(a)];
    const std::string& y = t.trcPayee[static_cast<size_t>(b)];
    return std::lexicographical_compare(y.begin(), y.end(), x.begin(), x.end(), [](char u, char v) {
      return static_cast<unsigned char>(u) < static_cast<unsigned char>(v);
    });
  };
  // The first run of deposits (check number 0) starting at `from`, ordered by date.
  auto depositsByDate = [&](int from) {
    int n = 0;
    while (from + n <= trcCount && t.trcCheckNo[static_cast<size_t>(from + n)] == 0) ++n;
    if (n > 1) exchangeSort(from - 1, n, byDate, exchange);
  };

  const int n = trcCount;
  if (key == kDateField) {
    dateSort();
    return;
  }
  if (key == kCheckField) {
    exchangeSort(0, n, byCheck, exchange);
    depositsByDate(1);
  } else if (key == kAmountField) {
    exchangeSort(0, n, byAmount, exchange);
  } else {
    exchangeSort(0, n, byPayee, exchange);
    // Group by the first character (the category letter) and order each group by check number.
    auto firstChar = [&](int i) {
      const std::string& s = t.trcPayee[static_cast<size_t>(i)];
      return s.empty() ? -1 : std::toupper(static_cast<unsigned char>(s[0]));
    };
    std::vector<int> codes{32};
    for (int ch = 48; ch <= 57; ++ch) codes.push_back(ch);
    for (int ch = 65; ch <= 90; ++ch) codes.push_back(ch);
    std::array<int16_t, 91> start{}, count{};
    int pos = 1;
    for (int code : codes) {
      int found = 0;
      for (int i = pos; i <= n; ++i)
        if (firstChar(i) == code) {
          found = i;
          break;
        }
      if (found == 0) continue;
      pos = found;
      int cnt = 0;
      while (pos <= n && firstChar(pos) == code) ++cnt, ++pos;
      start[static_cast<size_t>(code)] = static_cast<int16_t>(found);
      count[static_cast<size_t>(code)] = static_cast<int16_t>(cnt);
    }
    for (int code : codes)
      if (count[static_cast<size_t>(code)] > 1)
        exchangeSort(start[static_cast<size_t>(code)] - 1, count[static_cast<size_t>(code)], byCheck, exchange);
    for (int i = 1; i <= n; ++i)
      if (t.trcCheckNo[static_cast<size_t>(i)] == 0) {
        depositsByDate(i);
        break;
      }
  }
  drawRegisterScreen(false);
}

void Register::State::dateSort() {
  Transactions& t = *trc;
  Screen& scr = m->scr;
  Painter p{scr, m->colours};
  auto exchange = [&](int a, int b) { swapElements(a, b, false); };
  auto byDate = [&](int a, int b) { return t.trcDate[static_cast<size_t>(a)] > t.trcDate[static_cast<size_t>(b)]; };
  auto byCheck = [&](int a, int b) { return t.trcCheckNo[static_cast<size_t>(a)] > t.trcCheckNo[static_cast<size_t>(b)]; };
  const int n = trcCount;
  // The arrays as they stand, in case the file keeps its old order and cannot be read again.
  const auto unsorted = std::make_unique<Transactions>(t);
  exchangeSort(0, n, byDate, exchange);
  // Within each day, by check number (deposits, 0, before checks). Every run of one date from
  // 1/1 on is grouped, dates past the last day of the year included.
  for (int i = 1; i <= n;) {
    int j = i;
    while (j + 1 <= n && t.trcDate[static_cast<size_t>(j + 1)] == t.trcDate[static_cast<size_t>(i)]) ++j;
    if (t.trcDate[static_cast<size_t>(i)] >= 101 && j > i) exchangeSort(i - 1, j - i + 1, byCheck, exchange);
    i = j + 1;
  }
  long long size = 0;
  file->fileSize(size);
  int records = static_cast<int>(std::min<long long>(std::llrint(static_cast<double>(size) / kRecordSize), kMaxRecords));
  if (records <= 0) {
    drawRegisterScreen(false);
    return;
  }
  file->close();
  statusWindow();
  p.pieces(24, 27, {{Ink::Blink, "----"}, {Ink::Frame, " BALANCING "}, {Ink::Blink, "--->"}, {Ink::Text, " FILE"}});
  std::vector<uint8_t> block(static_cast<size_t>(records) * kRecordSize);
  for (int r = 0; r < records; ++r) {
    const auto k = static_cast<size_t>(r);
    t.trcBalance[k] = r == 0 ? t.trcAmount[0] : step(t.trcBalance[k - 1], t.trcCheckNo[k], t.trcAmount[k]);
    const RecordBytes b = packElement(t, r);
    std::copy(b.begin(), b.end(), block.begin() + static_cast<long>(k * kRecordSize));
  }
  bool replaced = false;
  const int err = rewriteDataFile(m->dos, &scr, *file, *dataDrive, *dataName, block, &replaced);
  if (err != 0) showFileError(err);
  if (err != 0 && !replaced) {
    // The arrays hold the new order, the file still the old: read it again, and when even that
    // fails put the arrays back as the file holds them, so nothing is written by the new order.
    if (!rereadFile()) {
      for (int i = 0; i <= trcCount; ++i) {
        const auto to = static_cast<size_t>(trcFilePos[static_cast<size_t>(i)]);
        const auto k = static_cast<size_t>(i);
        t.trcDate[to] = unsorted->trcDate[k];
        t.trcCheckNo[to] = unsorted->trcCheckNo[k];
        t.trcAmount[to] = unsorted->trcAmount[k];
        t.trcPayee[to] = unsorted->trcPayee[k];
        t.trcBalance[to] = unsorted->trcBalance[k];
      }
      identityFilePos();
      *yourBalance = t.trcBalance[static_cast<size_t>(trcCount)];
      computeBankBalance();
    }
    drawRegisterScreen(true);
    return;
  }
  // The new file is in place and holds what the arrays hold.
  recount();
  *yourBalance = t.trcBalance[static_cast<size_t>(trcCount)];
  identityFilePos();
  computeBankBalance();
  drawRegisterScreen(true);
}

// ---------------------------------------------------------------------------------------------
// find, goto, reconcile

void Register::State::findPhrase() {
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  Painter p{scr, c};
  auto leave = [&] {
    p.clearRow(22);
    p.pieces(22, 1, kReconcileHint);
    drawHelpRows();
  };
  auto searchingLine = [&] {
    p.pieces(23, 3, {{Ink::Text, "SEARCHING "}, {Ink::White, "[" + editField + "]"}});
  };
  scr.drawWindow(2, 23, 79, 24, "", 1, 0, c.frameColor, 0);
  p.pieces(22, 3, {{Ink::Text, "SEARCHING "}, {Ink::White, "[" + editField + "]"}});
  p.pieces(25, 4, {{Ink::White, " RETURN"}, {Ink::Prompt, " = Search Forward * "}, {Ink::White, "Alt-B"},
                   {Ink::Prompt, " = Search Backward * "}, {Ink::White, "Esc"}, {Ink::Prompt, " = Back to Entry "}});
  p.pieces(23, 14, {{Ink::Prompt, "ENTER"}, {Ink::White, " PHRASE"}, {Ink::Prompt, " TO SEARCH:"}, {Ink::Field, std::string(28, ' ')}});
  int code = 0;
  for (;;) {
    scr.locate(23, 37, true);
    std::string carry;
    std::string text = searchPhrase;
    code = 0;
    INPSTR(*m, text, carry, code, c.fieldForeground, c.fieldBackground, c.fieldForeground, c.fieldBackground, 28, 23, 37, 0,
           0, 0, 0);
    searchPhrase = upper(rtrim(text));
    if (code == key::kEnter || code == key::kAltB) break;
    if (code == key::kEsc) {
      leave();
      return;
    }
  }
  const bool forward = code == key::kEnter;
  p.clearRow(22);
  statusWindow();
  searchingLine();
  std::string padded = searchPhrase;
  if (padded.size() < 28) padded.resize(28, ' ');
  p.pieces(24, 24, {{Ink::Prompt, "FINDING"}, {Ink::Blink, " ---> "}, {Ink::Text, "\""}, {Ink::White, padded}, {Ink::Text, "\""}});
  const Transactions& t = *trc;
  auto fieldText = [&](int i) -> std::string {
    const auto k = static_cast<size_t>(i);
    if (editField == kDateField) return std::to_string(t.trcDate[k]);
    if (editField == kCheckField) return std::to_string(t.trcCheckNo[k]);
    if (editField == kAmountField) return formatPicture(kAmountPicture, t.trcAmount[k]);
    return upper(t.trcPayee[k]);
  };
  int found = -1;
  const int from = forward ? curTrc + 1 : curTrc - 1;
  const int to = forward ? trcCount : 1;
  const int dir = forward ? 1 : -1;
  for (int i = from; forward ? i <= to : i >= to; i += dir) {
    if (auto k = scr.pollKey(); k && k->ch == 27) {
      leave();
      return;
    }
    if (fieldText(i).find(searchPhrase) != std::string::npos) {
      found = i;
      break;
    }
  }
  if (found < 0) {
    statusWindow();
    searchingLine();
    scr.beep();
    p.pieces(24, 32, {{Ink::White, searchPhrase}, {Ink::Blink, " ---->"}, {Ink::Text, " NOT FOUND"}});
    scr.waitSeconds(3);
  } else {
    curTrc = found;
    p.clearRow(22);
  }
  drawRegisterScreen(false);
}

void Register::State::gotoTransaction() {
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  Painter p{scr, c};
  std::string text;
  const int entry = curTrc;
  for (;;) {
    p.clearRow(23);
    p.pieces(23, 1, {{Ink::White, "ENTER TRANSACTION NUMBER:"}});
    std::string carry;
    int code = 0;
    INPSTR(*m, text, carry, code, c.fieldForeground, c.fieldBackground, c.fieldForeground, c.fieldBackground, 4, 23, 26, 1, 0, 0, 0);
    if (code == key::kEnter) {
      const double v = std::nearbyint(textValue(text));
      if (v <= trcCount) {
        curTrc = v < -1 ? -1 : static_cast<int>(v);
        drawRegisterScreen(false);
        return;
      }
      curTrc = trcCount;
      text = std::to_string(trcCount);
      continue;
    }
    if (code == key::kEsc) {
      drawHelpRows();
      // A number past the last one moved curTrc: the entry line follows it.
      if (curTrc != entry) positionList();
      return;
    }
    text.clear();
  }
}

void Register::State::reconcile(bool mark) {
  if (!dateOrder() || trcCount <= 0) return;
  Painter p{m->scr, m->colours};
  std::string& payee = trc->trcPayee[static_cast<size_t>(curTrc)];
  const std::string before = payee;
  std::string head = payee.substr(0, 27);
  head.resize(27, ' ');
  payee = head + (mark ? std::string(1, kReconciledMark) : std::string(" "));
  if (!storeCurrentTransaction()) return;
  statusWindow();
  p.pieces(24, 24, {{Ink::Blink, "--"}, {Ink::Frame, " RECONCILING "}, {Ink::Blink, "-->"}, {Ink::Text, "TRANSACTIONS"}});
  computeBankBalance();
  drawBankBalance();
  drawHelpRows();
  m->scr.setColor(m->colours.textColor, 0);
  prepareField();
}

}  // namespace kobr

// The keystroke soak: random keys, weighted towards the keys each screen takes, through the
// whole program on the scripted console. Before every key the program waits for, the data file
// is checked against the program's state:
//   - it holds trcCount + 1 whole records, each equal to its array element (in file order,
//     through the register's file positions when the arrays are in another order);
//   - after every rewrite through the scratch file, the new file is what the command makes of
//     the old one: a date sort keeps every transaction, puts them in date order and balances
//     them all; an insert adds the empty entry; a delete takes one record out and balances
//     the rest;
//   - no file outside the working directory is looked up, read or written;
//   - no file but the data file is open, and the cursor is on the screen.
// The program starts again whenever it ends (exit or Stop). Three runs: plain keys; keys on a
// disk that fails now and then; keys from a file a few transactions short of full.
//
// KOBR_SOAK_KEYS sets the number of keys of the plain run (100000 by default; the failing-disk
// run takes a quarter of it, the full-file run a tenth), KOBR_SOAK_SEED the seed. A failure
// names the key, the last keys typed and the screen, and repeats with the same seed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "categories/catfiles.h"
#include "hardening/harness.h"
#include "register/register_state.h"
#include "shell/kobr18.h"
#include "support/flow.h"

namespace kobr {
namespace {

struct SoakDone {};

struct Weighted {
  std::string script;  // one key in the key-script language
  int weight;
};

// A pool of keys to draw from with their weights.
class Pool {
 public:
  Pool(std::initializer_list<Weighted> keys) {
    for (const Weighted& w : keys) add(w.script, w.weight);
  }
  Pool& add(const std::string& script, int weight) {
    keys_.push_back(parseKeyScript(script).at(0));
    total_ += weight;
    cumulative_.push_back(total_);
    return *this;
  }
  Pool& addEach(const std::string& chars, int weight) {
    for (char ch : chars) add(ch == '<' ? "<lt>" : std::string(1, ch), weight);
    return *this;
  }
  DosKey draw(std::mt19937_64& rng) const {
    const int r = static_cast<int>(rng() % static_cast<uint64_t>(total_));
    size_t i = 0;
    while (cumulative_[i] <= r) ++i;
    return keys_[i];
  }

 private:
  std::vector<DosKey> keys_;
  std::vector<int> cumulative_;
  int total_ = 0;
};

const std::string kDigits = "0123456789";
const std::string kLetters = "abcdefghijklmnopqrstuvwxyz";

// The screens the soak tells apart, and the keys each of them takes.
enum class Place { ErrorBox, MainMenu, Register, SortMenu, Confirm, DrivePrompt, FileList, CategoryMenu, Other };

const Pool& poolFor(Place p) {
  static const Pool errorBox = Pool{{"r", 8}, {"n", 5}, {"m", 2}, {"s", 1}, {"<Esc>", 1}, {"<A-F1>", 1}};
  static const Pool mainMenu = Pool{{"1", 40}, {"2", 8}, {"3", 6}, {"4", 6}, {"5", 2}, {"6", 3},
                                    {"7", 1},  {"b", 1}, {"r", 1}, {"e", 1}, {"x", 1}, {"<Esc>", 1}};
  static const Pool reg =
      Pool{{"<Enter>", 16}, {"<Tab>", 10},  {"<Down>", 8}, {"<Up>", 5},   {"<PgUp>", 2}, {"<PgDn>", 2}, {"<F9>", 2},
           {"<F10>", 3},    {"<F1>", 2},    {"<F2>", 2},   {"<A-G>", 1},  {"<A-F>", 1},  {"<A-R>", 1},  {"<A-I>", 2},
           {"<A-D>", 2},    {"<A-S>", 3},   {"<A-C>", 1},  {"<A-M>", 1},  {"<Esc>", 2},  {"<C-y>", 3},  {"<BS>", 2},
           {"<Left>", 1},   {"<Right>", 1}, {"<Del>", 1},  {"<Home>", 1}, {"<End>", 1},  {"-", 2},      {".", 3}}
          .addEach(kDigits, 4)
          .addEach(kLetters, 1);
  static const Pool sortMenu =
      Pool{{"1", 4}, {"2", 3}, {"3", 3}, {"4", 3}, {"y", 4}, {"n", 1}, {"<Esc>", 1}, {"<Enter>", 1}};
  static const Pool confirm = Pool{{"y", 6}, {"n", 2}, {"<Esc>", 1}, {"x", 1}};
  static const Pool drive = Pool{{"c", 10}, {"a", 1}, {"b", 1}, {"<Esc>", 1}, {"<Enter>", 1}, {"d", 1}};
  static const Pool fileList = Pool{{"<Enter>", 12}, {"<Up>", 3}, {"<Down>", 3}, {"<Esc>", 2}, {"<BS>", 1}, {"<C-y>", 1}}
                                   .addEach(kDigits, 1)
                                   .addEach(kLetters, 1);
  static const Pool categoryMenu =
      Pool{{"<Enter>", 10}, {"<Up>", 2}, {"<Down>", 2}, {"<Esc>", 3}, {"<BS>", 1}}.addEach("hjk", 1);
  static const Pool other = Pool{{"<Enter>", 8}, {"<Esc>", 6}, {"y", 4},      {"n", 4},      {"s", 2},      {"l", 2},
                                 {"m", 2},       {"<Up>", 1},  {"<Down>", 1}, {"<PgUp>", 1}, {"<PgDn>", 1}, {"<F9>", 1},
                                 {"<F10>", 1},   {"<Tab>", 1}, {"<A-P>", 1},  {"<A-I>", 1},  {"<A-D>", 1},  {"<F1>", 1}}
                                .addEach(kDigits, 1)
                                .addEach("abcdefgh", 1);
  switch (p) {
    case Place::ErrorBox: return errorBox;
    case Place::MainMenu: return mainMenu;
    case Place::Register: return reg;
    case Place::SortMenu: return sortMenu;
    case Place::Confirm: return confirm;
    case Place::DrivePrompt: return drive;
    case Place::FileList: return fileList;
    case Place::CategoryMenu: return categoryMenu;
    case Place::Other: break;
  }
  return other;
}

bool shows(const Console& c, int row, int col, const std::string& text) {
  const uint8_t* cells = c.cells().data() + cellOffset(row, col);
  for (size_t i = 0; i < text.size(); ++i)
    if (cells[2 * i] != static_cast<uint8_t>(text[i])) return false;
  return true;
}

bool registerOnScreen(const Console& c) {
  return shows(c, 3, 1, " TRC#    DATE   CHECK#") || shows(c, 4, 1, " TRC#    DATE   CHECK#");
}

Place placeOf(const Console& c) {
  if (test::errorBoxOnScreen(c)) return Place::ErrorBox;
  if (shows(c, 5, 13, "MAIN MENU")) return Place::MainMenu;
  if (shows(c, 9, 30, "[KEY FIELDS TO SORT]")) return Place::SortMenu;
  if (shows(c, 11, 40, "WARNING!")) return Place::Confirm;
  if (test::rowText(c, 24).find("Are You Sure? (Y/N) TO") != std::string::npos) return Place::Confirm;
  if (registerOnScreen(c)) return Place::Register;
  if (shows(c, 2, 3, "ENTER DRIVE")) return Place::DrivePrompt;
  if (shows(c, 2, 3, "Use ")) return Place::FileList;
  if (shows(c, 3, 28, " CATEGORY SELECTION MENU ")) return Place::CategoryMenu;
  return Place::Other;
}

std::string keyName(const DosKey& k) {
  if (!k.extended()) {
    if (k.ch == 13) return "<Enter>";
    if (k.ch == 27) return "<Esc>";
    if (k.ch == 8) return "<BS>";
    if (k.ch == 9) return "<Tab>";
    if (k.ch < 32) return "<C-" + std::string(1, static_cast<char>(k.ch + 96)) + ">";
    return std::string(1, static_cast<char>(k.ch));
  }
  return "<scan " + std::to_string(k.scan) + ">";
}

long long envNumber(const char* name, long long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoll(v, nullptr, 10) : fallback;
}

// The keys of a soak, made up as the program asks: each drawn from the pool of the screen it
// is typed into, after the checks. Now and then (one poll in KOBR_SOAK_TYPEAHEAD, 64 by
// default) a key is typed ahead, as while a search or report runs.
class SoakKeys {
 public:
  SoakKeys(uint64_t seed, long long keys) : rng_(seed), budget_(keys) {}
  void drive(HeadlessConsole& con, std::function<void(Place)> beforeKey) {
    con.onWait = [this, &con, beforeKey]() -> std::optional<DosKey> {
      const Place place = placeOf(con);
      beforeKey(place);
      return give(poolFor(place).draw(rng_));
    };
    con.pollWith([this]() -> std::optional<DosKey> {
      if (rng_() % typeAhead_ != 0) return std::nullopt;
      return give(rng_() % 2 ? parseKeyScript("<Esc>")[0] : parseKeyScript("x")[0]);
    });
  }

  long long given() const { return given_; }
  std::string recentKeys() const {
    std::string s;
    for (const DosKey& k : recent_) s += keyName(k);
    return s;
  }

 private:
  DosKey give(DosKey k) {
    if (given_ >= budget_) throw SoakDone{};
    ++given_;
    recent_.push_back(k);
    if (recent_.size() > 60) recent_.pop_front();
    return k;
  }
  uint64_t typeAhead_ = static_cast<uint64_t>(std::max(1LL, envNumber("KOBR_SOAK_TYPEAHEAD", 64)));
  std::mt19937_64 rng_;
  long long budget_;
  long long given_ = 0;
  std::deque<DosKey> recent_;
};

// What a record holds apart from its balance.
using Entry = std::tuple<int16_t, int32_t, std::string, std::string>;  // date, check, amount bytes, payee
Entry entryOf(const TransactionRecord& r) {
  std::string amount(sizeof r.amount, '\0');
  std::memcpy(amount.data(), &r.amount, sizeof r.amount);
  return {r.date, r.checkNo, amount, r.payee};
}

// The rewrite that turned `before` into `after`, checked against what the commands make.
std::string checkRewrite(const std::string& before, const std::string& after) {
  const auto o = test::recordsOf(before), n = test::recordsOf(after);
  if (o.empty() || n.empty()) return "";
  if (n.size() == o.size()) {
    // the date sort: the same transactions, in date order, every balance by the rule
    std::multiset<Entry> a, b;
    for (size_t k = 1; k < o.size(); ++k) a.insert(entryOf(o[k]));
    for (size_t k = 1; k < n.size(); ++k) b.insert(entryOf(n[k]));
    if (a != b) return "the date sort lost or changed a transaction";
    for (size_t k = 2; k < n.size(); ++k)
      if (n[k].date < n[k - 1].date) return "after the date sort record " + std::to_string(k + 1) + " is out of date order";
    if (int r = test::firstBalanceBreak(n))
      return "after the date sort the balance of record " + std::to_string(r) + " is wrong";
    return "";
  }
  if (n.size() == o.size() + 1) {
    size_t t = 0;
    while (t < o.size() && before.compare(t * kRecordSize, kRecordSize, after, t * kRecordSize, kRecordSize) == 0) ++t;
    if (t == 0) return "the insert changed the opening record";
    if (before.compare(t * kRecordSize, std::string::npos, after, (t + 1) * kRecordSize, std::string::npos) != 0)
      return "the insert changed the records after the new entry";
    const TransactionRecord& e = n[t];
    if (e.checkNo != 0 || e.amount != 0 || e.payee != "INSERTED ENTRY              " || e.date != n[t - 1].date ||
        std::memcmp(&e.balance, &n[t - 1].balance, sizeof e.balance) != 0)
      return "the inserted entry at record " + std::to_string(t + 1) + " is not the empty entry";
    return "";
  }
  if (n.size() + 1 == o.size()) {
    size_t t = 0;
    while (t < n.size() && before.compare(t * kRecordSize, kRecordSize, after, t * kRecordSize, kRecordSize) == 0) ++t;
    if (t == 0) return "the delete changed the opening record";
    for (size_t k = t; k < n.size(); ++k)
      if (entryOf(n[k]) != entryOf(o[k + 1])) return "the delete moved the wrong records";
    if (int r = test::firstBalanceBreak(n, t))
      return "after the delete the balance of record " + std::to_string(r) + " is wrong";
    return "";
  }
  return "a rewrite changed the number of records by more than one";
}

std::string fileBytes(const std::string& path) {
  std::string out;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return out;
  char buf[65536];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return out;
}

struct Soak {
  // `faultEvery`: when not 0, about one file-layer call in that many fails, with one of the
  // errors of a full, broken, forbidden or read-only disk (a write may stop half way). Faults
  // come one at a time: the calls that follow one (the box, Retry, reading the file again)
  // succeed.
  Soak(uint64_t seed, long long keyCount, int faultEvery = 0, bool color = true, int stored = 3)
      : con(color), keys(seed, keyCount), r(f, &con), faultRng(seed * 7 + 1), startRecords(stored + 1) {
    root = f.dir().string() + "/";
    // A category set to load and a data file with a few transactions.
    f.write("CATEGORY.MNU", "HOME      \r\n");
    f.write("1.CF1", std::string("A-FOOD") + std::string(30, ' ') + "\r\n");
    f.write("1.CF2", std::string("A-GROCERIES") + std::string(25, ' ') + "\r\n");
    std::string bytes;
    auto add = [&](const TransactionRecord& t) {
      const RecordBytes b = packRecord(t);
      bytes.append(b.begin(), b.end());
    };
    add({101, 0, 1000.00, "", 1000.00});
    add({105, 0, 250.00, "B-PAY", 1250.00});
    add({110, 101, 40.00, "A-FOOD", 1210.00});
    add({203, 102, 12.34, "C-GAS", 1197.66});
    // More transactions, up to `stored`, for the limits of a full file.
    double balance = 1197.66;
    for (int i = 4; i <= stored; ++i) {
      const bool check = i % 3 != 0;
      const double amount = (i % 17) + 0.25;
      balance = check ? balance - amount : balance + amount;
      add({static_cast<int16_t>(101 + (i * 7) % 1130), check ? 1000 + i : 0, amount, check ? "A-FOOD" : "B-PAY", balance});
    }
    f.write("88CHECK.DAT", bytes);

    // Host paths are the drive's directory and a name: inside it unless a name climbs out.
    r.dos.setPathHook([this](const std::string& hostPath) {
      auto inside = [&] {
        if (hostPath.rfind(root, 0) != 0 || hostPath.find("/..") != std::string::npos) return false;
        std::string rest = hostPath.substr(root.size());
        if (rest.rfind("A/", 0) == 0 || rest.rfind("B/", 0) == 0) rest.erase(0, 2);
        return !rest.empty() && rest.find('/') == std::string::npos;
      };
      if (!inside()) fail("a file outside the working directory was used: " + hostPath);
    });
    keys.drive(con, [this](Place place) { check(place); });
    if (faultEvery > 0)
      r.dos.setFaultHook([this, faultEvery](int, const char* op) {
        if (quiet > 0) {
          --quiet;
          return 0;
        }
        if (faultRng() % static_cast<uint64_t>(faultEvery) != 0) return 0;
        const auto errs = test::faultsFor(op);
        ++faults;
        quiet = 40;
        const int err = errs[faultRng() % errs.size()];
        lastFault = std::string(op) + " failing with " + test::errnoName(err) + " at key " + std::to_string(keys.given());
        return err;
      });
  }

  void fail(const std::string& what) {
    if (failure.empty()) {
      std::ostringstream s;
      s << "after key " << keys.given() << ": " << what << "\nlast keys: " << keys.recentKeys()
        << (lastFault.empty() ? "" : "\nlast fault: " + lastFault) << "\nscreen:\n"
        << dumpScreen();
      failure = s.str();
    }
    throw SoakDone{};
  }
  std::string dumpScreen() const {
    std::string s;
    for (int row = 1; row <= kRows; ++row) {
      std::string line = con.textAt(row, 1, kCols);
      for (char& ch : line)
        if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) >= 127) ch = '#';
      s += line + "\n";
    }
    return s;
  }

  void check(Place place) {
    ++checks;
    ++keysAt[static_cast<size_t>(place)];
    Kobr18& k = *r.k;
    const Cursor& cur = con.cursor();
    if (cur.row < 1 || cur.row > kRows || cur.col < 1 || cur.col > kCols)
      fail("the cursor is off the screen at row " + std::to_string(cur.row) + ", column " + std::to_string(cur.col));
    // Between keys no file is left open but the data file.
    if (r.dos.openHandles() > (k.ledger.fileOpen() ? 1 : 0))
      fail(std::to_string(r.dos.openHandles()) + " files open while waiting for a key");
    // Counted apart from the comparisons below, so a wait that should compare and does not shows.
    Register::Body& st = k.reg.body();
    const bool comparable = place == Place::MainMenu || (place == Place::Register && st.m != nullptr);
    fileWaits += comparable && k.ledger.loaded() && k.ledger.fileOpen();
    if (!k.ledger.loaded() || !k.ledger.fileOpen()) {
      lastBytes.clear();
      return;
    }
    const std::string path = k.ledger.path();
    const auto resolved = f.drives.resolve(path);
    const std::string bytes = fileBytes(resolved.path);
    // A file chosen with a part record at its end (a scratch file left half-written by a failed
    // rewrite, renamed and opened) is taken as it comes; the program itself never leaves one.
    const bool tail = bytes.size() % kRecordSize != 0;
    if (path != lastPath || lastBytes.empty()) tailAtLoad = tail;
    if (!tail) tailAtLoad = false;
    if (tail && !tailAtLoad) fail("the data file is " + std::to_string(bytes.size()) + " bytes");
    if (bytes.size() > static_cast<size_t>(kMaxRecords) * kRecordSize) fail("the data file holds more than 1001 records");
    // A rewrite puts a new file in the old one's place: another inode under the same name.
    struct stat info {};
    const ino_t inode = ::stat(resolved.path.c_str(), &info) == 0 ? info.st_ino : 0;
    if (path == lastPath && inode != lastInode && !lastBytes.empty()) {
      if (std::string p = checkRewrite(lastBytes, bytes); !p.empty()) fail(p);
      ++rewritesChecked;
    }
    lastBytes = bytes;
    lastPath = path;
    mostRecords = std::max(mostRecords, static_cast<long long>(bytes.size() / kRecordSize));
    lastInode = inode;

    if (tailAtLoad) {
      ++foreignTailChecks;
      return;  // its count follows the size rounded, not the records it holds
    }
    // The state to compare with: the main module's between visits, the register's during one.
    const bool dateOrder = k.ledger.sortKey() == SortKey::Date;
    if (place == Place::MainMenu) {
      checkCategoryFiles();
      if (std::string p = test::fileVersusArrays(bytes, k.ledger.trc(), k.ledger.trcCount(),
                                                 dateOrder ? nullptr : &k.ledger.trcFilePos());
          !p.empty())
        fail("at the main menu (open file " + path + ", chosen " + k.ledger.drive() + k.ledger.name() + "): " + p);
      ++fileChecks;
    } else if (place == Place::Register && st.m != nullptr) {
      // While a field is edited the entry may show a proposed date or check number that goes
      // back unless the field is accepted: compare the entry as it stands without it.
      const Transactions& t = k.ledger.trc();
      const int c = std::clamp(st.curTrc, 0, kArraySize - 1);
      const bool editing = con.cursor().row == 21 && con.cursor().visible;
      std::string p = test::fileVersusArrays(bytes, t, k.ledger.trcCount(), dateOrder ? nullptr : &k.ledger.trcFilePos());
      if (!p.empty() && editing) {
        Transactions withdrawn = t;
        if (st.editField == EntryField::Date) withdrawn.trcDate[c] = st.savedDate;
        if (st.editField == EntryField::CheckNumber) withdrawn.trcCheckNo[c] = st.savedCheckNo;
        p = test::fileVersusArrays(bytes, withdrawn, k.ledger.trcCount(), dateOrder ? nullptr : &k.ledger.trcFilePos());
      }
      if (!p.empty())
        fail("in the register (curTrc " + std::to_string(st.curTrc) + ", trcCount " + std::to_string(k.ledger.trcCount()) +
             ", field " + entryFieldName(st.editField) + "): " + p);
      ++fileChecks;
    }
  }

  // The category lists are whole lines of 36 characters and CR LF, at most 132 of them, and the
  // list of sets whole lines of 10 and CR LF, at most 10: a save never leaves half of one.
  void checkCategoryFiles() {
    auto whole = [&](const std::string& name, size_t line, size_t most) {
      const auto where = f.drives.resolve(name);
      if (!where.exists) return;
      const size_t size = fileBytes(where.path).size();
      if (size % line != 0 || size / line > most) fail(name + " is " + std::to_string(size) + " bytes: not whole lines");
    };
    const CategoryTable& cat = r.k->cat;
    if (!cat.mainCategoryFile.empty()) whole(cat.mainCategoryFile, kCategoryRecord, kCategoryLines);
    if (!cat.subCategoryFile.empty()) whole(cat.subCategoryFile, kCategoryRecord, kCategoryLines);
    whole(kSetListFile, kSetNameWidth + 2, 10);
  }

  void run() {
    for (;;) {
      try {
        runProgram(r.m, *r.k);
      } catch (const SoakDone&) {
        return;
      } catch (const KeysExhausted&) {
        return;
      }
      // The program ended: start it again on the same directory.
      ++restarts;
      r.dos.closeAll();
      r.k = std::make_unique<Kobr18>(r.dos);
      lastBytes.clear();
    }
  }

  test::Flow f;
  HeadlessConsole con;
  SoakKeys keys;
  test::Rig r;
  std::string root;
  std::string failure;
  ino_t lastInode = 0;
  std::array<long long, 9> keysAt{};
  std::mt19937_64 faultRng;
  long long faults = 0;
  long long mostRecords = 0;
  int quiet = 0;
  bool tailAtLoad = false;
  long long foreignTailChecks = 0;
  std::string lastFault;
  long long startRecords;  // the opening entry and the transactions the soak starts from
  // fileWaits: waits at the main menu or the register's entry line with a data file open; each
  // compares the file with the arrays (fileChecks) unless the file came with a part record
  // (foreignTailChecks).
  long long checks = 0, fileWaits = 0, fileChecks = 0, rewritesChecked = 0, restarts = 0;
  std::string lastBytes, lastPath;
};

// What a soak must have covered besides finding nothing wrong: every wait at the main menu or
// the register's entry line with a data file open compared it, and most keys are typed there
// (the pools send most keys into the register); rewrites were checked; the file grew past the
// records it started with.
void expectCovered(const Soak& s) {
  EXPECT_GE(s.fileChecks, s.fileWaits - s.foreignTailChecks) << "waits with a data file open that did not compare it";
  EXPECT_GT(2 * s.fileChecks, s.checks) << "fewer than half the keys were typed where the file is compared";
  EXPECT_GT(s.rewritesChecked, 0);
  EXPECT_GT(s.mostRecords, s.startRecords);
}

// The same on a disk that fails now and then: whatever the boxes are answered, the file and
// the arrays still agree whenever the main menu or the register's entry line waits for a key.
TEST(KeystrokeSoak, OnAFailingDisk) {
  const long long keys = envNumber("KOBR_SOAK_KEYS", 100000) / 4;
  const auto seed = static_cast<uint64_t>(envNumber("KOBR_SOAK_SEED", 19880101));
  Soak s(seed, keys, 25, false);  // on the monochrome display, for its colours and exit picture
  s.run();
  EXPECT_EQ(s.failure, "") << "seed " << seed;
  EXPECT_EQ(s.keys.given(), keys);
  EXPECT_GT(s.faults, 0);
  expectCovered(s);
  std::cout << "[ soak     ] " << s.keys.given() << " keys, seed " << seed << ", " << s.faults
            << " failed file calls: " << s.checks << " checks, " << s.fileChecks << " of the file against the arrays, "
            << s.rewritesChecked << " rewrites checked, " << s.restarts << " restarts, at most " << s.mostRecords
            << " records\n";
}

// Starting from a file a few transactions short of the 1000 the arrays hold: inserts and new
// entries run into the limit.
TEST(KeystrokeSoak, NearlyFullFile) {
  const long long keys = envNumber("KOBR_SOAK_KEYS", 100000) / 10;
  const auto seed = static_cast<uint64_t>(envNumber("KOBR_SOAK_SEED", 19880101));
  Soak s(seed, keys, 0, true, 995);
  s.run();
  EXPECT_EQ(s.failure, "") << "seed " << seed;
  EXPECT_EQ(s.keys.given(), keys);
  expectCovered(s);
  EXPECT_EQ(s.mostRecords, kMaxRecords) << "the file never reached the limit";
  std::cout << "[ soak     ] " << s.keys.given() << " keys, seed " << seed << ", from 995 transactions (at most "
            << s.mostRecords << " records seen): " << s.checks << " checks, " << s.fileChecks
            << " of the file against the arrays, " << s.rewritesChecked << " rewrites checked, " << s.restarts
            << " restarts\n";
}

TEST(KeystrokeSoak, RandomKeysKeepTheFileAndTheArraysInStep) {
  const long long keys = envNumber("KOBR_SOAK_KEYS", 100000);
  const auto seed = static_cast<uint64_t>(envNumber("KOBR_SOAK_SEED", 19880101));
  Soak s(seed, keys);
  s.run();
  EXPECT_EQ(s.failure, "") << "seed " << seed;
  EXPECT_EQ(s.keys.given(), keys);
  expectCovered(s);
  std::cout << "[ soak     ] " << s.keys.given() << " keys, seed " << seed << ": " << s.checks << " checks, " << s.fileChecks
            << " of the file against the arrays, " << s.rewritesChecked << " rewrites checked, " << s.restarts
            << " restarts, at most " << s.mostRecords << " records\n[ soak     ] keys waited for at: ";
  const char* names[] = {"error box",    "main menu", "register",      "sort menu",    "confirmation",
                         "drive prompt", "file list", "category menu", "other screens"};
  for (size_t i = 0; i < s.keysAt.size(); ++i)
    std::cout << names[i] << " " << s.keysAt[i] << (i + 1 < s.keysAt.size() ? ", " : "\n");
}

}  // namespace
}  // namespace kobr

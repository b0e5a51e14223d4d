#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "datafile/sort_key.h"

namespace kobr {

// Where each element of the arrays lives in the file: element i is record trcFilePos[i] + 1.
// The identity in date order; an in-memory sort permutes it with the elements.
using FilePositions = TrcArray<int16_t>;

// The year a data-file name gives: the number its first two characters begin with.
int dataYearOf(const std::string& dataName);

// The open data file and the transactions read from it: the arrays, their count, where each
// element lives in the file, and the balance the file ends on. Every operation returns 0 or the
// DOS code and draws nothing; the bytes a whole-file read or rewrite moved go where showProgress
// says.
class Ledger {
 public:
  explicit Ledger(Dos& dos) : file_(dos), dos_(dos) {}
  Ledger(const Ledger&) = delete;
  Ledger& operator=(const Ledger&) = delete;

  // The arrays, the file chosen (its drive and name), the path and year as they were when it
  // was opened, and whether it is loaded (holding at least its opening record, open for
  // records or held in memory): read here, changed only by the operations below, so that the
  // count, the names, the positions and the file follow each other.
  const Transactions& trc() const { return trc_; }
  const std::string& drive() const { return drive_; }
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  int year() const { return year_; }
  bool loaded() const { return loaded_; }
  // Whether the record file is open, and its size in bytes (0 or the DOS code).
  bool fileOpen() const { return file_.isOpen(); }
  int fileSize(long long& size) { return file_.fileSize(size); }

  // The transactions the file holds after the opening entry (0 .. kMaxTransactions), the
  // balance the file ends on (what the headers show), the order the arrays are in, and where
  // each element lives in the file: kept by the operations below, read here.
  int trcCount() const { return trcCount_; }
  double yourBalance() const { return yourBalance_; }
  SortKey sortKey() const { return sortKey_; }
  const FilePositions& trcFilePos() const { return trcFilePos_; }
  bool dateOrder() const { return sortKey_ == SortKey::Date; }
  // In date order every element is its own record, whatever a date sort of a file without
  // records left in the map: the map is the identity again. A sorted order keeps its map.
  void alignFilePositions();

  // One field of element i as the register's entry line edits it; nothing else changes (the
  // balances follow through rebalanceFrom, the file through store).
  void setDate(int i, int16_t date) { trc_.trcDate[i] = date; }
  void setCheckNo(int i, int32_t checkNo) { trc_.trcCheckNo[i] = checkNo; }
  void setAmount(int i, double amount) { trc_.trcAmount[i] = amount; }
  void setPayee(int i, std::string payee) { trc_.trcPayee[i] = std::move(payee); }
  // Element i (the one after the last) a blank new entry: the date and balance of the one
  // before it, no check number, amount or payee. Not in the file until it is stored.
  void startEntry(int i);

  // No file in use and nothing in the arrays: no name, not loaded, no transactions, a zero
  // balance, date order. The drive stays (the next selection starts from it).
  void reset();
  // The record file closed and no longer in use (no name, not loaded); the arrays stay.
  void close();
  // The record file closed but still the one in use (before a box closes every file, or the
  // program ends): the names, the arrays and the count stay, for reopen.
  void closeFile() { file_.close(); }
  // After the file in use was renamed: the path shown and the year follow the name it has now.
  // Only a loaded file has a path and year to follow; the count and positions are the file's
  // still, as the rename moved no record.
  void followRename();
  // The arrays read from the data file at `from` (the file selection's load, before open);
  // nothing else changes. 0 or the DOS code; `records` gets the records read.
  int loadArrays(const std::string& from, const ByteProgress& shown, int& records) {
    return readDataFile(dos_, shown, from, trc_, records);
  }
  // The same arrays handed over as such a read leaves them (a test's own, before open);
  // nothing else changes.
  void loadArrays(const Transactions& t) { trc_ = t; }
  // The file the selection chose (its drive and name), before open.
  void choose(const std::string& newDrive, const std::string& newName) {
    drive_ = newDrive;
    name_ = newName;
  }
  // `t` taken as `count` transactions (kept within the arrays) of the file newDrive + newName
  // that no file backs: the ledger a test or a benchmark hands the search and the report.
  // Loaded, with the path and year its name gives, in date order, ending on the balance of its
  // last element; any record file open is closed.
  void holdInMemory(const Transactions& t, int count, const std::string& newDrive, const std::string& newName);
  // A ledger held in memory shown as of `year`, which its name does not give (a test's name
  // of characters no year begins with). Nothing changes while a file backs the ledger.
  void holdUnderYear(int year) {
    if (!file_.isOpen()) year_ = year;
  }
  // The balance the file ends on, from the arrays' last element; true when it changed.
  bool refreshYourBalance();
  // drive + name + ".DAT" as the names stand now.
  std::string currentPath() const { return dataFilePathOf(drive_, name_); }

  // The file drive + name, for records: year and path follow the name, trcCount the size; a
  // file without records gets its opening record (`openingEntry` then tells that this write
  // failed). The arrays are read beforehand by the file selection.
  int open(bool* openingEntry = nullptr);
  // The file drive + name as it stands: locked for records, then read into the arrays by the
  // program's reader, year and path following the name. Unlike open it writes nothing, so a
  // file without records stays so (trcCount 0, the opening entry as the reader takes it).
  // A missing file is created by the lock, as open does; a caller that must not create one
  // looks first.
  int openAsIs();
  int openAsIs(const std::string& newDrive, const std::string& newName) {
    choose(newDrive, newName);
    return openAsIs();
  }
  // trcCount from the file size; a foreign file longer than the arrays counts as full.
  int recount();
  // The file drive + name open for records again (after a box closed every file), and counted:
  // the count follows the file only when it opens. The arrays stay.
  int reopen() {
    if (int e = file_.open(currentPath())) return e;
    return recount();
  }
  // Where the bytes a whole-file read or rewrite moved are told from now on.
  void showProgress(ByteProgress shown) { progress_ = std::move(shown); }
  // Records in the file (its size / 50, rounded half to even).
  int recordCount();

  // Element i to its record; trcCount then follows the file size.
  int store(int i);
  // What a rebalance writes: nothing (an entry not yet stored only gets its balance), the
  // opening entry alone, or one block of consecutive records from element c's record to the
  // file's end, in date order or by the file positions of a sorted order.
  enum class Rebalanced { Nothing, OpeningEntry, DateOrderBlock, FileOrderBlock };
  struct Rebalance {
    Rebalanced wrote = Rebalanced::Nothing;  // what was written, or tried when code is not 0
    int records = 0;                         // records in that write
    int code = 0;                            // 0 or the DOS code
  };
  // What rebalanceFrom(c) would write now, computing and writing nothing.
  Rebalance rebalancePlan(int c) const;
  // The balances from element c on follow from the one before; those of stored elements are
  // written in one request.
  Rebalance rebalanceFrom(int c);
  // The balance the reconciled transactions and the opening amount give.
  double bankBalance() const;

  // What a whole-file rewrite did.
  struct Rewrite {
    int code = 0;           // 0 or the DOS code
    bool wrote = false;     // the old file was read and a new one written (not just failed to read)
    bool replaced = false;  // the new file took the data file's place
  };
  // A blank "INSERTED ENTRY" in element t's place, t and those after it moving up one (date
  // order), or element t taken out and the balances after it following; the whole file is
  // rewritten.
  Rewrite insertAt(int t);
  Rewrite deleteAt(int t);
  // The arrays put in order by `order` (a pure function over the arrays and the position map,
  // n elements). SortKey::Date is the file's own order: the file is rewritten in it with its balances.
  // Any other key only permutes the arrays with their file positions; the file stays. After a
  // failed rewrite the caller reads the file again (reread), or puts the arrays back
  // (putBackUnsorted) when even that fails.
  using Ordering = std::function<void(Transactions&, FilePositions&, int n)>;
  Rewrite sort(SortKey key, const Ordering& order);
  // `added` after the file's last record, in that order, each with the balance the running
  // rule gives from the one before (the first from the balance the file ends on; whatever
  // balance the caller put in is not used): the old records stay byte for byte and the whole
  // new file is written through the rewrite, so it is the old file or the new one, never a part
  // of it. An empty file gets the opening entry first. Nothing is written when nothing is
  // added, when the file would pass kMaxTransactions (wrote false, code 0) or when its size is
  // not whole records (code kGeneralFailure: the reader would drop the torn end). Once the new file
  // is in place the arrays hold it, in date order.
  Rewrite append(const std::vector<TransactionRecord>& added);
  // Transactions `trcs` (numbers in the file, date order only) marked reconciled as F1 marks
  // one, in one whole-file rewrite: every other byte of the file stays, and one marked already
  // stays as it is. Nothing is written when none needs the mark (wrote false, code 0), or when
  // the file no longer has the records the arrays were read from (code kGeneralFailure). Once
  // the new file is in place the arrays hold the marks.
  Rewrite markReconciled(const std::vector<int>& trcs);
  // The records the last rewrite wrote, taken as the arrays in date order (when the new file
  // cannot be read back, it holds exactly these).
  void adoptRewritten();

  // After a date sort whose rewrite left the old file and which could not be read again:
  // the arrays as the file holds them, so nothing is written by the new order.
  void putBackUnsorted();

  // The arrays from the file again, in date order: read straight into them.
  int reread();
  // The same, but the arrays are replaced only by a whole, successful read.
  int reload();

 private:
  void identityFilePos();
  Rewrite rewrite(std::vector<uint8_t> block);
  Rewrite insertOrDelete(int t, bool insert);
  // The file's first `records` records in one read, exactly that many bytes (else the code).
  int readRecords(int records, std::vector<uint8_t>& block);

  Transactions trc_;
  std::string drive_ = "C:";
  std::string name_;
  std::string path_;  // drive + name + ".DAT", as it was when the file was opened
  int year_ = 0;
  bool loaded_ = false;
  DataFile file_;  // the open data file, record access
  ByteProgress progress_;
  Dos& dos_;
  int trcCount_ = 0;
  double yourBalance_ = 0;
  SortKey sortKey_ = SortKey::Date;
  FilePositions trcFilePos_{};
  std::vector<uint8_t> rewritten_;
  std::unique_ptr<Transactions> unsorted_;  // the arrays and the map before a date sort
  FilePositions unsortedPos_{};
};

}  // namespace kobr

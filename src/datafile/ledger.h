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
// DOS code and draws nothing; the bytes a whole-file read or rewrite moved go to `progress`.
class Ledger {
 public:
  explicit Ledger(Dos& dos) : file(dos), dos_(dos) {}
  Ledger(const Ledger&) = delete;
  Ledger& operator=(const Ledger&) = delete;

  Transactions trc;
  std::string drive = "C:";
  std::string name;
  std::string path;             // drive + name + ".DAT", as it was when the file was opened
  int year = 0;
  bool loaded = false;          // open for records and holding at least its opening record
  DataFile file;                // the open data file, record access
  ByteProgress progress;

  // The transactions the file holds after the opening entry (0 .. kMaxTransactions), the
  // balance the file ends on (what the headers show), the order the arrays are in, and where
  // each element lives in the file: kept by the operations below, read here.
  int trcCount() const { return trcCount_; }
  double yourBalance() const { return yourBalance_; }
  SortKey sortKey() const { return sortKey_; }
  const FilePositions& trcFilePos() const { return trcFilePos_; }
  bool dateOrder() const { return sortKey_ == SortKey::Date; }
  void identityFilePos();

  // No file in use and nothing in the arrays: no name, not loaded, no transactions, a zero
  // balance, date order. The drive stays (the next selection starts from it).
  void reset();
  // The record file closed and no longer in use (no name, not loaded); the arrays stay.
  void close();
  // After the file in use was renamed: the path shown and the year follow the name it has now.
  // Only a loaded file has a path and year to follow; the count and positions are the file's
  // still, as the rename moved no record.
  void followRename();
  // The arrays read from the data file at `from` (the file selection's load, before open);
  // nothing else changes. 0 or the DOS code; `records` gets the records read.
  int loadArrays(const std::string& from, const ByteProgress& shown, int& records) {
    return readDataFile(dos_, shown, from, trc, records);
  }
  // The file the selection chose (its drive and name), before open.
  void choose(const std::string& newDrive, const std::string& newName) {
    drive = newDrive;
    name = newName;
  }
  // The arrays as they stand taken as `count` transactions (kept within the arrays) that no
  // file backs: the ledger a test or a benchmark hands the search and the report.
  void holdInMemory(int count);
  // The balance the file ends on, from the arrays' last element; true when it changed.
  bool refreshYourBalance();
  // drive + name + ".DAT" as the names stand now.
  std::string currentPath() const { return dataFilePathOf(drive, name); }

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
    if (int e = file.open(currentPath())) return e;
    return recount();
  }
  // Where the bytes a whole-file read or rewrite moved are told from now on.
  void showProgress(ByteProgress shown) { progress = std::move(shown); }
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
  Rewrite rewrite(std::vector<uint8_t> block);
  Rewrite insertOrDelete(int t, bool insert);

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

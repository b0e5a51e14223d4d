#pragma once
#include <array>
#include <cassert>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dosio/dos.h"

namespace kobr {

// Told the number of bytes a whole-file read or write moved, while the load or rewrite runs.
using ByteProgress = std::function<void(int32_t bytes)>;

constexpr int kRecordSize = 50;
constexpr int kMaxRecords = 1001;  // the opening entry and 1000 transactions
constexpr int kMaxTransactions = 1000;
constexpr int kArraySize = 1002;  // indexes 0 .. 1001
constexpr int kPayeeSize = 28;
constexpr char kReconciledMark = 0x02;

// An array indexed by the transaction number, an int as everywhere else the number goes; an
// index outside it stops a debug build at once rather than reading another element's memory.
template <class T, int N = kArraySize>
struct TrcArray {
  std::array<T, static_cast<size_t>(N)> items{};

  T& operator[](int i) {
    assert(0 <= i && i < N);
    return items[static_cast<size_t>(i)];
  }
  const T& operator[](int i) const {
    assert(0 <= i && i < N);
    return items[static_cast<size_t>(i)];
  }
  static constexpr int size() { return N; }
  void fill(const T& v) { items.fill(v); }
  auto begin() { return items.begin(); }
  auto end() { return items.end(); }
  auto begin() const { return items.begin(); }
  auto end() const { return items.end(); }
  bool operator==(const TrcArray&) const = default;
};

// The five parallel transaction arrays; index 0 is the opening entry.
struct Transactions {
  TrcArray<int16_t> trcDate{};
  TrcArray<int32_t> trcCheckNo{};
  TrcArray<double> trcAmount{};
  TrcArray<std::string> trcPayee{};
  TrcArray<double> trcBalance{};
  void clear();  // all elements zero or empty
};

// One 50-byte record: date (int16), check number (int32), amount (double), payee (28 bytes),
// balance (double), little-endian, nothing between them.
struct TransactionRecord {
  int16_t date = 0;
  int32_t checkNo = 0;
  double amount = 0;
  std::string payee;  // up to 28 characters; packed blank-padded
  double balance = 0;
};
// The running balance: a check number above 0 is a check and takes its amount off the balance
// before it; 0 or below is a deposit and adds it. Every balance the program computes or checks
// goes by these two.
constexpr bool isDeposit(int32_t checkNo) { return checkNo <= 0; }
constexpr double balanceAfter(double before, int32_t checkNo, double amount) {
  return isDeposit(checkNo) ? before + amount : before - amount;
}
// A transaction is reconciled when the mark stands anywhere in its payee (F1 sets character
// 28, but a payee typed or imported with the mark elsewhere counts as well).
inline bool isReconciled(const std::string& payee) { return payee.find(kReconciledMark) != std::string::npos; }
// The register's BANK BALANCE: the opening amount (reconciled or not) and the reconciled
// transactions 1 .. trcCount, in array order.
double bankBalanceOf(const Transactions& t, int trcCount);

using RecordBytes = std::array<uint8_t, kRecordSize>;
RecordBytes packRecord(const TransactionRecord& r);
TransactionRecord unpackRecord(const uint8_t* bytes);
RecordBytes packElement(const Transactions& t, int i);
void unpackElement(const uint8_t* bytes, Transactions& t, int i);

// The records a file of this many bytes holds: size / 50 rounded half to even (a torn last
// record of 25 bytes or more counts).
long long recordsFromSize(long long size);
// trcCount for a file of this many bytes: its records less the opening one, not below 0.
int countFromSize(long long size);

// Reads the whole data file into the arrays (creating it when missing). Returns 0 or the
// DOS code; `records` gets the number of records read. `progress`, when given, is told the
// bytes read (the screens show them at row 25, column 1: core/progress.h).
int readDataFile(Dos& dos, const ByteProgress& progress, const std::string& path, Transactions& t, int& records);

// The open data file for record access. Every write of a data file goes through here or
// through rewriteDataFile.
class DataFile {
 public:
  explicit DataFile(Dos& dos) : dos_(dos) {}
  ~DataFile() { close(); }
  int open(const std::string& path);  // read/write, locked against other writers
  // Takes `handle`, open on the file now called `path`, in place of the one it has.
  void adopt(int handle, const std::string& path);
  void close();
  bool isOpen() const { return handle_ != 0; }
  const std::string& path() const { return path_; }
  // Writes element i as record r (from 1); then trcCount is recomputed from the file size.
  int writeTransaction(const Transactions& t, int i, int r, int& trcCount);
  int writeRecord(int r, const RecordBytes& bytes);
  // n whole records from record `first` on, in one request, on the disk when it returns 0
  // (one sync for the request); a write that stops part way leaves the file as it was.
  int writeRecords(int first, const uint8_t* bytes, int n);
  int fileSize(long long& size);
  int count(int& trcCount);  // trcCount from the file size

 private:
  Dos& dos_;
  int handle_ = 0;
  std::string path_;
};

// Replaces the data file with `records` (whole 50-byte records) through drive + "TEMP.DAT":
// TEMP.DAT is written completely and flushed, then takes the data file's name in one atomic
// step, so an interruption leaves the old or the new file, never neither. The record file
// stays open and locked throughout, and TEMP.DAT's own locked handle becomes the record file
// once it has the data file's name, so no other program can take either file in between; a
// failure before the replacement leaves the data file as it was, still open, and no scratch
// file behind. When TEMP.DAT is held by another program's rewrite (or is not a file of ours)
// a scratch file of a fresh name ("1F3A09B2.$$$") takes its part. Returns 0 or the DOS code;
// `replaced`, when given, tells whether the new file took the data file's place (an error then
// came only from reopening it). `progress` is told the bytes written.
int rewriteDataFile(Dos& dos, const ByteProgress& progress, DataFile& file, const std::string& dataDrive,
                    const std::string& dataName, const std::vector<uint8_t>& records, bool* replaced = nullptr);

// A data file that is not there yet, made of `records` through the same scratch file: written
// completely and flushed, then given the name only when no file of that name (in any
// spelling) has appeared meanwhile (80), so the name is never a part of a file and nothing
// that was there is replaced. Nothing is left open. Returns 0 or the DOS code.
int writeNewDataFile(Dos& dos, const ByteProgress& progress, const std::string& dataDrive, const std::string& dataName,
                     const std::vector<uint8_t>& records);

// The rewrite's scratch file on the data file's drive.
inline constexpr char kScratchDataFile[] = "TEMP.DAT";
// A scratch name of the writers ("TEMP.DAT", "1F3A09B2.$$$"; any case, a drive allowed):
// never a data file, even where it has the extension of one.
bool isScratchFileName(const std::string& name);
// Deletes the scratch files on `drive` ("C:", or "" for the current directory) that nobody
// holds: every writer keeps its scratch file locked until it has taken the place of the file
// it replaces or is deleted, so one nobody holds is never the only copy of anything. One that
// another program is writing is left alone.
void removeStaleScratchFiles(Dos& dos, const std::string& drive);

// dataDrive + dataName without trailing blanks + ".DAT"
std::string dataFilePathOf(const std::string& dataDrive, const std::string& dataName);
// DOS names compare without regard to case.
bool sameDosName(const std::string& a, const std::string& b);

}  // namespace kobr

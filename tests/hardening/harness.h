#pragma once
// Shared pieces of the hardening tests: error boxes read off the screen (for a console that
// answers them by itself), a file-layer fault plan, and the data-file invariant (the file
// holds trcCount + 1 records, each equal to its array element in file order).
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "datafile/datafile.h"
#include "dosio/dos.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/fakes.h"

namespace kobr::test {

// An error box as it stands on the screen: the header between brackets and the message line.
struct BoxSeen {
  std::string header;   // "[KOBREDIT SUB-MODULE FILE ECODE ERROR]", ...
  std::string message;  // the text after "--->", trailing blanks removed
};

inline std::string rtrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Characters of a row from a column on, read straight from the cells (the soak asks often).
inline std::string rowText(const Console& c, int row, int col = 1, int len = kCols) {
  std::string s(static_cast<size_t>(std::max(0, std::min(len, kCols - col + 1))), ' ');
  const uint8_t* cells = c.cells().data() + cellOffset(row, col);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>(cells[2 * i]);
  return s;
}

// Every box with a choice of Retry shows "(R)etry or (" in one of the last two rows, its
// header in brackets on the row above its window and "--->" before the message.
inline std::optional<BoxSeen> errorBoxOnScreen(const Console& c) {
  bool choices = false;
  for (int row = 24; row <= 25; ++row)
    if (rowText(c, row).find("(R)etry or (") != std::string::npos) choices = true;
  if (!choices) return std::nullopt;
  BoxSeen b;
  for (int row = 19; row <= 23; ++row) {
    const std::string line = rowText(c, row);
    const size_t open = line.find('[');
    const size_t close = line.find(']', open == std::string::npos ? 0 : open);
    if (b.header.empty() && open != std::string::npos && close != std::string::npos && line.find("ERROR", open) < close)
      b.header = line.substr(open, close - open + 1);
    const size_t arrow = line.find("--->");
    if (b.message.empty() && arrow != std::string::npos) {
      std::string m = line.substr(arrow + 4);
      const auto frame = std::find_if(m.begin(), m.end(), [](char ch) { return static_cast<unsigned char>(ch) >= 0x80; });
      m.erase(frame, m.end());  // up to the box's right edge
      b.message = rtrimmed(m);
    }
  }
  if (b.header.empty()) return std::nullopt;
  return b;
}

// Makes one file-layer call fail: the call with running number `failAt` (counted from when
// the hook is set) fails with `err`; every call's name is kept in `ops`.
struct FaultPlan {
  int failAt = -1;
  int err = 0;
  std::vector<std::string> ops;
  Dos::FaultHook hook() {
    return [this](int n, const char* op) {
      ops.emplace_back(op);
      return n == failAt ? err : 0;
    };
  }
  std::string failedOp() const {
    return failAt >= 0 && failAt < static_cast<int>(ops.size()) ? ops[static_cast<size_t>(failAt)] : "";
  }
};

inline bool isWriteOp(const std::string& op) { return op != "open" && op != "read"; }

// The DOS code a failing call reports for an errno.
// (A negative err is a write that stops half way: a short transfer.)
inline int dosCodeFor(const std::string& op, int err) {
  return err < 0 ? doserr::kShort : dosCodeForErrno(err, isWriteOp(op));
}

// The errors a failing call is given: full, broken, forbidden and read-only disks; a write
// also stops half way on a disk that fills up.
inline std::vector<int> faultsFor(const std::string& op) {
  std::vector<int> v{ENOSPC, EIO, EACCES, EROFS};
  if (op == "write") v.push_back(-ENOSPC);
  return v;
}

inline const char* errnoName(int e) {
  switch (e) {
    case -ENOSPC: return "a half-done write (ENOSPC)";
    case ENOSPC: return "ENOSPC";
    case EIO: return "EIO";
    case EACCES: return "EACCES";
    case EROFS: return "EROFS";
    default: return "errno";
  }
}

inline std::string describe(const TransactionRecord& r) {
  std::string payee = r.payee;
  for (char& ch : payee)
    if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) >= 127) ch = '#';
  return "{" + std::to_string(r.date) + ", " + std::to_string(r.checkNo) + ", " + std::to_string(r.amount) + ", \"" +
         rtrimmed(payee) + "\", " + std::to_string(r.balance) + "}";
}

// The opening record as the reader takes it: one whose payee is blank (or starts with a control
// character) stands for its amount alone, dated 1/1.
inline RecordBytes readersOpening(const uint8_t* record) {
  TransactionRecord r = unpackRecord(record);
  const size_t first = r.payee.find_first_not_of(' ');
  if (first != std::string::npos && static_cast<unsigned char>(r.payee[first]) >= 0x20) return packRecord(r);
  return packRecord({101, 0, r.amount, "", r.amount});
}

// The data file against the arrays: trcCount + 1 whole records; record p + 1 is the element
// that sits at file position p (through filePos when the arrays are in another order); the
// opening entry may also be the opening record as the reader takes it.
// Returns what is wrong, or "" when all agrees.
inline std::string fileVersusArrays(const std::string& bytes, const Transactions& t, int trcCount,
                                    const TrcArray<int16_t>* filePos) {
  if (bytes.size() % kRecordSize != 0) return "the file is " + std::to_string(bytes.size()) + " bytes: not whole records";
  const int records = static_cast<int>(bytes.size() / kRecordSize);
  if (records != trcCount + 1)
    return "the file holds " + std::to_string(records) + " records, trcCount is " + std::to_string(trcCount);
  std::vector<int> at(static_cast<size_t>(records), -1);
  for (int i = 0; i <= trcCount; ++i) {
    const int p = filePos ? (*filePos)[i] : i;
    if (p < 0 || p > trcCount || at[static_cast<size_t>(p)] != -1)
      return "the file-position mapping is not a permutation at element " + std::to_string(i);
    at[static_cast<size_t>(p)] = i;
  }
  for (int p = 0; p <= trcCount; ++p) {
    const int i = at[static_cast<size_t>(p)];
    const RecordBytes want = packElement(t, i);
    const uint8_t* have = reinterpret_cast<const uint8_t*>(bytes.data()) + static_cast<size_t>(p) * kRecordSize;
    if (p == 0 && std::memcmp(want.data(), readersOpening(have).data(), kRecordSize) == 0) continue;
    if (std::memcmp(want.data(), bytes.data() + static_cast<size_t>(p) * kRecordSize, kRecordSize) != 0)
      return "record " + std::to_string(p + 1) + " differs from element " + std::to_string(i) + ": file " +
             describe(unpackRecord(reinterpret_cast<const uint8_t*>(bytes.data()) + static_cast<size_t>(p) * kRecordSize)) +
             ", element " + describe(unpackRecord(want.data()));
  }
  return "";
}

inline std::vector<TransactionRecord> recordsOf(const std::string& bytes) {
  std::vector<TransactionRecord> out;
  for (size_t off = 0; off + kRecordSize <= bytes.size(); off += kRecordSize)
    out.push_back(unpackRecord(reinterpret_cast<const uint8_t*>(bytes.data() + off)));
  return out;
}

inline double balanceStep(double before, const TransactionRecord& r) {
  return r.checkNo <= 0 ? before + r.amount : before - r.amount;
}

// The running-balance rule over records from..end (0-based) of a file: each balance is the
// one before it plus a deposit or less a check (the opening record's is its amount).
// Returns the first record (1-based) that breaks it, or 0.
inline int firstBalanceBreak(const std::vector<TransactionRecord>& recs, size_t from = 0) {
  for (size_t k = from; k < recs.size(); ++k) {
    const double want = k == 0 ? recs[0].amount : balanceStep(recs[k - 1].balance, recs[k]);
    const double scale = std::max(1.0, std::abs(want));
    if (!(std::abs(recs[k].balance - want) <= 1e-9 * scale) && !(std::isnan(want) && std::isnan(recs[k].balance)) &&
        !(std::isinf(want) && recs[k].balance == want))
      return static_cast<int>(k) + 1;
  }
  return 0;
}

}  // namespace kobr::test

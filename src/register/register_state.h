#pragma once
// The whole register: its working state and its operations. Kept in a header of its own so that
// tests can set up a state directly (a permuted order, a full file) and check single operations.
#include <cstdint>
#include <string>

#include "core/strings.h"
#include "register/register.h"
#include "register/sort.h"

namespace kobr {

// The entry line's fields, in the order Enter and Tab visit them.
enum class EntryField { Date, CheckNumber, Amount, IssuedTo };

// A field's name as the find dialog shows it ("SEARCHING [DATE]").
constexpr const char* entryFieldName(EntryField f) {
  switch (f) {
    case EntryField::Date: return "DATE";
    case EntryField::CheckNumber: return "CHECK#";
    case EntryField::Amount: return "AMOUNT";
    case EntryField::IssuedTo: return "ISSUED TO";
  }
  return "";
}

struct Register::Body {
  // --- what a visit is handed (bound at every run call) ---
  Machine* m = nullptr;
  Ledger* ledger = nullptr;
  ScreenImage* save = nullptr;

  // --- kept between keystrokes and between visits ---
  int curTrc = 0;
  EntryField editField = EntryField::Date;
  double bankBalance = 0;
  int32_t savedCheckNo = 0;
  int16_t savedDate = 0;
  std::string searchPhrase;
  std::string editBuffer;
  bool suspended = false;  // left with Alt-C: the next Alt-C call resumes

  // One visit: fresh start or resume, then keys until Esc, Alt-M or Alt-C.
  RegisterExit run(bool resume);

  // --- model: the ledger's operations under the register's error boxes ---
  bool dateOrder() const { return ledger->dateOrder(); }
  const Transactions& trc() const { return ledger->trc(); }
  void computeBankBalance() { bankBalance = ledger->bankBalance(); }
  void rebalanceFrom(int c);     // after an amount: balances, then ISSUED TO and a redraw
  bool rebalanceRecords(int c);  // the balances from c on, computed and written
  bool storeCurrentTransaction();
  void reloadRegister();
  bool rereadFile();  // arrays from the file again, date order
  enum class FileErrorChoice { Retry, Next };
  FileErrorChoice showFileError(int code);

  // --- screen ---
  void drawRegisterScreen(bool clear);
  void drawYourBalance();  // header row 1 in date order
  void drawBankBalance();  // header row 2 in date order
  void positionList();
  void drawList(int first, int last, int firstRow);
  void drawEntryLine();
  void drawTransactionLine(int row, int i);
  void drawHelpRows();
  void statusWindow();
  std::string dateText(int i) const;

  // --- entering and editing ---
  void prepareField();
  void showWholeField();  // before every edit of the field
  void nextField();
  void acceptField();  // Enter
  void storeCheckNoAndRebalance();
  void withdrawProposal();
  void tabField();
  void keyDown();
  void newEntry();

  // --- commands ---
  void insertOrDelete(bool insert);
  void sortMenu();
  void sortOn(SortKey key);  // the sort itself, with its status text and redraw
  void findPhrase();
  void gotoTransaction();
  void reconcile(bool mark);

  int fieldIndex() const;
};

// The value of a typed text the way the entry line reads it (the name the register's code and
// tests know).
inline double textValue(const std::string& text) { return typedNumber(text, TypedNumber::WholeText); }

}  // namespace kobr

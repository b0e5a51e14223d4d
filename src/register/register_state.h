#pragma once
// The register's working state and its operations. Kept in a header of its own so that tests
// can set up a state directly (a permuted order, a full file) and check single operations.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "register/register.h"

namespace kobr {

struct ColourScheme;

struct Register::State {
  // --- what a visit is handed (bound at every runRegister call) ---
  Machine* m = nullptr;
  int* keyCode = nullptr;
  int* dataYear = nullptr;
  double* yourBalance = nullptr;
  Transactions* trc = nullptr;
  DataFile* file = nullptr;
  std::string* dataDrive = nullptr;
  std::string* dataName = nullptr;
  std::string* sortKey = nullptr;
  ScreenImage* save = nullptr;

  // --- kept between keystrokes and between visits ---
  int trcCount = 0;
  int curTrc = 0;
  std::array<int16_t, kArraySize> trcFilePos{};
  std::string editField = "DATE";
  double bankBalance = 0;
  int32_t savedCheckNo = 0;
  int16_t savedDate = 0;
  std::string searchPhrase;
  std::string editBuffer;
  bool suspended = false;  // left with Alt-C: the next Alt-C call resumes

  void bind(Machine& mm, int& key, int& year, double& balance, Transactions& t, DataFile& f,
            std::string& drive, std::string& name, std::string& sort, ScreenImage& saveBuf);

  // One visit: fresh start or resume, then keys until Esc, Alt-M or Alt-C.
  void run(int& count);

  // --- model (balances, storing, reloading) ---
  bool dateOrder() const { return *sortKey == "DATE"; }
  void identityFilePos();
  void computeBankBalance();
  void rebalanceFrom(int c);
  bool storeCurrentTransaction();
  void reloadRegister();
  bool rereadFile();                   // arrays from the file again, date order
  enum class FileErrorChoice { Retry, Next };
  FileErrorChoice showFileError(int code);
  std::string dataPath() const;
  void recount();

  // --- screen ---
  void drawRegisterScreen(bool clear);
  void drawYourBalance();              // header row 1 in date order
  void drawBankBalance();              // header row 2 in date order
  void positionList();
  void drawList(int first, int last, int firstRow);
  void drawEntryLine();
  void drawTransactionLine(int row, int i);
  void drawHelpRows();
  void statusWindow();
  std::string dateText(int i) const;

  // --- entering and editing ---
  void prepareField();
  void nextField();
  bool acceptField();                  // Enter; false when the visit's cursor already moved
  void withdrawProposal();
  void tabField();
  void keyDown();
  void newEntry();

  // --- commands ---
  void insertOrDelete(bool insert);
  void sortMenu();
  void sortOn(const std::string& key);  // the sort itself, with its status text and redraw
  void dateSort();
  void findPhrase();
  void gotoTransaction();
  void reconcile(bool mark);

  // --- helpers ---
  void swapElements(int a, int b, bool withFilePos);
  int fieldIndex() const;
};

// The diminishing-gap exchange sort over elements s+1 .. s+n: `after(a, b)` tells whether
// element a belongs after element b; equal elements are never exchanged.
void exchangeSort(int s, int n, const std::function<bool(int, int)>& after,
                  const std::function<void(int, int)>& exchange);

// The value of a typed text the way the number fields read it: blanks are skipped, then an
// optional sign, digits, a point and an exponent; whatever follows is ignored; no number gives 0.
double textValue(const std::string& text);

}  // namespace kobr

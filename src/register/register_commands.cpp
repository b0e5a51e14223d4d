// The register's commands: insert, delete, sort, find, goto, reconcile, reload, and the file-error box.
#include "register/register_state.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/errors.h"
#include "core/inpstr.h"
#include "core/machine.h"
#include "core/numform.h"
#include "core/strings.h"
#include "core/text.h"
#include "register/register_draw.h"

namespace kobr {

using namespace reg;

namespace {

// The sort menu inside its window, and the warning before a date sort.
// clang-format off: one piece a line, as the screen has them
constexpr Piece kSortMenu[] = {
    {9, 30, Ink::Bright, "[KEY FIELDS TO SORT]"},
    {11, 33, Ink::Text, "~1~ = Sort on ~DATE~"},
    {12, 33, Ink::Text, "~2~ = Sort on ~CHECK#~"},
    {13, 33, Ink::Text, "~3~ = Sort on ~AMOUNT~"},
    {14, 33, Ink::Text, "~4~ = Sort on ~ISSUED TO~"},
    {16, 34, Ink::Prompt, "Enter Choice (~1-4~):"},
    {0, 0, Ink::Field, " "},
};
constexpr Piece kDateSortWarning[] = {
    {11, 40, Ink::Bright, "WARNING!"},
    {13, 32, Ink::Prompt, "\"~DATE~\" Sort will~ REWRITE~"},
    {14, 35, Ink::Prompt, "Data File to Disk!"},
    {16, 35, Ink::Prompt, "Are You Sure? (~Y/N~)"},
};
// clang-format on

}  // namespace

bool Register::Body::rereadFile() {
  for (;;) {
    if (int e = ledger->reread()) {
      if (showFileError(e) == FileErrorChoice::Next) return false;
      continue;
    }
    computeBankBalance();
    curTrc = std::min(curTrc, ledger->trcCount());
    return true;
  }
}

void Register::Body::reloadRegister() {
  curTrc = std::min(curTrc, ledger->trcCount());
  if (ledger->trcCount() <= 0) {
    ledger->refreshYourBalance();
    drawRegisterScreen(false);
    return;
  }
  statusWindow();
  printPieces(m->scr, m->colours,
              {{24, 26, Ink::Blink, "---"},
               {0, 0, Ink::Bright, " LOADING "},
               {0, 0, Ink::Blink, "--->"},
               {0, 0, Ink::Text, "TRANSACTIONS"}});
  if (int e = ledger->reload()) {
    showFileError(e);
    return;
  }
  computeBankBalance();
  curTrc = std::min(curTrc, ledger->trcCount());
  drawRegisterScreen(true);
}

Register::Body::FileErrorChoice Register::Body::showFileError(int code) {
  // The file is opened afresh after the box whatever the choice; closed first, so that Stop
  // leaves no handle behind.
  ledger->closeFile();
  const ErrorChoice choice =
      showFileBox(*m, FileBox::RegisterFile, numberText(static_cast<long long>(code)) + "/" + dosErrorText(code));
  m->dos.closeAll();
  ledger->reopen();
  curTrc = ledger->trcCount();
  drawRegisterScreen(false);
  // The callers go on with the file and redraw again: a date or check number proposed for
  // the entry line just now must not stay in the arrays and be taken for the stored one.
  withdrawProposal();
  return choice == ErrorChoice::Retry ? FileErrorChoice::Retry : FileErrorChoice::Next;
}

// ---------------------------------------------------------------------------------------------

void Register::Body::insertOrDelete(bool insert) {
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  if (curTrc == 0 || ledger->trcCount() == 0) {
    ledger->refreshYourBalance();
    drawRegisterScreen(false);
    return;
  }
  curTrc = std::min(curTrc, ledger->trcCount());
  if (!dateOrder()) {
    drawRegisterScreen(false);
    return;
  }
  const int T = curTrc;
  const std::string number = formatPicture(" #### ", T);
  statusWindow();
  printPieces(scr, c,
              {{24, 20, Ink::Prompt,
                insert ? "Are You Sure? (~Y/N~) TO ~INSERT~ ------>" : "Are You Sure? (~Y/N~) TO ~DELETE~ ------>"},
               literal(Ink::Field, number)});
  for (;;) {
    const DosKey k = scr.waitKey();
    const int ch = upper(k.ch);
    if (ch == 'N' || ch == key::kEsc) {
      drawRegisterScreen(false);
      return;
    }
    if (ch == 'Y') break;
  }
  statusWindow();
  printPieces(scr, c,
              {{24, 28, Ink::Blink, "---"},
               {0, 0, Ink::Frame, insert ? " INSERTING " : " DELETING "},
               {0, 0, Ink::Blink, insert ? "----->" : "------>"},
               literal(Ink::Field, number)});

  const int oldCount = ledger->recordCount();
  if (oldCount == 0) {
    drawRegisterScreen(false);
    return;
  }
  if (insert && oldCount + 1 > kMaxRecords) {
    scr.beep();
    statusWindow();
    printPieces(scr, c,
                {{24, 22, Ink::Prompt, "THIS INSERT WILL"},
                 {0, 0, Ink::Blink, " EXCEEDED"},
                 {0, 0, Ink::Prompt, " THE~ 1000 LIMIT!~"}});
    scr.waitSeconds(4);
    drawRegisterScreen(false);
    return;
  }
  scr.setColor(c.textColor, 0);
  const Ledger::Rewrite done = insert ? ledger->insertAt(T) : ledger->deleteAt(T);
  if (done.code != 0) showFileError(done.code);
  if (!done.wrote) return;  // the old file could not be read: nothing changed
  if (done.code != 0 && !done.replaced) {
    rereadFile();
    drawRegisterScreen(true);
    return;
  }
  // The new file is in place (if only reopening it failed, the box has reopened it).
  curTrc = T;
  if (!rereadFile()) {
    // The new file could not be read back, but it holds exactly the records just written:
    // take them, so no later write goes by the old order into the new file.
    ledger->adoptRewritten();
    computeBankBalance();
    curTrc = std::min(T, ledger->trcCount());
  }
  drawRegisterScreen(true);
}

// ---------------------------------------------------------------------------------------------
// sort

void Register::Body::sortMenu() {
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  if (ledger->trcCount() == 0) {
    ledger->refreshYourBalance();
    drawRegisterScreen(false);
    return;
  }
  const int entry = curTrc;
  curTrc = std::min(curTrc, ledger->trcCount());
  scr.saveScreen(*save);
  auto back = [&] {
    scr.restoreScreen(*save);
    drawHelpRows();
    // The entry line must show the transaction curTrc now names, or the field left on it
    // (a new entry's) would be written onto the one above; either way the field is edited
    // again as stored, not with the text typed before the menu.
    if (curTrc != entry) positionList();
    else prepareField();
  };
  scr.drawWindow(29, 10, 59, 17, "", Border::Double, 0, c.accentColor, 0);
  printPieces(scr, c, kSortMenu);
  const SortKey keys[] = {SortKey::Date, SortKey::CheckNumber, SortKey::Amount, SortKey::IssuedTo};
  SortKey chosen = SortKey::Date;
  for (;;) {
    scr.locate(16, 53, true);
    const DosKey k = scr.waitKey();
    scr.showCursor(false);
    if (k.ch == '1') {
      scr.beep();
      scr.drawWindow(29, 10, 59, 17, "", Border::Double, 0, c.accentColor, 0);
      printPieces(scr, c, kDateSortWarning);
      for (;;) {
        const DosKey a = scr.waitKey();
        const int ch = upper(a.ch);
        if (ch == 'N' || ch == key::kEsc) {
          back();
          return;
        }
        if (ch == 'Y') break;
      }
      chosen = SortKey::Date;
      break;
    }
    if (k.ch >= '2' && k.ch <= '4') {
      chosen = keys[k.ch - '1'];
      break;
    }
    if (k.ch == key::kEsc || k.ch == key::kEnter) {
      back();
      return;
    }
  }
  scr.restoreScreen(*save);
  sortOn(chosen);
}

void Register::Body::sortOn(SortKey key) {
  statusWindow();
  const std::string name = sortKeyText(key);
  const int len = 17 + static_cast<int>(name.size());
  const int col = 2 + static_cast<int>(nearestEven((80 - len) / 2.0));
  printPieces(m->scr, m->colours,
              {{24, col, Ink::Bright, "SORTING"},
               {0, 0, Ink::Blink, " -->"},
               {0, 0, Ink::Text, " ON \""},
               literal(Ink::Bright, name),
               {0, 0, Ink::Text, "\""}});
  auto order = [key](Transactions& t, FilePositions& pos, int n) { sortTransactions(t, pos, n, key); };
  if (key != SortKey::Date) {
    ledger->sort(key, order);
    drawRegisterScreen(false);
    return;
  }
  // The date order is the file's own: the file is rewritten in it, balances computed afresh.
  if (std::min(ledger->recordCount(), kMaxRecords) > 0) {
    statusWindow();
    printPieces(m->scr, m->colours,
                {{24, 27, Ink::Blink, "----"},
                 {0, 0, Ink::Frame, " BALANCING "},
                 {0, 0, Ink::Blink, "--->"},
                 {0, 0, Ink::Text, " FILE"}});
  }
  const Ledger::Rewrite done = ledger->sort(key, order);
  if (!done.wrote) {
    drawRegisterScreen(false);
    return;
  }
  if (done.code != 0) showFileError(done.code);
  if (done.code != 0 && !done.replaced) {
    // The arrays hold the new order, the file still the old: read it again, and when even that
    // fails put the arrays back as the file holds them, so nothing is written by the new order.
    if (!rereadFile()) {
      ledger->putBackUnsorted();
      computeBankBalance();
    }
    drawRegisterScreen(true);
    return;
  }
  // The new file is in place and holds what the arrays hold.
  computeBankBalance();
  drawRegisterScreen(true);
}

// ---------------------------------------------------------------------------------------------
// find, goto, reconcile

void Register::Body::findPhrase() {
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  // Back to the entry line: the field as stored, not the text typed before the dialog.
  auto leave = [&] {
    clearRow(scr, c, 22);
    printPieces(scr, c, {kReconcileHint});
    drawHelpRows();
    prepareField();
  };
  const std::string field = std::string("[") + entryFieldName(editField) + "]";
  auto searchingLine = [&](int row) {
    printPieces(scr, c, {{row, 3, Ink::Text, "SEARCHING "}, literal(Ink::Bright, field)});
  };
  scr.drawWindow(2, 23, 79, 24, "", Border::Single, 0, c.frameColor, 0);
  searchingLine(22);
  printPieces(scr, c,
              {{25, 4, Ink::Prompt, "~ RETURN~ = Search Forward * ~Alt-B~ = Search Backward * ~Esc~ = Back to Entry "},
               {23, 14, Ink::Prompt, "ENTER~ PHRASE~ TO SEARCH:"},
               literal(Ink::Field, std::string(28, ' '))});
  int code = 0;
  for (;;) {
    scr.locate(23, 37, true);
    std::string carry;
    std::string text = searchPhrase;
    code = 0;
    INPSTR(*m, schemeField(c, text, carry, code, 28, 23, 37));
    searchPhrase = upper(trimRight(text));
    if (code == key::kEnter || code == key::kAltB) break;
    if (code == key::kEsc) {
      leave();
      return;
    }
  }
  const bool forward = code == key::kEnter;
  clearRow(scr, c, 22);
  statusWindow();
  searchingLine(23);
  std::string padded = searchPhrase;
  if (padded.size() < 28) padded.resize(28, ' ');
  printPieces(scr, c,
              {{24, 24, Ink::Prompt, "FINDING"},
               {0, 0, Ink::Blink, " ---> "},
               {0, 0, Ink::Text, "\""},
               literal(Ink::Bright, padded),
               {0, 0, Ink::Text, "\""}});
  const Transactions& t = trc();
  auto fieldText = [&](int i) -> std::string {
    if (editField == EntryField::Date) return std::to_string(t.trcDate[i]);
    if (editField == EntryField::CheckNumber) return std::to_string(t.trcCheckNo[i]);
    if (editField == EntryField::Amount) return formatPicture(kAmountPicture, t.trcAmount[i]);
    return upper(t.trcPayee[i]);
  };
  int found = -1;
  const int from = forward ? curTrc + 1 : curTrc - 1;
  const int to = forward ? ledger->trcCount() : 1;
  const int dir = forward ? 1 : -1;
  for (int i = from; forward ? i <= to : i >= to; i += dir) {
    if (auto k = scr.pollKey(); k && k->ch == key::kEsc) {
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
    searchingLine(23);
    scr.beep();
    printPieces(
        scr, c,
        {literalAt(24, 32, Ink::Bright, searchPhrase), {0, 0, Ink::Blink, " ---->"}, {0, 0, Ink::Text, " NOT FOUND"}});
    scr.waitSeconds(3);
  } else {
    curTrc = found;
    clearRow(scr, c, 22);
  }
  drawRegisterScreen(false);
}

void Register::Body::gotoTransaction() {
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  std::string text;
  const int entry = curTrc;
  for (;;) {
    clearRow(scr, c, 23);
    printPieces(scr, c, {{23, 1, Ink::Bright, "ENTER TRANSACTION NUMBER:"}});
    std::string carry;
    int code = 0;
    INPSTR(*m, schemeField(c, text, carry, code, 4, 23, 26, FieldEnd::WhenFull));
    if (code == key::kEnter) {
      const double v = nearestEven(textValue(text));
      if (v <= ledger->trcCount()) {
        curTrc = v < -1 ? -1 : static_cast<int>(v);
        drawRegisterScreen(false);
        return;
      }
      curTrc = ledger->trcCount();
      text = std::to_string(ledger->trcCount());
      continue;
    }
    if (code == key::kEsc) {
      drawHelpRows();
      // A number past the last one moved curTrc: the entry line follows it. The field is
      // prepared again in any case: the text typed before the prompt is not kept.
      if (curTrc != entry) positionList();
      else prepareField();
      return;
    }
    text.clear();
  }
}

void Register::Body::reconcile(bool mark) {
  if (!dateOrder() || ledger->trcCount() <= 0) return;
  std::string head = trc().trcPayee[curTrc].substr(0, 27);
  head.resize(27, ' ');
  ledger->setPayee(curTrc, head + (mark ? std::string(1, kReconciledMark) : std::string(" ")));
  if (!storeCurrentTransaction()) return;
  statusWindow();
  printPieces(m->scr, m->colours,
              {{24, 24, Ink::Blink, "--"},
               {0, 0, Ink::Frame, " RECONCILING "},
               {0, 0, Ink::Blink, "-->"},
               {0, 0, Ink::Text, "TRANSACTIONS"}});
  computeBankBalance();
  drawBankBalance();
  drawHelpRows();
  m->scr.setColor(m->colours.textColor, 0);
  prepareField();
}

}  // namespace kobr

// The entry line: preparing, editing and storing each field, and the balances after it.
#include "register/register_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/errors.h"
#include "core/inpstr.h"
#include "core/machine.h"
#include "core/numform.h"
#include "core/strings.h"
#include "register/register_draw.h"
#include "register/register_steps.h"

namespace kobr {

using namespace reg;

namespace {

constexpr int32_t kMaxCheckNo = 99999999;

// Each write of the balances is its own step: the opening entry alone, a block in date order,
// a block in a sorted order.
int stepOf(Ledger::Rebalanced wrote) {
  switch (wrote) {
    case Ledger::Rebalanced::OpeningEntry: return kStepOpeningBalance;
    case Ledger::Rebalanced::FileOrderBlock: return kStepCarrySorted;
    case Ledger::Rebalanced::Nothing:
    case Ledger::Rebalanced::DateOrderBlock: break;
  }
  return kStepCarryBalances;
}

}  // namespace

void Register::Body::rebalanceFrom(int c) {
  rebalanceRecords(c);
  editField = EntryField::IssuedTo;
  drawRegisterScreen(false);
}

bool Register::Body::rebalanceRecords(int c) {
  const Transactions& t = trc();
  const Ledger::Rebalance plan = ledger->rebalancePlan(c);
  if (plan.wrote == Ledger::Rebalanced::Nothing) {
    ledger->rebalanceFrom(c);  // an entry not yet in the file: only its balance
    if (dateOrder()) computeBankBalance();
    return true;
  }
  // More than the one record takes a moment: the status row says so.
  if (plan.wrote != Ledger::Rebalanced::OpeningEntry && plan.records > 1) {
    statusWindow();
    printPieces(m->scr, m->colours,
                {{24, 26, Ink::Blink, "--"},
                 {0, 0, Ink::Frame, " BALANCING "},
                 {0, 0, Ink::Blink, "-->"},
                 {0, 0, Ink::Text, "TRANSACTIONS"}});
  }
  Ledger::Rebalanced wrote = plan.wrote;
  const bool written = runStep(*m, Module::Register, stepOf(plan.wrote), [&] {
    const Ledger::Rebalance done = ledger->rebalanceFrom(c);
    wrote = done.wrote;
    if (done.code != 0) throw KobrError(basicCodeForDos(done.code), stepOf(done.wrote));
  });
  // In date order the entry line shows the balance the block gave this transaction.
  if (written && wrote == Ledger::Rebalanced::DateOrderBlock) {
    printPieces(m->scr, m->colours,
                {literalAt(kEntryRow, 70, Ink::Field, '$' + formatPicture(kBalancePicture, t.trcBalance[c]))});
  }
  if (!written) rereadFile();  // the file may hold part of the change: take it as it stands
  // The opening amount and reconciled amounts make up the bank balance too.
  if (dateOrder()) computeBankBalance();
  return written;
}

bool Register::Body::storeCurrentTransaction() {
  drawEntryLine();
  const bool ok = runStep(*m, Module::Register, kStepStore, [&] {
    if (int e = ledger->store(curTrc)) throw KobrError(basicCodeForDos(e), kStepStore);
  });
  if (!ok) {
    // Skipped: the arrays must not claim what the file does not hold.
    rereadFile();
    drawRegisterScreen(false);
    return false;
  }
  if (dateOrder()) {
    // A new entry stored after its amount carries a balance the header does not show yet.
    if (ledger->refreshYourBalance()) drawYourBalance();
    // A changed check number can turn a reconciled deposit into a check.
    const double bank = bankBalance;
    computeBankBalance();
    if (bankBalance != bank) drawBankBalance();
  }
  return true;
}

void Register::Body::prepareField() {
  const Transactions& t = trc();
  Screen& scr = m->scr;
  const ColourScheme& c = m->colours;
  if (editField == EntryField::Date) {
    savedDate = t.trcDate[curTrc];
    if (t.trcDate[curTrc] == 0 && curTrc != 0) ledger->setDate(curTrc, t.trcDate[curTrc - 1]);
    const uint8_t fa = textAttribute(c.fieldForeground, c.fieldBackground);
    for (int col = 8; col <= 16; ++col) scr.writeCell(kEntryRow, col, ' ', fa);
    const MonthDay md = monthDayOf(t.trcDate[curTrc]);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%02d", md.month, md.day);
    editBuffer = buf;
  } else if (editField == EntryField::CheckNumber) {
    savedCheckNo = t.trcCheckNo[curTrc];
    if (curTrc != 0 && curTrc >= ledger->trcCount()) {
      for (int i = curTrc - 1; i >= 1; --i) {
        if (t.trcCheckNo[i] > 0) {
          const int32_t prev = t.trcCheckNo[i];
          ledger->setCheckNo(curTrc, prev == std::numeric_limits<int32_t>::max() ? prev : prev + 1);
          break;
        }
      }
    }
    if (t.trcCheckNo[curTrc] > kMaxCheckNo) {
      scr.beep();
      scr.put(kEntryRow, 18, c.fieldForeground, c.accentColor, "LIMIT!  ");
      scr.waitSeconds(3);
      scr.setColor(c.textColor, 0);
      ledger->setCheckNo(curTrc, kMaxCheckNo);
    }
    editBuffer = t.trcCheckNo[curTrc] <= 0 ? "DEPOSIT" : std::to_string(t.trcCheckNo[curTrc]);
  } else if (editField == EntryField::Amount) {
    editBuffer = formatPicture(kAmountPicture, t.trcAmount[curTrc]);
  } else {
    editBuffer = upper(t.trcPayee[curTrc]);
  }
}

// The editor draws its text over what the entry line shows; when an edit starts again with a
// text of its own (after a key the register ignores, or on coming back from the category list)
// nothing of the stored field may show beside it, so the field is cleared across its width.
void Register::Body::showWholeField() {
  const ColourScheme& c = m->colours;
  const uint8_t fa = textAttribute(c.fieldForeground, c.fieldBackground);
  auto blank = [&](int from, int to) {
    for (int col = from; col <= to; ++col) m->scr.writeCell(kEntryRow, col, ' ', fa);
  };
  if (editField == EntryField::Date) {
    blank(8, 16);  // the whole date column, year included
  } else if (editField == EntryField::CheckNumber) {
    // The sign place before the field and what a number wider than it shows after it.
    blank(17, 17);
    blank(26, 27);
  } else if (editField == EntryField::Amount) {
    // An amount is drawn from the last cell leftwards: a short text gets the leading blanks
    // that make it fill the field, as the prepared text does.
    const auto width = static_cast<size_t>(kFields[2].width);
    if (editBuffer.size() < width) editBuffer.insert(0, width - editBuffer.size(), ' ');
  }
}

// Any change made to the element only for showing the field (a date taken from above, a
// proposed or capped check number) goes back when the field is left without Enter, so the
// arrays keep agreeing with the file.
void Register::Body::withdrawProposal() {
  if (editField == EntryField::CheckNumber) ledger->setCheckNo(curTrc, savedCheckNo);
  else if (editField == EntryField::Date) ledger->setDate(curTrc, savedDate);
}

void Register::Body::nextField() {
  editField = kFields[(fieldIndex() + 1) % 4].field;
  prepareField();
}

void Register::Body::tabField() {
  if (editField == EntryField::Date) {
    printPieces(m->scr, m->colours, {literalAt(kEntryRow, 8, Ink::Field, ' ' + dateText(curTrc))});
  } else if (editField == EntryField::CheckNumber && curTrc >= ledger->trcCount()) {
    const int32_t n = trc().trcCheckNo[curTrc];
    if (n == 0) printPieces(m->scr, m->colours, {{kEntryRow, 18, Ink::Field, "DEPOSIT"}});
    else printPieces(m->scr, m->colours, {literalAt(kEntryRow, 17, Ink::Field, numberText(static_cast<long long>(n)))});
  }
  m->scr.setColor(m->colours.textColor, 0);
  nextField();
}

void Register::Body::acceptField() {
  const Transactions& t = trc();
  if (editField == EntryField::Date) {
    std::string text = trimRight(editBuffer);
    if (text.size() <= 2) {
      const size_t b = text.find_first_not_of(' ');
      const std::string first = b == std::string::npos ? "" : text.substr(b, 1);
      const std::string last = text.empty() ? "" : text.substr(text.size() - 1);
      text = first + "0" + last;
    }
    const int16_t before = savedDate;
    bool ok = runStep(*m, Module::Register, kStepDate, [&] {
      const double v = nearestEven(textValue(text));
      if (!(v >= -32768 && v <= 32767)) throw KobrError(6, kStepDate);
      ledger->setDate(curTrc, static_cast<int16_t>(v));
    });
    if (!ok) {
      ledger->setDate(curTrc, before);
      drawEntryLine();
      prepareField();
      return;
    }
    if (!storeCurrentTransaction()) return;
    nextField();
  } else if (editField == EntryField::CheckNumber) {
    bool ok = runStep(*m, Module::Register, kStepCheckNo, [&] {
      const double v = nearestEven(textValue(editBuffer));
      if (!(v >= -2147483648.0 && v <= 2147483647.0)) throw KobrError(6, kStepCheckNo);
      ledger->setCheckNo(curTrc, static_cast<int32_t>(v));
    });
    if (!ok) {
      ledger->setCheckNo(curTrc, savedCheckNo);
      drawEntryLine();
      prepareField();
      return;
    }
    // A deposit that became a check (or back) changes every balance from here on.
    if (curTrc != 0 && (savedCheckNo > 0) != (t.trcCheckNo[curTrc] > 0)) {
      storeCheckNoAndRebalance();
      return;
    }
    if (!storeCurrentTransaction()) return;
    nextField();
  } else if (editField == EntryField::Amount) {
    std::string text = editBuffer;
    const size_t pct = text.find_first_not_of(' ');
    if (pct != std::string::npos && text[pct] == '%') text.erase(pct, 1);  // an overflowing amount shown whole
    const double before = t.trcAmount[curTrc];
    bool ok = runStep(*m, Module::Register, kStepAmount, [&] {
      const double v = textValue(text);
      if (!std::isfinite(v)) throw KobrError(6, kStepAmount);
      ledger->setAmount(curTrc, v);
    });
    if (!ok) {
      ledger->setAmount(curTrc, before);
      prepareField();
      return;
    }
    // the entry line with the new amount, then the balances
    drawEntryLine();
    rebalanceFrom(curTrc);
  } else {
    ledger->setPayee(curTrc, upper(trimRight(editBuffer)).substr(0, kPayeeSize));
    if (!storeCurrentTransaction()) return;
    editField = EntryField::Date;
    keyDown();
  }
}

// The check number's sign decides whether the amount adds or subtracts: the balances from this
// transaction on are computed again and written with it, and the screen shows the new ones.
void Register::Body::storeCheckNoAndRebalance() {
  if (curTrc > ledger->trcCount()) {
    // A new entry is the last one: its own balance follows, and storing it appends it.
    ledger->rebalanceFrom(curTrc);
    if (!storeCurrentTransaction()) return;
  } else {
    drawEntryLine();
    rebalanceRecords(curTrc);
  }
  editField = EntryField::Amount;
  drawRegisterScreen(false);
}

void Register::Body::newEntry() { ledger->startEntry(curTrc); }

void Register::Body::keyDown() {
  const int next = curTrc + 1;
  if (!dateOrder()) {
    curTrc = std::min(next, ledger->trcCount());
    positionList();
    return;
  }
  if (next > kMaxTransactions) {
    m->scr.beep();
    statusWindow();
    printPieces(m->scr, m->colours,
                {{24, 7, Ink::Text, "MAXIMUM NO.(~1000~) OF TRANSACTIONS HAS BEEN REACHED FOR THIS FILE"}});
    m->scr.waitSeconds(5);
    drawHelpRows();
    prepareField();
    return;
  }
  if (next > ledger->trcCount() + 1) {
    drawHelpRows();
    prepareField();
    return;
  }
  curTrc = next;
  if (next == ledger->trcCount() + 1) newEntry();
  positionList();
}

}  // namespace kobr

/*
 * Turns OFX text into a flat list of elements linked by index, and holds the readers for the
 * entities, dates and amounts found in it. One pass runs from "<" to "<": text is gathered until
 * the next tag, and that tag settles whether the element before it was a leaf or an aggregate,
 * since SGML leaves need no end tag. A stack of open elements gives each new one its parent and
 * shows up tags that do not nest. The pass ends at </OFX>, and a text that stops earlier is
 * refused. The date and amount readers work on the leaf values afterwards, and write their result
 * only when the whole value is good.
 */
#include "import/ofxtext.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "import/charset.h"

namespace kobr::import {

namespace {

// The elements the statement is read from, and those around them, by what they are. An
// SGML leaf with nothing in it looks like an aggregate opening; these names settle it.
bool knownLeaf(std::string_view name) {
  // Upper case, because markup() upper-cases each tag name before it is compared with these.
  static constexpr std::array<std::string_view, 42> names = {
      "ACCTID",   "ACCTKEY",  "ACCTTYPE", "ADDR1",         "ADDR2",        "ADDR3",   "BALAMT",  "BANKID",   "BRANCHID",
      "CHECKNUM", "CITY",     "CODE",     "CORRECTACTION", "CORRECTFITID", "COUNTRY", "CURDEF",  "CURRATE",  "CURSYM",
      "DTASOF",   "DTAVAIL",  "DTEND",    "DTPOSTED",      "DTSERVER",     "DTSTART", "DTUSER",  "EXTDNAME", "FID",
      "FITID",    "LANGUAGE", "MEMO",     "MESSAGE",       "NAME",         "ORG",     "PAYEEID", "PHONE",    "POSTALCODE",
      "REFNUM",   "SEVERITY", "SIC",      "SRVRTID",       "TRNAMT",       "TRNTYPE"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Names that cannot hold text: flushText() refuses a value in them, and an empty one is not made a
// leaf. A name in neither list is judged by what follows it.
bool knownAggregate(std::string_view name) {
  static constexpr std::array<std::string_view, 27> names = {"AVAILBAL",        "BANKACCTFROM",
                                                             "BANKACCTTO",      "BANKMSGSRSV1",
                                                             "BANKTRANLIST",    "CCACCTFROM",
                                                             "CCACCTTO",        "CCSTMTRS",
                                                             "CCSTMTTRNRS",     "CREDITCARDMSGSRSV1",
                                                             "CURRENCY",        "FI",
                                                             "INVSTMTMSGSRSV1", "INVSTMTRS",
                                                             "INVSTMTTRNRS",    "INVTRANLIST",
                                                             "LEDGERBAL",       "OFX",
                                                             "ORIGCURRENCY",    "PAYEE",
                                                             "SIGNONMSGSRSV1",  "SONRS",
                                                             "STATUS",          "STMTRS",
                                                             "STMTTRN",         "STMTTRNRS",
                                                             "INVACCTFROM"};
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The casts matter: the <cctype> functions are undefined for a negative char, which a UTF-8 byte
// can be.
bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == ':'; }
bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// A value quoted in a message: short, and on one line.
std::string quoted(std::string_view v) {
  // Control characters, line breaks among them, become blanks, so the message stays on one line.
  std::string q = "\"";
  for (char c : v.substr(0, 60)) q += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  if (v.size() > 60) q += "...";
  return q + "\"";
}

// Builds the tree from the tags and the text between them. An element just opened is
// undecided: text after it makes it a leaf (ended by the next tag, or by its own end tag
// right after), a tag after it an aggregate, unless its name is a known leaf.
class TreeBuilder {
 public:
  TreeBuilder(std::string_view text, OfxTree& out) : text_(text), out_(out) {}

  // Each turn takes the text up to the next "<" and then what starts there. markup() either moves
  // pos_ on or returns a fault, so the loop ends. What follows </OFX> is not read.
  std::optional<StatementError> run() {
    out_.elements.clear();
    while (pos_ < text_.size() && !done_) {
      const size_t lt = text_.find('<', pos_);
      const size_t end = lt == std::string_view::npos ? text_.size() : lt;
      takeText(text_.substr(pos_, end - pos_), line_, false);
      advanceTo(end);
      if (pos_ >= text_.size()) break;
      if (auto e = markup()) return e;
      if (cutInMarkup_) break;
    }
    return finish();
  }

 private:
  // An element not yet ended. It is held by index because out_.elements grows, which would leave a
  // pointer dangling.
  struct Open {
    size_t index;
    bool undecided;
  };

  // Advances over text_[pos_, to), counting lines.
  void advanceTo(size_t to) {
    // pos_ and line_ move only here, so the line number stays true as long as nothing else sets
    // pos_.
    for (size_t i = pos_; i < to; ++i)
      if (text_[i] == '\n') ++line_;
    pos_ = to;
  }

  // Text between tags, starting on `line`: kept for the element just opened.
  void takeText(std::string_view chunk, int line, bool raw) {
    // The header before <OFX> is dropped here, so its KEY:VALUE lines never count as text inside
    // an element.
    if (!started_ || done_) return;
    size_t first = 0;
    while (first < chunk.size() && blank(chunk[first])) ++first;
    // Blanks between tags are mere layout, but once some text is pending they may be part of the
    // value, as between two CDATA sections, and are kept.
    if (first == chunk.size() && pending_.empty()) return;
    if (!pendingSeen_ && first < chunk.size()) {
      pendingSeen_ = true;
      pendingLine_ =
          line + static_cast<int>(std::count(chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(first), '\n'));
    }
    // CDATA is taken as written, so "&amp;" in it stays five characters.
    pending_ += raw ? std::string(chunk) : decodeOfxEntities(chunk);
  }

  std::optional<StatementError> fail(int line, std::string why) { return StatementError{line, std::move(why)}; }

  // Text gathered since the last tag: the value of the element just opened, or a fault.
  // Sets closedLeaf_ to the name of a leaf it ended.
  std::optional<StatementError> flushText() {
    // Cleared on each call, so the name can only match an end tag that directly follows the leaf's
    // text.
    closedLeaf_.clear();
    const std::string value = trimmed(pending_);
    const int at = pendingLine_;
    pending_.clear();
    pendingSeen_ = false;
    if (value.empty()) return std::nullopt;
    // The stack is not empty here: text is gathered only between <OFX> and its end, and OFX, a
    // known aggregate, stays at the bottom until its own end tag.
    Open& top = stack_.back();
    OfxElement& e = out_.elements[top.index];
    // An element that already has a child is no longer undecided, so in
    // <STMTTRN><NAME>Shop</NAME>text the last word is refused.
    if (!top.undecided || knownAggregate(e.name)) {
      // OFX has no mixed content: text among an aggregate's elements is a damaged file.
      return fail(at, "text " + quoted(value) + " inside <" + e.name + ">, which holds only elements");
    }
    e.leaf = true;
    e.value = value;
    closedLeaf_ = e.name;
    // The leaf leaves the stack at once, with or without an end tag, so in <NAME>Shop<MEMO>Card
    // the MEMO becomes a sibling of NAME and not its child.
    stack_.pop_back();
    return std::nullopt;
  }

  // The element just opened, when a tag follows it with no text between: an empty leaf (then
  // closed) or an aggregate. `closeUnknown`: its parent ends, so it holds nothing.
  void decideTop(bool closeUnknown) {
    // Does nothing when flushText() has just closed a leaf: the parent then on top was decided
    // when that child was opened.
    if (stack_.empty() || !stack_.back().undecided) return;
    OfxElement& e = out_.elements[stack_.back().index];
    // An unknown <X> followed by another start tag is taken as an aggregate; followed by its
    // parent's end tag, it is an empty leaf.
    if (knownLeaf(e.name) || (closeUnknown && !knownAggregate(e.name))) {
      e.leaf = true;
      stack_.pop_back();
    } else {
      stack_.back().undecided = false;
    }
  }

  // Appends an element under the top of the stack. Call it only after flushText() and decideTop(),
  // or the new element lands under a leaf that should have ended. Elements are thus stored in the
  // order of their start tags.
  size_t add(std::string name, int line) {
    OfxElement e;
    e.name = std::move(name);
    e.line = line;
    out_.elements.push_back(std::move(e));
    const size_t index = out_.elements.size() - 1;
    if (!stack_.empty()) {
      out_.elements[index].parent = stack_.back().index;
      out_.elements[stack_.back().index].children.push_back(index);
    }
    return index;
  }

  std::optional<StatementError> startTag(std::string name, int line, bool selfClosed) {
    if (!started_) {
      if (name != "OFX") return std::nullopt;  // the header's and declarations' business
      started_ = true;
    } else {
      // The order counts: gathered text must first become the previous element's value, as
      // decideTop() takes the element to have none.
      if (auto e = flushText()) return e;
      decideTop(false);
    }
    const size_t index = add(std::move(name), line);
    // A self-closed element never goes on the stack, so text after <MEMO/> belongs to the parent,
    // where it is refused.
    if (selfClosed) out_.elements[index].leaf = true;
    else stack_.push_back({index, true});
    if (stack_.empty()) done_ = true;  // <OFX/>
    return std::nullopt;
  }

  // Closes the innermost element if it has this name. The cases run from a leaf with text, through
  // an element with nothing in it, to an aggregate with children.
  std::optional<StatementError> endTag(const std::string& name, int line) {
    if (!started_) return std::nullopt;
    if (auto e = flushText()) return e;
    if (closedLeaf_ == name) return std::nullopt;  // <NAME>Food Mart</NAME>
    if (!stack_.empty() && stack_.back().undecided) {
      if (out_.elements[stack_.back().index].name == name) {  // <MEMO></MEMO>
        // An empty known aggregate, such as <BANKTRANLIST></BANKTRANLIST>, is valid but no leaf.
        out_.elements[stack_.back().index].leaf = !knownAggregate(name);
        stack_.pop_back();
        if (stack_.empty()) done_ = true;
        return std::nullopt;
      }
      // In <STMTTRN><MEMO></STMTTRN> this takes MEMO off the stack, so that STMTTRN is on top for
      // the match below.
      decideTop(true);  // nothing in it, and its parent ends: an empty leaf
    }
    // Finds the innermost open element of this name. None means a stray end tag; one below the top
    // means that something inside it was left open, and the message names the innermost of these.
    size_t k = stack_.size();
    while (k > 0 && out_.elements[stack_[k - 1].index].name != name) --k;
    if (k == 0) return fail(line, "</" + name + "> on line " + std::to_string(line) + " closes nothing that is open");
    if (k < stack_.size()) {
      const OfxElement& open = out_.elements[stack_.back().index];
      return fail(line, "<" + open.name + "> opened on line " + std::to_string(open.line) + " is not closed before </" +
                            name + "> on line " + std::to_string(line));
    }
    stack_.pop_back();
    if (stack_.empty()) done_ = true;
    return std::nullopt;
  }

  // At '<': a tag, a declaration, a comment, CDATA, or a '<' that is just text.
  std::optional<StatementError> markup() {
    const std::string_view rest = text_.substr(pos_);
    // `from` steps over the opening mark, so that its own characters are not taken for part of the
    // closer. Without a closer the rest of the text is used up and run() goes on to finish().
    auto skipPast = [&](std::string_view closer, size_t from) {
      const size_t at = text_.find(closer, pos_ + from);
      if (at == std::string_view::npos) {
        cutInMarkup_ = true;
        advanceTo(text_.size());
      } else {
        advanceTo(at + closer.size());
      }
    };
    if (rest.substr(0, 2) == "<?") {
      skipPast("?>", 2);
      return std::nullopt;
    }
    // Comments and CDATA are tested before the general "<!", because they may hold a ">" that
    // would end the skip too early.
    if (rest.substr(0, 4) == "<!--") {
      skipPast("-->", 4);
      return std::nullopt;
    }
    if (rest.substr(0, 9) == "<![CDATA[") {
      const size_t close = text_.find("]]>", pos_ + 9);
      if (close == std::string_view::npos) {
        cutInMarkup_ = true;
        advanceTo(text_.size());
        return std::nullopt;
      }
      // Moves past the opening mark first, so that line_ is the line the content starts on.
      advanceTo(pos_ + 9);
      takeText(text_.substr(pos_, close - pos_), line_, true);
      advanceTo(close + 3);
      return std::nullopt;
    }
    if (rest.substr(0, 2) == "<!") {
      skipPast(">", 2);
      return std::nullopt;
    }
    const bool closing = rest.size() > 1 && rest[1] == '/';
    const size_t nameAt = closing ? 2 : 1;
    if (rest.size() <= nameAt) {  // "<" or "</" as the file's last bytes
      cutInMarkup_ = true;
      advanceTo(text_.size());
      return std::nullopt;
    }
    if (!nameStart(rest[nameAt])) {
      // Inside <OFX>, "</" must be followed by a name. Before it, such bytes fall through to
      // takeText(), which drops them.
      if (started_ && closing) return fail(line_, "a malformed end tag on line " + std::to_string(line_));
      // In "A < B" the three pieces gather in pending_ and come out as one value.
      takeText(rest.substr(0, 1), line_, false);  // "<" not starting a name is text in SGML
      advanceTo(pos_ + 1);
      return std::nullopt;
    }
    // Kept before advanceTo() counts any line breaks within the tag itself.
    const int line = line_;
    size_t i = nameAt;
    std::string name;
    while (i < rest.size() && nameChar(rest[i]))
      name += static_cast<char>(std::toupper(static_cast<unsigned char>(rest[i++])));
    while (i < rest.size() && blank(rest[i])) ++i;
    bool selfClosed = false;
    if (i < rest.size() && rest[i] == '/' && !closing) {
      selfClosed = true;
      ++i;
    }
    if (i >= rest.size()) {
      cutInMarkup_ = true;
      advanceTo(text_.size());
      return std::nullopt;
    }
    // Attributes are not read: inside <OFX>, anything but blanks or a closing "/" between the name
    // and ">" refuses the text.
    if (rest[i] != '>') {
      if (!started_) {  // before <OFX>: not ours to judge
        skipPast(">", 1);
        return std::nullopt;
      }
      return fail(line, "the tag <" + std::string(closing ? "/" : "") + name + " on line " + std::to_string(line) +
                            " is not ended by \">\"");
    }
    advanceTo(pos_ + i + 1);
    return closing ? endTag(name, line) : startTag(std::move(name), line, selfClosed);
  }

  // Judges how the text ended. Without </OFX> the end of the text acts as a parent's end: a last
  // value or empty leaf is closed, and what is still open is reported. OFX itself is then open at
  // least, so its end tag is required.
  std::optional<StatementError> finish() {
    if (!started_) return fail(0, "no <OFX> element: not an OFX statement");
    if (done_) return std::nullopt;
    if (auto e = flushText()) return e;
    decideTop(true);
    if (stack_.empty()) return std::nullopt;
    // Where it stops: the line of its last character that is not blank.
    int last = 1;
    // Trailing blank lines are left out, so the message points at the last line with something on
    // it.
    size_t endAt = text_.size();
    while (endAt > 0 && blank(text_[endAt - 1])) --endAt;
    last += static_cast<int>(std::count(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(endAt), '\n'));
    const OfxElement& open = out_.elements[stack_.back().index];
    return fail(last, "the file ends inside <" + open.name + "> opened on line " + std::to_string(open.line) +
                          ": it may be cut short");
  }

  std::string_view text_;
  OfxTree& out_;
  size_t pos_ = 0;
  int line_ = 1;
  bool started_ = false, done_ = false, cutInMarkup_ = false;
  // Outermost first, with OFX at the bottom; it becomes empty only when the document is complete,
  // which sets done_.
  std::vector<Open> stack_;
  std::string pending_;
  bool pendingSeen_ = false;
  int pendingLine_ = 0;
  std::string closedLeaf_;
};

// The number in exactly n digits, or -1 when the text is too short or one of them is no digit.
// Callers ask for four at most, so the int cannot overflow.
int digitsAt(std::string_view s, size_t at, size_t n) {
  if (at + n > s.size()) return -1;
  int v = 0;
  for (size_t i = at; i < at + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

size_t digitRun(std::string_view s, size_t at) {
  size_t n = 0;
  while (at + n < s.size() && std::isdigit(static_cast<unsigned char>(s[at + n]))) ++n;
  return n;
}

}  // namespace

// The first direct child of that name; later ones of the same name and deeper descendants are not
// seen. The pointer holds only while `elements` is unchanged.
const OfxElement* OfxTree::child(const OfxElement& e, std::string_view name) const {
  for (size_t c : e.children)
    if (elements[c].name == name) return &elements[c];
  return nullptr;
}

const OfxElement* OfxTree::parent(const OfxElement& e) const {
  return e.parent == OfxElement::kNoParent ? nullptr : &elements[e.parent];
}

// `out` is emptied first; after a fault it holds the elements read up to there.
std::optional<StatementError> readOfxTree(std::string_view text, OfxTree& out) { return TreeBuilder(text, out).run(); }

// A single pass whose output is not looked at again: "&amp;lt;" gives "&lt;" and not "<". What is
// no known reference stays as written, so "AT&T" is unchanged.
std::string decodeOfxEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    // A reference is short: looking no further keeps a text of many "&" linear.
    const size_t semi = text.substr(0, i + 12).find(';', i + 1);
    // Empty when no ";" is near, which matches no name and fails the length test below.
    const std::string_view ref = semi == std::string_view::npos ? std::string_view() : text.substr(i + 1, semi - i - 1);
    static constexpr std::pair<std::string_view, char> named[] = {
        {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    bool done = false;
    for (const auto& [n, c] : named)
      if (ref == n) {
        out += c;
        done = true;
      }
    if (!done && ref.size() >= 2 && ref[0] == '#') {
      const bool hex = ref[1] == 'x' || ref[1] == 'X';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      uint32_t cp = 0;
      // Seven digits at most keep cp within 32 bits, in hexadecimal too, before its range is
      // checked.
      bool ok = !digits.empty() && digits.size() <= 7;
      for (char c : digits) {
        if (!ok) break;
        const auto u = static_cast<unsigned char>(c);
        // Or-ing with 0x20 lowers a letter: "&#xE9;" gives 14 * 16 + 9 = 233, the same as
        // "&#233;".
        if (hex && std::isxdigit(u)) cp = cp * 16 + static_cast<uint32_t>(std::isdigit(u) ? u - '0' : (u | 0x20) - 'a' + 10);
        else if (!hex && std::isdigit(u)) cp = cp * 10 + static_cast<uint32_t>(u - '0');
        else ok = false;
      }
      // No code point 0, surrogate or one past Unicode: such a reference is left as written.
      if (ok && cp > 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF)) {
        appendUtf8(out, static_cast<char32_t>(cp));
        done = true;
      }
    }
    if (done) {
      i = semi + 1;
    } else {
      out += '&';
      ++i;
    }
  }
  return out;
}

// Checks the whole form but keeps only the day as written. "20240131120000.000[-5:EST]" has a run
// of six digits after the day, a fraction of three and the zone "-5:EST", and gives 31 January
// 2024 with no shift for the zone.
bool parseOfxDate(std::string_view raw, StatementDate& date, std::string& why) {
  const std::string t = trimmed(raw);
  const std::string_view s = t;
  auto bad = [&] {
    why = "date " + quoted(s) + " is not an OFX date (YYYYMMDD[HHMMSS[.XXX]][[offset:zone]])";
    return false;
  };
  const int y = digitsAt(s, 0, 4), m = digitsAt(s, 4, 2), d = digitsAt(s, 6, 2);
  if (y < 0 || m < 0 || d < 0) return bad();
  size_t i = 8;
  const size_t run = digitRun(s, i);
  // A time is either absent, HHMM or HHMMSS; a fraction is allowed only after seconds.
  if (run != 0 && run != 4 && run != 6) return bad();
  if (run >= 4) {
    if (digitsAt(s, i, 2) > 23 || digitsAt(s, i + 2, 2) > 59) return bad();
    if (run == 6 && digitsAt(s, i + 4, 2) > 60) return bad();  // 60: a leap second
    i += run;
    if (run == 6 && i < s.size() && s[i] == '.') {
      const size_t fraction = digitRun(s, i + 1);
      if (fraction < 1 || fraction > 3) return bad();
      i += 1 + fraction;
    }
  }
  while (i < s.size() && s[i] == ' ') ++i;
  if (i < s.size()) {
    // [gmt offset[:tz name]]: its form only; the day stays the one written.
    if (s[i] != '[' || s.back() != ']') return bad();
    // The brackets just checked are two different characters, so the length cannot go below zero.
    // An empty zone gives no hour digits and is refused next.
    const std::string_view zone = s.substr(i + 1, s.size() - i - 2);
    size_t k = 0;
    if (k < zone.size() && (zone[k] == '-' || zone[k] == '+')) ++k;
    const size_t hours = digitRun(zone, k);
    if (hours < 1 || hours > 2 || digitsAt(zone, k, hours) > 14) return bad();
    k += hours;
    if (k < zone.size() && zone[k] == '.') {
      const size_t minutes = digitRun(zone, k + 1);
      if (minutes < 1 || minutes > 2) return bad();
      k += 1 + minutes;
    }
    if (k < zone.size()) {
      if (zone[k] != ':' || k + 1 == zone.size()) return bad();
      for (++k; k < zone.size(); ++k)
        if (!std::isalnum(static_cast<unsigned char>(zone[k])) && std::strchr("_/+-", zone[k]) == nullptr) return bad();
    }
  }
  if (y < 1 || !validDate(y, false, m, d)) {
    why = "date " + quoted(s) + " is not a day of the calendar";
    return false;
  }
  date = StatementDate{y, m, d};
  return true;
}

// Works in whole numbers, so no cent is lost to rounding. "-12.5" has whole 12 and a fraction of
// one digit, 5, which becomes 50: the result is -1250.
bool parseOfxAmount(std::string_view raw, int64_t& cents, std::string& why) {
  const std::string t = trimmed(raw);
  size_t i = 0;
  const bool negative = !t.empty() && t[0] == '-';
  if (!t.empty() && (t[0] == '-' || t[0] == '+')) ++i;
  const size_t whole = digitRun(t, i);
  size_t fraction = 0;
  bool mark = false;
  // Either a point or a comma marks the decimals. There is no grouping of thousands: "1,234.50"
  // stops at the point, falls short of the full length and is refused.
  if (i + whole < t.size() && (t[i + whole] == '.' || t[i + whole] == ',')) {
    mark = true;
    fraction = digitRun(t, i + whole + 1);
  }
  // One digit on either side of the mark is enough, so ".50" and "5." both pass.
  if ((whole == 0 && fraction == 0) || i + whole + (mark ? 1 : 0) + fraction != t.size()) {
    why = t.empty() ? "an empty amount" : "amount " + quoted(t) + " is not an OFX amount";
    return false;
  }
  int64_t v = 0;
  for (size_t k = i; k < i + whole; ++k) {
    v = v * 10 + (t[k] - '0');
    // Tested after each digit, so v cannot overflow however long the number is; 99999999 is the
    // largest whole part.
    if (v >= 100000000) {  // a hundred million: no household account holds that
      why = "amount " + quoted(t) + " is too large";
      return false;
    }
  }
  const size_t f = i + whole + 1;
  int64_t c = 0;
  for (size_t k = 0; k < fraction; ++k) {
    const int digit = t[f + k] - '0';
    if (k < 2) c = c * 10 + digit;
    else if (digit != 0) {
      why = "amount " + quoted(t) + " has more than two decimals";
      return false;
    }
  }
  if (fraction == 1) c *= 10;
  cents = v * 100 + c;
  // The sign is put on last, over units and cents together; on the whole part alone it would be
  // lost in "-0.50".
  if (negative) cents = -cents;
  return true;
}

}  // namespace kobr::import

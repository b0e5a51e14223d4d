/*
 * Holds the screen-cell helpers, a console that runs on a key script with its screen in memory,
 * and the tables that turn key names into keys and keys into names. Scripted keys go through the
 * parser into one queue with a read position; polls and waits take them from there, after their
 * hooks have been asked. A change to the queue, the position or the poll hook must be followed by
 * a refresh of the flag that lets callers skip useless polls. A wait that finds no key throws,
 * which ends the scripted run.
 */
#include "platform/console.h"

#include <array>
#include <cstdio>
#include <ostream>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "platform/cp437.h"

namespace kobr {

void Console::clearCells() {
  // Cells are pairs, character then attribute; attribute 7 is the PC's light grey on black.
  for (size_t i = 0; i < cells_.size(); i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = 7;
  }
}

std::string Console::textAt(int row, int col, int len) const {
  std::string s;
  // Stops at the last column, so the result may be shorter than len: column 78 with len 10 gives
  // three characters.
  for (int c = col; c < col + len && c <= kCols; ++c) s.push_back(static_cast<char>(charAt(row, c)));
  return s;
}

// The base class starts with the flag true, so it is settled here: with no hook and no keys a poll
// would find nothing.
HeadlessConsole::HeadlessConsole(bool color, bool typedAhead) : color_(color), typedAhead_(typedAhead) { keysChanged(); }

// Tells the screen whether a poll could find a key, so loops that poll skip the polls that
// would find nothing.
void HeadlessConsole::keysChanged() { setKeyMayBeWaiting(onPoll_ || (typedAhead_ && next_ < keys_.size())); }

void HeadlessConsole::type(const std::string& script) {
  // The whole script is parsed before the first key is added, so a script that throws leaves the
  // queue as it was.
  for (const DosKey& k : parseKeyScript(script)) keys_.push_back(k);
  keysChanged();
}

void HeadlessConsole::pushKey(DosKey k) {
  keys_.push_back(k);
  keysChanged();
}

void HeadlessConsole::dropKeys() {
  // Only the read position moves, to the end of the queue; keys added later come after it and are
  // still read.
  next_ = keys_.size();
  keysChanged();
}

void HeadlessConsole::pollWith(KeyHook hook) {
  onPoll_ = std::move(hook);
  keysChanged();
}

void HeadlessConsole::flush() {
  if (keepScreens) shown.push_back(cells());
}

std::optional<DosKey> HeadlessConsole::pollKey() {
  if (onPoll_)
    if (auto k = onPoll_()) return k;
  if (!typedAhead_ || next_ >= keys_.size()) return std::nullopt;
  const DosKey k = keys_[next_++];
  keysChanged();
  return k;
}

DosKey HeadlessConsole::waitKey() {
  // Done before a key is looked for, so keepScreens records the very screen the key answers, even
  // when the wait then throws.
  flush();
  if (onWait)
    if (auto k = onWait()) return *k;
  // Waits take script keys whether or not typedAhead_ is set. With none left it throws, where a
  // real keyboard would block.
  if (next_ >= keys_.size()) throw KeysExhausted{};
  const DosKey k = keys_[next_++];
  keysChanged();
  return k;
}

std::string HeadlessConsole::dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += textAt(r, 1, kCols);
    out += '\n';
  }
  return out;
}

namespace {

const std::unordered_map<std::string, DosKey>& namedKeys() {
  static const std::unordered_map<std::string, DosKey> table = [] {
    using namespace scan;
    std::unordered_map<std::string, DosKey> t{
        {"Enter", {13, 0}},
        {"Esc", {27, 0}},
        {"Tab", {9, 0}},
        {"BS", {8, 0}},
        {"lt", {'<', 0}},
        {"Up", {0, kUp}},
        {"Down", {0, kDown}},
        {"Left", {0, kLeft}},
        {"Right", {0, kRight}},
        {"Home", {0, kHome}},
        {"End", {0, kEnd}},
        {"PgUp", {0, kPgUp}},
        {"PgDn", {0, kPgDn}},
        {"Ins", {0, kIns}},
        {"Del", {0, kDel}},
        {"C-Left", {0, kCtrlLeft}},
        {"C-Right", {0, kCtrlRight}},
        {"C-End", {0, kCtrlEnd}},
        {"C-PgDn", {0, kCtrlPgDn}},
        {"C-Home", {0, kCtrlHome}},
        {"C-PgUp", {0, kCtrlPgUp}},
        {"S-Tab", {0, kShiftTab}},
    };
    // The function-key codes are consecutive within each group: i = 9 gives F10 as 59 + 9 = 68.
    // The Alt digits use i itself, 0 to 9.
    for (int i = 0; i < 10; ++i) {
      const std::string n = std::to_string(i + 1);
      t["F" + n] = {0, static_cast<uint8_t>(kF1 + i)};
      t["S-F" + n] = {0, static_cast<uint8_t>(kShiftF1 + i)};
      t["C-F" + n] = {0, static_cast<uint8_t>(kCtrlF1 + i)};
      t["A-F" + n] = {0, static_cast<uint8_t>(kAltF1 + i)};
      t["A-" + std::to_string(i)] = {0, altDigit(i)};
    }
    for (char c = 'a'; c <= 'z'; ++c) {
      const char up = static_cast<char>(c - 'a' + 'A');
      if (const uint8_t alt = altLetter(c)) {
        t[std::string("A-") + c] = {0, alt};
        t[std::string("A-") + up] = {0, alt};
      }
      // Ctrl with a letter is the control character 1 to 26, so some equal a named key: C-m gives
      // 13, the same as Enter.
      t[std::string("C-") + c] = {static_cast<uint8_t>(c - 'a' + 1), 0};
      t[std::string("C-") + up] = {static_cast<uint8_t>(c - 'a' + 1), 0};
    }
    return t;
  }();
  return table;
}

// A typed character as its code page 437 byte; a character the PC does not have is an
// error in the script rather than a silent substitute.
uint8_t typedByte(uint32_t cp) {
  if (cp < 128) return static_cast<uint8_t>(cp);
  if (const auto b = unicodeToCp437(cp)) return *b;
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  throw std::invalid_argument(std::string("key script: ") + name + " is not in code page 437");
}

// Names of the extended keys by scan code; empty where the keyboard gives no such code.
const std::array<std::string, 256>& scanNames() {
  static const std::array<std::string, 256> names = [] {
    using namespace scan;
    std::array<std::string, 256> n{};
    const struct {
      uint8_t scan;
      const char* name;
    } single[] = {
        {kCtrlAt, "Ctrl-@"},        {kAltBackspace, "Alt-Backspace"},
        {kShiftTab, "Shift-Tab"},   {kAltEnter, "Alt-Enter"},
        {kAltLeftBracket, "Alt-["}, {kAltRightBracket, "Alt-]"},
        {kAltSemicolon, "Alt-;"},   {kAltQuote, "Alt-'"},
        {kAltBackquote, "Alt-`"},   {kAltBackslash, "Alt-\\"},
        {kAltComma, "Alt-,"},       {kAltPeriod, "Alt-."},
        {kAltSlash, "Alt-/"},       {kAltMinus, "Alt--"},
        {kAltEquals, "Alt-="},      {kPadMinus, "Keypad-"},
        {kCtrlPrtSc, "Ctrl-PrtSc"},
    };
    for (const auto& k : single) n[k.scan] = k.name;
    const struct {
      const char* name;
      uint8_t plain, ctrl, alt;
    } cursorKeys[] = {
        {"Up", kUp, kCtrlUp, kAltUp},         {"Down", kDown, kCtrlDown, kAltDown},
        {"Left", kLeft, kCtrlLeft, kAltLeft}, {"Right", kRight, kCtrlRight, kAltRight},
        {"Home", kHome, kCtrlHome, kAltHome}, {"End", kEnd, kCtrlEnd, kAltEnd},
        {"PgUp", kPgUp, kCtrlPgUp, kAltPgUp}, {"PgDn", kPgDn, kCtrlPgDn, kAltPgDn},
        {"Ins", kIns, kCtrlIns, kAltIns},     {"Del", kDel, kCtrlDel, kAltDel},
    };
    for (const auto& k : cursorKeys) {
      n[k.plain] = k.name;
      n[k.ctrl] = std::string("Ctrl-") + k.name;
      n[k.alt] = std::string("Alt-") + k.name;
    }
    const auto functionKey = [&](const std::string& f, uint8_t plain, uint8_t shift, uint8_t ctrl, uint8_t alt) {
      n[plain] = f;
      n[shift] = "Shift-" + f;
      n[ctrl] = "Ctrl-" + f;
      n[alt] = "Alt-" + f;
    };
    for (int i = 0; i < 10; ++i) {
      const auto at = [i](uint8_t first) { return static_cast<uint8_t>(first + i); };
      functionKey("F" + std::to_string(i + 1), at(kF1), at(kShiftF1), at(kCtrlF1), at(kAltF1));
      n[altDigit(i)] = "Alt-" + std::to_string(i);
    }
    functionKey("F11", kF11, kShiftF11, kCtrlF11, kAltF11);
    functionKey("F12", kF12, kShiftF12, kCtrlF12, kAltF12);
    // Looked up letter by letter because the codes follow the keyboard rows, not the alphabet: A
    // is 30 but B is 48.
    for (char c = 'A'; c <= 'Z'; ++c) n[altLetter(c)] = std::string("Alt-") + c;
    return n;
  }();
  return names;
}

std::string keyName(const DosKey& k) {
  if (k.extended()) {
    const std::string& name = scanNames()[k.scan];
    return name.empty() ? "scan " + std::to_string(k.scan) : name;
  }
  // These four must be caught before the Ctrl test below, which would show 13 as Ctrl-M.
  switch (k.ch) {
    case 8: return "Backspace";
    case 9: return "Tab";
    case 13: return "Enter";
    case 27: return "Esc";
    default: break;
  }
  // Control characters count up from '@', so 1 is shown as Ctrl-A and 26 as Ctrl-Z.
  if (k.ch < 32) return std::string("Ctrl-") + static_cast<char>('@' + k.ch);
  if (k.ch < 127) return std::string("'") + static_cast<char>(k.ch) + "'";
  return "'" + std::string(cp437ToUtf8(k.ch)) + "' (" + std::to_string(k.ch) + ")";
}

}  // namespace

void PrintTo(const DosKey& k, std::ostream* os) { *os << keyName(k); }

std::vector<DosKey> parseKeyScript(const std::string& script) {
  std::vector<DosKey> keys;
  size_t i = 0;
  while (i < script.size()) {
    const unsigned char c = static_cast<unsigned char>(script[i]);
    if (c == '<') {
      const size_t close = script.find('>', i + 1);
      if (close == std::string::npos) throw std::invalid_argument("key script: unclosed <");
      const std::string name = script.substr(i + 1, close - i - 1);
      const auto it = namedKeys().find(name);
      if (it == namedKeys().end()) throw std::invalid_argument("key script: unknown key <" + name + ">");
      keys.push_back(it->second);
      i = close + 1;
      continue;
    }
    if (c == '\n' || c == '\r') {  // line breaks in a script file are layout only
      ++i;
      continue;
    }
    // Decodes UTF-8 from the lead byte: its range gives the length and its low bits start the code
    // point. For the bytes C3 A9, cp starts as 3 and becomes 3 * 64 + 41 = 233, which is U+00E9.
    uint32_t cp = c;
    size_t len = 1;
    if (c >= 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else if (c >= 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if (c >= 0xC0) {
      cp = c & 0x1F;
      len = 2;
    }
    // The size test keeps the reading inside a script that ends in the middle of a character; i
    // then passes the end and the outer loop stops.
    for (size_t k = 1; k < len && i + k < script.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(script[i + k]) & 0x3F);
    keys.push_back({typedByte(cp), 0});
    i += len;
  }
  return keys;
}

}  // namespace kobr

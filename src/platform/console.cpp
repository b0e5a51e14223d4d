/*
 * Keeps screen cells in memory and plays keys from a script in place of a keyboard. Script text
 * goes through parseKeyScript, which looks up bracketed names in a table and turns other
 * characters into code page 437 bytes; the resulting keys join a queue. pollKey and waitKey take
 * from that queue through one shared index, next_, and each change to the queue refreshes the flag
 * behind keyMayBeWaiting.
 */
#include "platform/console.h"

#include <cctype>
#include <cstdio>
#include <stdexcept>
#include <unordered_map>

#include "platform/cp437.h"

namespace kobr {

void Console::clearCells() {
  for (size_t i = 0; i < cells_.size(); i += 2) {
    cells_[i] = ' ';
    cells_[i + 1] = 7;
  }
}

std::string Console::textAt(int row, int col, int len) const {
  std::string s;
  // Stops at the right edge, so column 78 with len 10 gives three characters; the row is not
  // checked and must be 1 to 25.
  for (int c = col; c < col + len && c <= kCols; ++c) s.push_back(static_cast<char>(charAt(row, c)));
  return s;
}

void HeadlessConsole::type(const std::string& script) {
  // The whole script is parsed before the first key is queued, so one that throws adds nothing.
  for (const DosKey& k : parseKeyScript(script)) keys_.push_back(k);
  setKeyMayBeWaiting(next_ < keys_.size());
}

void HeadlessConsole::pushKey(DosKey k) {
  keys_.push_back(k);
  setKeyMayBeWaiting(true);
}

std::optional<DosKey> HeadlessConsole::pollKey() {
  if (next_ >= keys_.size()) return std::nullopt;
  const DosKey k = keys_[next_++];
  // Taken keys stay in the vector and only next_ moves; the flag turns false with the last key.
  setKeyMayBeWaiting(next_ < keys_.size());
  return k;
}

DosKey HeadlessConsole::waitKey() {
  // No more keys would come during a wait, so an empty queue throws instead of blocking.
  if (next_ >= keys_.size()) throw KeysExhausted{};
  const DosKey k = keys_[next_++];
  setKeyMayBeWaiting(next_ < keys_.size());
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
    std::unordered_map<std::string, DosKey> t{
        {"Enter", {13, 0}},  {"Esc", {27, 0}},   {"Tab", {9, 0}},     {"BS", {8, 0}},
        {"lt", {'<', 0}},    {"Up", {0, 72}},    {"Down", {0, 80}},   {"Left", {0, 75}},
        {"Right", {0, 77}},  {"Home", {0, 71}},  {"End", {0, 79}},    {"PgUp", {0, 73}},
        {"PgDn", {0, 81}},   {"Ins", {0, 82}},   {"Del", {0, 83}},    {"C-Left", {0, 115}},
        {"C-Right", {0, 116}}, {"C-End", {0, 117}}, {"C-PgDn", {0, 118}}, {"C-Home", {0, 119}},
        {"C-PgUp", {0, 132}}, {"S-Tab", {0, 15}},
    };
    for (int i = 1; i <= 10; ++i) {
      const std::string n = std::to_string(i);
      // Scan codes run on from 58 + 1 = 59 for F1 to 68 for F10; each modifier has its own block
      // of ten.
      t["F" + n] = {0, static_cast<uint8_t>(58 + i)};
      t["S-F" + n] = {0, static_cast<uint8_t>(83 + i)};
      t["C-F" + n] = {0, static_cast<uint8_t>(93 + i)};
      t["A-F" + n] = {0, static_cast<uint8_t>(103 + i)};
    }
    const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    const int firstScan[] = {16, 30, 44};
    for (int r = 0; r < 3; ++r)
      for (int i = 0; rows[r][i]; ++i) {
        const char up = rows[r][i];
        // Letters of one keyboard row have consecutive scan codes: S, next after A at 30, is 31.
        const auto scan = static_cast<uint8_t>(firstScan[r] + i);
        t[std::string("A-") + up] = {0, scan};
        t[std::string("A-") + static_cast<char>(std::tolower(up))] = {0, scan};
      }
    // Alt+1 .. Alt+0
    for (int d = 1; d <= 10; ++d) t["A-" + std::to_string(d % 10)] = {0, static_cast<uint8_t>(119 + d)};
    for (char c = 'a'; c <= 'z'; ++c) {
      // Ctrl+letter is a control code from 1 to 26, so C-m gives the same key as Enter and C-i the
      // same as Tab.
      t[std::string("C-") + c] = {static_cast<uint8_t>(c - 'a' + 1), 0};
      t[std::string("C-") + static_cast<char>(c - 'a' + 'A')] = {static_cast<uint8_t>(c - 'a' + 1), 0};
    }
    return t;
  }();
  return table;
}

// A typed character as its code page 437 byte; a character the PC does not have is an
// error in the script rather than a silent substitute.
uint8_t typedByte(uint32_t cp) {
  // ASCII passes straight through, control codes included, because unicodeToCp437 returns nothing
  // for those.
  if (cp < 128) return static_cast<uint8_t>(cp);
  if (const auto b = unicodeToCp437(cp)) return *b;
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
  throw std::invalid_argument(std::string("key script: ") + name + " is not in code page 437");
}

}  // namespace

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
    // The lead byte sets the length and the top bits, then each following byte adds six: C3 A9
    // becomes (3 << 6) | 41 = 233, é, typed as byte 0x82.
    uint32_t cp = c;
    size_t len = 1;
    if (c >= 0xF0) { cp = c & 0x07; len = 4; }
    else if (c >= 0xE0) { cp = c & 0x0F; len = 3; }
    else if (c >= 0xC0) { cp = c & 0x1F; len = 2; }
    for (size_t k = 1; k < len && i + k < script.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(script[i + k]) & 0x3F);
    keys.push_back({typedByte(cp), 0});
    i += len;
  }
  return keys;
}

}  // namespace kobr

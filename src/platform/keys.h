#pragma once
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace kobr {

// Turns the bytes a terminal sends for keys (xterm, tmux, the Linux console, rxvt) into PC
// keys: a character, or 0 and the keyboard's scan code. An Esc byte may start a sequence or
// stand alone (the Esc key) or prefix a character (Alt held down); a lone Esc is decided when
// no further byte has come within kEscTimeoutMs. Alt with a letter also comes as the letter's
// byte with the high bit set where that byte is no UTF-8 (text is read as UTF-8, so "æ" is a
// character, never Alt+F). Time is passed in, so this is testable.
class KeyDecoder {
 public:
  static constexpr uint64_t kEscTimeoutMs = 25;

  // shiftF1AsF11: the terminal (the Linux console, rxvt) sends Shift+F1 and Shift+F2 with the
  // codes xterm uses for F11 and F12.
  explicit KeyDecoder(bool shiftF1AsF11 = false) : shiftF1AsF11_(shiftF1AsF11) {}

  void feed(std::string_view bytes, uint64_t nowMs);
  // The next whole key, or none while the bytes so far do not yet make one.
  std::optional<DosKey> next(uint64_t nowMs);
  // How long to wait for more bytes before an unfinished sequence is decided: milliseconds,
  // or -1 when nothing is unfinished (wait as long as it takes).
  int timeoutMs(uint64_t nowMs) const;
  bool empty() const { return buf_.empty() && ready_.empty(); }

 private:
  // Decodes what is in the buffer; an unfinished rest is decided only when timedOut.
  void decode(bool timedOut);

  bool shiftF1AsF11_;
  std::string buf_;
  std::deque<DosKey> ready_;
  uint64_t lastFeed_ = 0;
};

}  // namespace kobr

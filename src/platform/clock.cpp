/*
 * Ticks and sleeps both derive from millis() on the monotonic clock, so setting the wall clock
 * disturbs neither.
 */
#include "platform/clock.h"

#include <time.h>

namespace kobr {

uint64_t RealClock::millis() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

uint32_t RealClock::ticks() { return static_cast<uint32_t>(millis() * 182 / 10000); }

void RealClock::sleepTicks(uint32_t n) {
  // Rounds up so a wait is never short: one tick gives 10181 / 182 = 55 ms, as 54 would still be
  // tick 0.
  const uint64_t until = millis() + (static_cast<uint64_t>(n) * 10000 + 181) / 182;
  for (;;) {
    const uint64_t now = millis();
    if (now >= until) return;
    const uint64_t left = until - now;
    timespec ts{static_cast<time_t>(left / 1000), static_cast<long>((left % 1000) * 1000000)};
    // A signal can end this early, so the loop measures again.
    nanosleep(&ts, nullptr);
  }
}

std::tm RealClock::localNow() {
  const time_t t = time(nullptr);
  std::tm out{};
  localtime_r(&t, &out);
  return out;
}

}  // namespace kobr

#pragma once
#include <cstdint>
#include <ctime>

namespace kobr {

// The PC timer: 18.2 ticks a second, plus the wall-clock date and time for headings.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint32_t ticks() = 0;             // ticks since some fixed moment
  virtual void sleepTicks(uint32_t n) = 0;  // returns after n ticks have passed
  virtual std::tm localNow() = 0;           // local date and time of day
  virtual uint64_t millis() = 0;            // monotonic milliseconds (key timeouts)
};

class RealClock final : public Clock {
 public:
  uint32_t ticks() override;
  void sleepTicks(uint32_t n) override;
  std::tm localNow() override;
  uint64_t millis() override;
};

// Time moves on only when something waits, and a wait costs nothing; the date and time of
// day stay at one fixed moment.
class FakeClock final : public Clock {
 public:
  uint32_t ticks() override { return static_cast<uint32_t>(ms_ * 182 / 10000); }
  void sleepTicks(uint32_t n) override {
    ms_ += (static_cast<uint64_t>(n) * 10000 + 181) / 182;
    slept_ += n;
  }
  std::tm localNow() override { return now_; }
  uint64_t millis() override { return ms_; }
  uint64_t ticksSlept() const { return slept_; }

 private:
  uint64_t ms_ = 0;
  uint64_t slept_ = 0;
  std::tm now_{0, 0, 12, 23, 11, 126, 0, 0, 0, 0, nullptr};  // 12-23-26 12:00:00
};

}  // namespace kobr

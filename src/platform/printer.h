#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace kobr {

// Where printer bytes go. Results are printer error codes: 0, 24 (not on line), 25 (turned
// off / cannot be started), 27 (out of paper), 57 (device I/O error).
class PrinterSink {
 public:
  virtual ~PrinterSink() = default;
  virtual int write(std::string_view bytes) = 0;
  virtual int endJob() { return 0; }
};

// Appends to a file (created when missing).
std::unique_ptr<PrinterSink> makeFileSink(const std::string& path);
// Pipes each print job into a command run by /bin/sh; the job ends at endJob().
std::unique_ptr<PrinterSink> makePipeSink(const std::string& command);
// The PDF helper: KOBR_PRINT2PDF when set, else kobr-print2pdf beside the running program.
std::string pdfHelperPath();
// Makes every print job a new PDF file in dir (KOBR-YYYYMMDD-HHMMSS.pdf, after the time the
// job ended), drawn as the printer would print it: the job is piped into the helper program
// (helper --job DIR). Not on line (24) when dir is not a directory; a device I/O error (57)
// when the helper fails; cannot be started (25) when it is not there.
std::unique_ptr<PrinterSink> makePdfSink(const std::string& dir, const std::string& helper = pdfHelperPath());
// Keeps the bytes in memory (tests).
class MemorySink final : public PrinterSink {
 public:
  int write(std::string_view bytes) override {
    if (failWith_) return failWith_;
    data_.append(bytes);
    return 0;
  }
  int endJob() override {
    ++jobs_;
    return 0;
  }
  std::string& data() { return data_; }
  int jobs() const { return jobs_; }
  void failWith(int code) { failWith_ = code; }

 private:
  std::string data_;
  int jobs_ = 0;
  int failWith_ = 0;
};

// The printer device with its line width: after the 81st printable byte of a line a line end
// (CR LF) is sent, and a text longer than the room left on a line that already holds printable
// bytes gets a line end first. Printable means code 32 and above; CR and LF end a line.
class PrinterChannel {
 public:
  explicit PrinterChannel(std::unique_ptr<PrinterSink> sink) : sink_(std::move(sink)) {}
  // KOBR_PRINTER: a file to append to (default PRINTER.PRN), "|command", or "pdf:DIR" for a
  // new PDF file in DIR per print job (through pdfHelperPath()).
  static std::unique_ptr<PrinterChannel> fromEnvironment();

  void setWidth(int width) { width_ = width; }
  int width() const { return width_; }
  int column() const { return column_; }  // printable bytes since the last line end
  int print(std::string_view text);       // one print item
  int lineEnd();                          // CR LF
  int printLine(std::string_view text) {
    if (int e = print(text)) return e;
    return lineEnd();
  }
  int endJob();  // a print job is complete
  PrinterSink& sink() { return *sink_; }

 private:
  int send(std::string_view bytes);
  std::unique_ptr<PrinterSink> sink_;
  int width_ = 81;
  int column_ = 0;
};

}  // namespace kobr

#include "platform/printer.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <vector>

#include "platform/commands.h"

extern char** environ;

namespace kobr {

namespace {

int codeForErrno(int e) {
  if (e == ENOSPC || e == EDQUOT || e == EFBIG) return 27;
  if (e == EPIPE) return 25;
  return 57;
}

// Writes all of bytes to fd; a printer code for the first failure.
int writeAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return codeForErrno(errno);
    }
    done += static_cast<size_t>(n);
  }
  return 0;
}

class FileSink final : public PrinterSink {
 public:
  explicit FileSink(std::string path) : path_(std::move(path)) {}
  ~FileSink() override {
    if (fd_ >= 0) ::close(fd_);
  }
  // The file may be a named pipe with a program reading it. With no reader there the printer
  // is off line (opening does not wait for one), and a reader that goes away mid-job is the
  // printer going off line: the descriptor stays open, so a reader that comes back takes the
  // bytes the last one left unread, and the item that failed is printed once, on Retry.
  int write(std::string_view bytes) override {
    if (fd_ < 0) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
      if (fd_ < 0) return 24;
      // Writes wait for a slow reader as they would for a slow printer.
      const int flags = ::fcntl(fd_, F_GETFL);
      if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    }
    const int e = writeAll(fd_, bytes);
    return e == 25 ? 24 : e;  // a broken pipe: the reader has gone
  }
  int endJob() override {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
    return 0;
  }

 private:
  std::string path_;
  int fd_ = -1;
};

// Runs a program for each print job and writes the job into its standard input; the job
// ends when the pipe is closed and the program has exited.
class ProcessSink final : public PrinterSink {
 public:
  explicit ProcessSink(std::vector<std::string> argv) : argv_(std::move(argv)) {}
  ~ProcessSink() override { endJob(); }
  int write(std::string_view bytes) override {
    if (fd_ < 0) {
      if (int e = start()) return e;
    }
    return writeAll(fd_, bytes);
  }
  // 0 when the program exited with 0; otherwise its exit status, or -1 when it did not exit
  // normally (the caller turns that into a printer code).
  int finish() {
    if (fd_ < 0) return 0;
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int endJob() override {
    const int status = finish();
    if (status == 127) return 25;  // the shell did not find the command
    return status == 0 ? 0 : 57;
  }
  bool inJob() const { return fd_ >= 0; }

 private:
  // The program reads the bytes from a pipe. Its own output would land on this program's
  // screen, so it goes nowhere; its exit status tells how the job went.
  int start() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 25;
    // A program that stops reading must give an error code here, not end this one (the
    // program ignores SIGPIPE from the start; this keeps the sink safe on its own too).
    std::signal(SIGPIPE, SIG_IGN);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t dfl;
    sigemptyset(&dfl);
    sigaddset(&dfl, SIGPIPE);
    sigaddset(&dfl, SIGINT);
    sigaddset(&dfl, SIGQUIT);
    posix_spawnattr_setsigdefault(&attr, &dfl);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    for (std::string& a : argv_) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv_[0].c_str(), &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(fds[0]);
    if (rc != 0) {
      ::close(fds[1]);
      return 25;
    }
    fd_ = fds[1];
    return 0;
  }

  std::vector<std::string> argv_;
  int fd_ = -1;
  pid_t pid_ = -1;
};

// Each print job goes to the PDF helper, which lays it out as printed pages and writes a new
// PDF file in the directory when the job ends. Drawing stays in that process, so this
// program needs no drawing library.
class PdfSink final : public PrinterSink {
 public:
  PdfSink(std::string dir, const std::string& helper) : dir_(std::move(dir)), job_({helper, "--job", dir_}) {}
  int write(std::string_view bytes) override {
    if (!job_.inJob()) {
      struct stat st {};
      if (::stat(dir_.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return 24;  // not on line
      if (bytes.empty()) return 0;                                            // a job with nothing in it makes no file
    }
    return job_.write(bytes);
  }
  int endJob() override { return job_.finish() == 0 ? 0 : 57; }  // device I/O error

 private:
  std::string dir_;
  ProcessSink job_;
};

}  // namespace

std::unique_ptr<PrinterSink> makeFileSink(const std::string& path) { return std::make_unique<FileSink>(path); }
std::unique_ptr<PrinterSink> makePipeSink(const std::string& command) {
  return std::make_unique<ProcessSink>(std::vector<std::string>{"/bin/sh", "-c", command});
}
std::unique_ptr<PrinterSink> makePdfSink(const std::string& dir, const std::string& helper) {
  return std::make_unique<PdfSink>(dir, helper);
}

std::string pdfHelperPath() {
  const char* v = std::getenv("KOBR_PRINT2PDF");
  return (v && *v) ? std::string(v) : programDirectory() + "/kobr-print2pdf";
}

std::unique_ptr<PrinterChannel> PrinterChannel::fromEnvironment() {
  const char* v = std::getenv("KOBR_PRINTER");
  const std::string dest = (v && *v) ? v : "PRINTER.PRN";
  if (dest[0] == '|') return std::make_unique<PrinterChannel>(makePipeSink(dest.substr(1)));
  if (dest.rfind("pdf:", 0) == 0) return std::make_unique<PrinterChannel>(makePdfSink(dest.substr(4), pdfHelperPath()));
  return std::make_unique<PrinterChannel>(makeFileSink(dest));
}

int PrinterChannel::send(std::string_view bytes) { return sink_->write(bytes); }

int PrinterChannel::print(std::string_view text) {
  int printable = 0;
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 32) ++printable;
  if (column_ > 0 && printable > width_ - column_) {
    if (int e = lineEnd()) return e;
  }
  // The column moves only when the bytes went out, so a retried item lands where it belongs.
  int column = column_;
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    out.push_back(c);
    const auto u = static_cast<unsigned char>(c);
    if (u == '\r' || u == '\n') {
      column = 0;
    } else if (u >= 32) {
      if (++column >= width_) {
        out += "\r\n";
        column = 0;
      }
    }
  }
  const int e = send(out);
  if (e == 0) column_ = column;
  return e;
}

int PrinterChannel::lineEnd() {
  const int e = send("\r\n");
  if (e == 0) column_ = 0;
  return e;
}

int PrinterChannel::endJob() { return sink_->endJob(); }

}  // namespace kobr

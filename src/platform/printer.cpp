#include "platform/printer.h"

#include "platform/printlayout.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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
  int write(std::string_view bytes) override {
    if (fd_ < 0) {
      fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
      if (fd_ < 0) return 24;
    }
    return writeAll(fd_, bytes);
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

class PipeSink final : public PrinterSink {
 public:
  explicit PipeSink(std::string command) : command_(std::move(command)) {}
  ~PipeSink() override { endJob(); }
  int write(std::string_view bytes) override {
    if (fd_ < 0) {
      if (int e = start()) return e;
    }
    return writeAll(fd_, bytes);
  }
  int endJob() override {
    if (fd_ < 0) return 0;
    ::close(fd_);
    fd_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
      if (errno != EINTR) return 57;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return 25;  // the command was not found
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 57;
  }

 private:
  // The job's command reads the bytes from a pipe. Its own output would land on the
  // program's screen, so it goes nowhere; its exit status tells how the job went.
  int start() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 25;
    // A command that stops reading must give an error code here, not end the program.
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
    const char* argv[] = {"/bin/sh", "-c", command_.c_str(), nullptr};
    const int rc = posix_spawn(&pid_, "/bin/sh", &fa, &attr, const_cast<char* const*>(argv), environ);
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

  std::string command_;
  int fd_ = -1;
  pid_t pid_ = -1;
};

}  // namespace

std::unique_ptr<PrinterSink> makeFileSink(const std::string& path) { return std::make_unique<FileSink>(path); }
std::unique_ptr<PrinterSink> makePipeSink(const std::string& command) { return std::make_unique<PipeSink>(command); }

std::unique_ptr<PrinterChannel> PrinterChannel::fromEnvironment() {
  const char* v = std::getenv("KOBR_PRINTER");
  const std::string dest = (v && *v) ? v : "PRINTER.PRN";
  if (dest[0] == '|') return std::make_unique<PrinterChannel>(makePipeSink(dest.substr(1)));
  if (dest.rfind("pdf:", 0) == 0) return std::make_unique<PrinterChannel>(makePdfSink(dest.substr(4)));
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

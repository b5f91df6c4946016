// Tells whether anything opened a FIFO for reading while the watch ran.
#pragma once

#include <atomic>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// A reader that opens a FIFO nobody writes to waits for a writer. The watch
// plays that writer, so that such a reader gets a line and the end of the
// stream instead of hanging the test, and remembers that it came: code that
// must never wait on a FIFO is shown not to have opened it at all.
class FifoWatch {
 public:
  explicit FifoWatch(std::string path) : path_(std::move(path)) {
    previous_ = std::signal(SIGPIPE, SIG_IGN);  // a reader gone before the line is no crash
    thread_ = std::thread([this] { Run(); });
  }
  ~FifoWatch() { Stop(); }
  FifoWatch(const FifoWatch&) = delete;
  FifoWatch& operator=(const FifoWatch&) = delete;

  // Ends the watch; true when a reader had opened the FIFO.
  bool Stop() {
    stop_ = true;
    if (thread_.joinable()) {
      thread_.join();
      std::signal(SIGPIPE, previous_);
    }
    return opened_;
  }

 private:
  void Run() {
    while (!stop_) {
      // Without a reader this open fails at once (ENXIO); with one waiting in
      // its open, it succeeds and lets that open return.
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        opened_ = true;
        [[maybe_unused]] const ssize_t n = ::write(fd, "a writer came\n", 14);
        ::close(fd);
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    }
  }

  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> opened_{false};
  void (*previous_)(int) = SIG_DFL;
  std::thread thread_;
};

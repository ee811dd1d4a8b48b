// Serves one simulated drive on a pseudo-terminal, so the real POSIX serial port of the
// tool (or any terminal program) can talk to it. The pty's line settings are shared by
// both ends: the host answers only while the tool's baud rate and 8N1 match the drive's.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/logging_serial.h"
#include "sim/simulated_drive.h"

namespace kinexa::sim {

class PtyHost {
 public:
  explicit PtyHost(SimulatedDrive& drive);
  ~PtyHost();
  PtyHost(const PtyHost&) = delete;
  PtyHost& operator=(const PtyHost&) = delete;

  // Creates the pseudo-terminal; a failure says the system's reason.
  Status open();
  // The slave device path the tool opens, e.g. "/dev/pts/7"; empty before open().
  const std::string& path() const { return path_; }

  // Serves until stop(), until `keepRunning` returns false (asked at least every 100 ms),
  // or until a Disconnect fault closes the device. Returns 0, or 1 after a disconnect.
  int serve(const std::function<bool()>& keepRunning = {});
  // open() if needed, then serve() on a thread of its own; false when the pty failed.
  bool start();
  void stop();
  bool disconnected() const { return disconnected_; }

  // Starts a communication log at `path` (appending), in the tool's format (see
  // platform/logging_serial.h): the commands the drive heard, the replies it sent. Call after
  // open() and before serving; fails (with the reason) when the file cannot be opened.
  Status openLog(const std::string& path);

  // Called (on the serving thread) for every command the drive framed.
  void setCommandListener(std::function<void(const CommandRecord&)> listener);
  // A copy of the drive's command log, safe while serving.
  std::vector<CommandRecord> commandLog() const;
  // Runs `action` on the drive while the serving thread keeps off it.
  void withDrive(const std::function<void(SimulatedDrive&)>& action);

 private:
  struct Outgoing {
    std::int64_t dueUs;
    std::string bytes;
  };

  // The settings the tool set on the line.
  LineSettings lineSettings() const;
  // Whether the drive hears the bytes now arriving; the log names settings that changed.
  bool lineMatchesDrive();
  void closeAll();

  SimulatedDrive& drive_;
  mutable std::mutex mutex_;  // guards drive_ between the serving thread and callers
  std::function<void(const CommandRecord&)> listener_;
  CommunicationLog log_;        // written on the serving thread only
  std::string loggedSettings_;  // the line settings the log last named
  std::string path_;
  int masterFd_ = -1;
  int slaveFd_ = -1;
  int wakePipe_[2] = {-1, -1};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> disconnected_{false};
  std::thread thread_;
};

}  // namespace kinexa::sim

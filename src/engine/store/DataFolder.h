// The folder holding the saved progress and the log, locked so only one running game uses it at a time.
#pragma once

#include <string>

namespace Ostrel::Engine {

class DataFolder {
 public:
  DataFolder() = default;
  ~DataFolder();
  DataFolder(const DataFolder&) = delete;
  DataFolder& operator=(const DataFolder&) = delete;

  // $XDG_DATA_HOME/trivane when XDG_DATA_HOME is an absolute path, else $HOME/.local/share/trivane.
  static std::string DefaultPath();

  // Creates the folder and its parents if missing, checks it is a writable folder, and locks the folder
  // itself for the life of this object: no file inside it can be removed to free the lock behind a running
  // game. On failure error holds one line and nothing is held.
  bool Open(const std::string& path, std::string& error);
  // Releases the lock; Open may be called again.
  void Close();
  bool IsOpen() const { return lockFd_ >= 0; }
  // The folder as given to Open (empty before).
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int lockFd_ = -1;
};

}  // namespace Ostrel::Engine

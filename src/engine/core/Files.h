// Reading and writing the files the game meets, with the care outside input needs: a size limit on what is
// read, no wait on a pipe or device put where a file should be, no symbolic link followed out of the game's
// own folders, and the game's own files and folders private to their user whatever the umask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Ostrel::Engine::Files {

// The most any one content file (a layout, the kinds, a font, the settings) may hold.
constexpr std::size_t MaxAssetBytes = 16u << 20;
// The most one model file may hold.
constexpr std::size_t MaxModelBytes = 64u << 20;

enum class Links { Follow, Refuse };

// The whole regular file at path, at most maxBytes of it. On failure false and one line naming the file:
// missing or unreadable, not a regular file (a pipe, a device, a folder), larger than maxBytes, or with
// Links::Refuse a symbolic link. Never blocks on what it opens.
bool Read(const std::string& path, std::size_t maxBytes, std::string& out, std::string& error,
          Links links = Links::Follow);
bool Read(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& out, std::string& error,
          Links links = Links::Follow);

// A descriptor for appending to the regular file at path, made 0600 when missing; a symbolic link, a pipe or
// anything but a regular file is refused. -1 and one line on failure.
int OpenToAppend(const std::string& path, std::string& error);
// Appends text to path as OpenToAppend opens it, in one write; false and one line when any of it failed.
bool Append(const std::string& path, const std::string& text, std::string& error);

// Writes bytes as the whole new content of path (created with mode, less the umask, when missing), checking
// every write and the close, so that a full disk is an error instead of a short file.
bool Write(const std::string& path, const void* bytes, std::size_t size, int mode, std::string& error);

// Creates the folder and any missing parents, each new one 0700 whatever the umask; an existing folder is
// left as it is. False and one line when path cannot be a folder.
bool MakeFolders(const std::string& path, std::string& error);

// "12.3 MB" and the like, for the limits messages quote.
std::string SizeText(std::size_t bytes);

}  // namespace Ostrel::Engine::Files

#pragma once
// Helpers shared by the commands: option values, the progress line and reading an icon file's
// description.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <vector>

#include "platform/color.h"

namespace quorlen::cli {

// Walks a command's arguments. "--name=value", "--name value" and "-o value" give an option with
// a value; a lone "-" and any word not starting with '-' are operands, and so is every argument
// after "--".
class ArgScanner {
 public:
  explicit ArgScanner(const std::vector<std::string>& args) : args_(args) {}
  // Moves to the next argument; false at the end.
  bool next();
  bool isOption() const { return option_; }
  // The option's name ("--size") or the operand itself.
  const std::string& word() const { return word_; }
  // The current option's value: the part after '=' or the following argument. False when none.
  bool value(std::string& out);
  // True when the option was written with "=value" (an error for options without a value).
  bool hasInlineValue() const { return inline_; }

 private:
  const std::vector<std::string>& args_;
  std::size_t i_ = 0;
  bool started_ = false, option_ = false, inline_ = false, operandsOnly_ = false;
  std::string word_, inlineValue_;
};

// Clears the progress line of the running command, if one is shown, so that a message printed
// next starts on a line of its own.
void clearProgressLine();

// While one exists, messages of the shared code (shown through the UI services) are printed as
// "quorlen-cli: 'FILE': message", so a run over several files tells which one a message is about.
class MessageSubject {
 public:
  explicit MessageSubject(std::string file);
  ~MessageSubject();
  MessageSubject(const MessageSubject&) = delete;
  MessageSubject& operator=(const MessageSubject&) = delete;
  // The file of the innermost subject, or nullptr.
  static const std::string* current();

 private:
  MessageSubject* outer_;
  std::string file_;
};

// A whole decimal number, nothing else.
std::optional<int> parseInt(std::string_view s);
// X,Y: two whole numbers from 0, a hot spot.
std::optional<Point> parseHotspot(std::string_view s);
// RRGGBB (an optional leading '#') as a colour value 0x00BBGGRR.
std::optional<Color> parseRgb(std::string_view s);

// The progress line on stderr. It appears only when stderr is a terminal, --quiet was not
// given and the work has run for more than half a second, so quick runs and scripts see nothing.
// The line is rewritten in place and cleared when the work ends or a message is printed.
class Progress {
 public:
  Progress(std::string command, bool quiet);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // Step `done` + 1 of `total` starts, working on `item`.
  void step(std::size_t done, std::size_t total, const std::string& item);
  // Prints "quorlen-cli: message" on its own line (clearing the progress line first).
  void message(const std::string& text);
  void clear();

 private:
  Progress* outer_ = nullptr;
  std::string command_;
  bool enabled_ = false;
  bool shown_ = false;
  std::chrono::steady_clock::time_point start_;
};

// Why `path` cannot be taken as an input of at most `maxBytes` bytes (it cannot be opened, is no
// regular file or is larger), or empty; `size` (optional) then receives its size. A FIFO does not
// block here.
std::string unreadableInputReason(const std::string& path, std::uint64_t maxBytes,
                                  std::uint64_t* size = nullptr);

// "quorlen-cli: 'OUT' exists; use --force to replace it" when `path` exists and `force` is not
// set; true when writing may go ahead.
bool mayWrite(const std::string& path, bool force, Progress* progress = nullptr);
// "cannot write 'PATH'", with the reason when the file is read-only (a read-only file is never
// replaced, --force or not).
std::string cannotWrite(const std::string& path);

}  // namespace quorlen::cli

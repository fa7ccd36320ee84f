/*
 * Implements the command helpers: strict parsing of numbers, hot spots and colours with
 * std::from_chars, a walk over a command's arguments, and two chains of scoped objects, Progress
 * and MessageSubject. Each chain is kept in a file-level pointer to its innermost object, so code
 * holding no reference to one can still reach it. Each object saves the one it replaces when it is
 * built and puts it back when it is destroyed, so they must end in reverse order of creation, as
 * scoped locals do. Progress writes only to stderr and erases its line before any message.
 */
#include "cli/cli_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <charconv>
#include <iostream>
#include <utility>

#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "platform/png_codec.h"

namespace quorlen::cli {

std::optional<int> parseInt(std::string_view s) {
  int v = 0;
  if (s.empty()) return std::nullopt;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // from_chars takes no '+' sign and no spaces, and the end check rejects trailing text, so "12a"
  // fails; a value out of int range fails too.
  if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
  return v;
}

std::optional<Point> parseHotspot(std::string_view s) {
  const auto comma = s.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  // The split is at the first comma, so "3,4,5" fails because "4,5" is not a whole number.
  const std::optional<int> x = parseInt(s.substr(0, comma)), y = parseInt(s.substr(comma + 1));
  if (!x || !y || *x < 0 || *y < 0 || *x > 65535 || *y > 65535) return std::nullopt;
  return Point{*x, *y};
}

std::optional<Color> parseRgb(std::string_view s) {
  if (!s.empty() && s[0] == '#') s.remove_prefix(1);
  if (s.size() != 6) return std::nullopt;
  unsigned v = 0;
  // Base 16 accepts both letter cases but no "0x" prefix; "#FF8000" gives v = 0xFF8000 and so
  // rgb(255, 128, 0).
  auto [p, ec] = std::from_chars(s.data(), s.data() + 6, v, 16);
  if (ec != std::errc() || p != s.data() + 6) return std::nullopt;
  return rgb(int(v >> 16), int((v >> 8) & 0xFF), int(v & 0xFF));
}

bool ArgScanner::next() {
  // The first call stays on argument 0; each later call steps past the current argument, including
  // a value that value() consumed.
  if (started_) ++i_;
  started_ = true;
  // Only the first "--" is swallowed; once operandsOnly_ is set, a later "--" is an ordinary
  // operand.
  while (i_ < args_.size() && !operandsOnly_ && args_[i_] == "--") {
    operandsOnly_ = true;
    ++i_;
  }
  if (i_ >= args_.size()) return false;
  const std::string& a = args_[i_];
  // A lone "-" is an operand. Single-dash options such as "-o" are never split at '=', so their
  // value is always the next argument.
  option_ = !operandsOnly_ && a.size() > 1 && a[0] == '-';
  inline_ = false;
  word_ = a;
  inlineValue_.clear();
  if (option_ && a.rfind("--", 0) == 0) {
    if (const auto eq = a.find('='); eq != std::string::npos) {
      word_ = a.substr(0, eq);
      inlineValue_ = a.substr(eq + 1);
      inline_ = true;
    }
  }
  return true;
}

bool ArgScanner::value(std::string& out) {
  if (inline_) {
    out = inlineValue_;
    return true;
  }
  if (i_ + 1 >= args_.size()) return false;
  // The next argument is taken even when it starts with '-' ("--rate -5" gives "-5"), and i_ moves
  // on so that next() skips it.
  out = args_[++i_];
  return true;
}

namespace {
constexpr auto kProgressDelay = std::chrono::milliseconds(500);
Progress* activeProgress = nullptr;
}  // namespace

namespace {
MessageSubject* activeSubject = nullptr;
}  // namespace

MessageSubject::MessageSubject(std::string file) : outer_(activeSubject), file_(std::move(file)) {
  activeSubject = this;
}

MessageSubject::~MessageSubject() { activeSubject = outer_; }

const std::string* MessageSubject::current() {
  return activeSubject ? &activeSubject->file_ : nullptr;
}

void clearProgressLine() {
  if (activeProgress) activeProgress->clear();
}

Progress::Progress(std::string command, bool quiet)
    : outer_(activeProgress),
      command_(std::move(command)),
      enabled_(!quiet && ::isatty(STDERR_FILENO) == 1),
      start_(std::chrono::steady_clock::now()) {
  activeProgress = this;
}

Progress::~Progress() {
  clear();
  activeProgress = outer_;
}

void Progress::step(std::size_t done, std::size_t total, const std::string& item) {
  if (!enabled_) return;
  // Nothing is printed during the first 500 ms; once the line has been shown, every step rewrites
  // it.
  if (!shown_ && std::chrono::steady_clock::now() - start_ < kProgressDelay) return;
  // "\033[K" erases what a longer previous line left to the right.
  std::cerr << "\rquorlen-cli " << command_ << ": " << done + 1 << "/" << total << " " << item
            << "\033[K" << std::flush;
  shown_ = true;
}

void Progress::clear() {
  if (!shown_) return;
  std::cerr << "\r\033[K" << std::flush;
  shown_ = false;
}

void Progress::message(const std::string& text) {
  clear();  // the line comes back with the next step
  std::cerr << "quorlen-cli: " << text << "\n";
}

std::string unreadableInputReason(const std::string& path, std::uint64_t maxBytes,
                                  std::uint64_t* size) {
  // O_NONBLOCK keeps the open of a FIFO with no writer from waiting, and fstat on the same
  // descriptor describes the very file that was opened.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::strerror(errno);
  struct stat st {};
  std::string reason;
  if (::fstat(fd, &st) != 0)
    reason = std::strerror(errno);
  else if (!S_ISREG(st.st_mode))
    reason = "not a regular file";
  else if (std::uint64_t(st.st_size) > maxBytes)
    reason = "file too large";
  else if (size)
    *size = std::uint64_t(st.st_size);
  ::close(fd);
  return reason;
}

bool mayWrite(const std::string& path, bool force, Progress* progress) {
  if (force || !fileExists(path)) return true;
  const std::string text = "'" + path + "' exists; use --force to replace it";
  if (progress)
    progress->message(text);
  else
    std::cerr << "quorlen-cli: " << text << "\n";
  return false;
}

std::string cannotWrite(const std::string& path) {
  return "cannot write '" + path + "'" + (isReadOnlyFile(path) ? ": the file is read-only" : "");
}

}  // namespace quorlen::cli

#pragma once
// The faults of an icon or cursor file that make Windows, resource compilers or installer
// builders refuse or ignore it, found from its bytes. Nothing is shown here: the findings come
// back as values, each with a stable code, and the callers (quorlen-cli check, the icon list
// window) put them into words on their side.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorlen {

enum class FindingSeverity {
  Error,    // consumers refuse the file or show something else than the image
  Warning,  // the file works, but is larger than it needs or some consumers mishandle it
};

struct IconFinding {
  std::string code;  // stable, one per kind of problem (kIconCheckCodes)
  FindingSeverity severity = FindingSeverity::Error;
  std::string explanation;  // one line; names the image ("image 2 (32x32)") when it is about one
};

// What the file is meant for: any consumer; Windows (16, 32, 48 and 256 required); a favicon
// (16, 32 and 48 required); legacy consumers and resource compilers (no PNG image allowed, so a
// 256 image in bitmap form is no longer worth a warning).
enum class IconCheckTarget { Any, Windows, Favicon, Legacy };

// Every code CheckIconFile can give, in the order of the checks.
inline constexpr const char* kIconCheckCodes[] = {
    "bad-header",    "bad-count",      "past-end",        "overlap",     "bad-image",
    "size-mismatch", "depth-mismatch", "planes-mismatch", "dib-height",  "compression",
    "image-short",   "mask-short",     "png-format",      "png-corrupt", "too-large",
    "alpha-zero",    "not-square",     "duplicate",       "bitmap-256",  "hotspot-outside",
    "missing-size",  "png-entry"};

// Checks the bytes of an icon (type 1) or cursor (type 2) file. Every field is untrusted and read
// bounds-checked; nothing is sized by a field. A file whose header or directory cannot be read
// gives that one finding only. Images are numbered from 1 in the directory's order.
std::vector<IconFinding> CheckIconFile(std::span<const std::uint8_t> file,
                                       IconCheckTarget target = IconCheckTarget::Any);

// True when one of `findings` is an error.
bool HasIconErrors(const std::vector<IconFinding>& findings);

}  // namespace quorlen

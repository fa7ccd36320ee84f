/*
 * Turns the text of a Windows cursor set's install.inf into a scheme name and a list of
 * role-to-file pairs, and gives the fixed role table and a cursor theme's index text. Parsing
 * makes two line-by-line passes. The first collects [Strings] into a lower-cased map. The second
 * takes the first quoted list in [Scheme.Reg] and expands its %NAME% references from that map.
 * When no list is found, the per-role keys of [Strings] are used instead, indexed through
 * kRoleKeys in the same order as CursorRoles().
 */
#include "iconfile/cursor_theme.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace quorlen {
namespace {

// Bytes go through unsigned char so that std::tolower never sees a negative value.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Only one pair of outer double quotes is removed, and only when both ends have one; inner quotes
// stay.
std::string unquote(std::string_view s) {
  s = trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return std::string(s);
}

// %NAME% replaced by its string (unknown names are kept as they stand); no recursion.
std::string expand(std::string_view s, const std::map<std::string, std::string>& strings) {
  // Example: with a mapped to "dir", "%A%\x.cur" becomes "dir\x.cur". An unknown "%B%" is copied
  // with its percent signs, and a lone '%' with no partner is copied with the rest of the text.
  // Keys are lower-cased before lookup to match the lower-cased [Strings] keys.
  std::string out;
  while (!s.empty()) {
    const auto open = s.find('%');
    const auto close = open == std::string_view::npos ? open : s.find('%', open + 1);
    if (close == std::string_view::npos) {
      out += s;
      break;
    }
    out += s.substr(0, open);
    const std::string key = lower(s.substr(open + 1, close - open - 1));
    const auto it = strings.find(key);
    out += it != strings.end() ? it->second : std::string(s.substr(open, close - open + 1));
    s.remove_prefix(close + 1);
  }
  return out;
}

// The file name after the last '\' or '/'.
std::string baseName(std::string_view path) {
  // Example: "%10%\Cursors\arrow.cur" after expansion gives "arrow.cur"; a path ending in a
  // separator gives an empty name, which callers treat as no file.
  const auto at = path.find_last_of("\\/");
  return std::string(trim(at == std::string_view::npos ? path : path.substr(at + 1)));
}

// The usual [Strings] keys of the roles, in role order.
const char* const kRoleKeys[] = {"pointer", "help", "work",        "busy",      "cross",
                                 "text",    "hand", "unavailable", "vert",      "horz",
                                 "dgn1",    "dgn2", "move",        "alternate", "link"};

}  // namespace

// Built once on first call. Each entry's index is its role number, and it must stay in step with
// kRoleKeys and with the scheme list's order.
const std::vector<CursorRoleNames>& CursorRoles() {
  static const std::vector<CursorRoleNames> roles = {
      {"normal select", {"left_ptr", "default", "arrow", "top_left_arrow", "left_arrow"}},
      {"help select", {"question_arrow", "help", "whats_this", "left_ptr_help"}},
      {"working in background", {"left_ptr_watch", "progress", "half-busy"}},
      {"busy", {"watch", "wait"}},
      {"precision select", {"crosshair", "cross", "tcross", "cross_reverse", "diamond_cross"}},
      {"text select", {"xterm", "text", "ibeam"}},
      {"handwriting", {"pencil", "draft"}},
      {"unavailable", {"circle", "not-allowed", "no-drop", "forbidden", "crossed_circle"}},
      {"vertical resize",
       {"sb_v_double_arrow", "ns-resize", "v_double_arrow", "size_ver", "row-resize", "n-resize",
        "s-resize", "top_side", "bottom_side"}},
      {"horizontal resize",
       {"sb_h_double_arrow", "ew-resize", "h_double_arrow", "size_hor", "col-resize", "e-resize",
        "w-resize", "left_side", "right_side"}},
      {"diagonal resize 1",
       {"bd_double_arrow", "nwse-resize", "size_fdiag", "nw-resize", "se-resize", "top_left_corner",
        "bottom_right_corner"}},
      {"diagonal resize 2",
       {"fd_double_arrow", "nesw-resize", "size_bdiag", "ne-resize", "sw-resize",
        "top_right_corner", "bottom_left_corner"}},
      {"move", {"fleur", "move", "all-scroll", "size_all"}},
      {"alternate select", {"up_arrow", "center_ptr"}},
      {"link select", {"hand2", "pointer", "hand1", "hand", "pointing_hand"}},
  };
  return roles;
}

CursorSet ParseCursorInstallInf(std::string_view text) {
  std::map<std::string, std::string> strings;
  std::string schemeList;
  bool haveList = false;
  std::string section;
  // Two passes: [Strings] may come after the sections that use it.
  for (int pass = 0; pass < 2; ++pass) {
    std::string_view rest = text;
    while (!rest.empty()) {
      // The trim on each line also removes a trailing '\r', so CRLF text reads like LF text.
      const auto eol = rest.find('\n');
      std::string_view line = trim(rest.substr(0, eol));
      rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
      if (line.empty() || line.front() == ';') continue;
      if (line.front() == '[') {
        const auto close = line.find(']');
        // Section names are lower-cased so that [Scheme.Reg] and [scheme.reg] match; a header
        // without ']' takes the rest of the line as its name.
        section =
            lower(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
        continue;
      }
      if (pass == 0 && section == "strings") {
        const auto eq = line.find('=');
        // Keys are lower-cased and values unquoted; a later duplicate key overwrites the earlier
        // one.
        if (eq != std::string_view::npos)
          strings[lower(trim(line.substr(0, eq)))] = unquote(line.substr(eq + 1));
      } else if (pass == 1 && section == "scheme.reg" && !haveList) {
        // HKCU,"Control Panel\Cursors\Schemes","%SCHEME_NAME%",,"file,file,..."
        const auto last = line.rfind('"');
        // A closing quote at position 0 leaves no room for an opening quote before it.
        if (last == std::string_view::npos || last == 0) continue;
        const auto first = line.rfind('"', last - 1);
        if (first == std::string_view::npos) continue;
        schemeList = expand(line.substr(first + 1, last - first - 1), strings);
        haveList = true;
        // The scheme's name: the third field.
        std::vector<std::string> fields;
        std::string field;
        bool quoted = false;
        for (char c : line) {
          if (c == '"') quoted = !quoted;
          if (c == ',' && !quoted) {
            fields.push_back(field);
            field.clear();
          } else {
            field += c;
          }
        }
        // The expanded name goes into the same map under a key beginning with a control byte, so
        // the naming step below can prefer it over scheme_name.
        if (fields.size() >= 3) strings["\x01name"] = expand(unquote(fields[2]), strings);
      }
    }
  }

  CursorSet set;
  if (auto it = strings.find("\x01name"); it != strings.end())
    set.name = it->second;
  else if (auto s = strings.find("scheme_name"); s != strings.end())
    set.name = s->second;
  const std::size_t roles = CursorRoles().size();
  if (haveList) {
    std::string_view rest = schemeList;
    // List items are taken in role order. An empty item still uses up its role, so "a.cur,,c.cur"
    // gives role 0 and role 2. Items beyond the last role are ignored.
    for (std::size_t role = 0; role < roles && !rest.empty(); ++role) {
      const auto comma = rest.find(',');
      const std::string file = baseName(rest.substr(0, comma));
      rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
      if (!file.empty()) set.cursors.push_back({role, file});
    }
    return set;
  }
  // The fallback is used only without a scheme list: each role's usual [Strings] key, which is
  // already lower-cased like the map's keys.
  for (std::size_t role = 0; role < roles; ++role) {
    const auto it = strings.find(kRoleKeys[role]);
    if (it != strings.end() && !baseName(it->second).empty())
      set.cursors.push_back({role, baseName(it->second)});
  }
  return set;
}

// Example: "Blue" gives "[Icon Theme]\nName=Blue\nComment=Blue cursors\n".
std::string CursorThemeIndex(const std::string& name) {
  return "[Icon Theme]\nName=" + name + "\nComment=" + name + " cursors\n";
}

}  // namespace quorlen

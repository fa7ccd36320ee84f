#pragma once
// Windows cursor sets as Linux cursor themes.
//
// A Windows cursor set comes with an install.inf: its [Scheme.Reg] section registers the scheme
// as one comma-separated list of cursor files in the system's fixed order of roles (normal
// select, help select, working in background, busy, precision select, text select,
// handwriting, unavailable, vertical resize, horizontal resize, the two diagonal resizes,
// move, alternate select, link select, ...), each written with %NAME% strings that its
// [Strings] section defines. A theme folder names each role's X cursor file by the names
// X toolkits ask for (the first name) with the other usual names as links to it.
#include <string>
#include <string_view>
#include <vector>

namespace quorlen {

struct CursorRoleNames {
  const char* role;                // the Windows role
  std::vector<const char*> names;  // X cursor names: the file first, then its links
};

// The roles in the order of the scheme list.
const std::vector<CursorRoleNames>& CursorRoles();

struct CursorSetEntry {
  std::size_t role = 0;  // index into CursorRoles()
  std::string file;      // the cursor file's name as the set gives it (no folder)
};

struct CursorSet {
  std::string name;  // the scheme's name; empty when the file gives none
  std::vector<CursorSetEntry> cursors;
};

// Reads an install.inf's text: the scheme list of [Scheme.Reg] (the last quoted value of its
// first line that has one), with %NAME% replaced from [Strings]; when there is no such list,
// the [Strings] entries named like the usual keys (pointer, help, work, busy, cross, text,
// hand, unavailable, vert, horz, dgn1, dgn2, move, alternate, link). Names are matched without
// regard to letter case. Roles without a file are left out.
CursorSet ParseCursorInstallInf(std::string_view text);

// The index.theme of a cursor theme named `name`.
std::string CursorThemeIndex(const std::string& name);

}  // namespace quorlen

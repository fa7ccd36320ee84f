/*
 * Checks ModuleIconGroups, which reads a module's type 14 resources (icon groups) and looks up
 * each group entry's image among the type 3 resources by id. Each image is given as an offset and
 * size in the module's bytes. Real PE32 and PE32+ modules are compared with the wrestool and
 * icotool listings when both tools are installed. Modules built by moduleWith cover named groups,
 * duplicate and missing image ids, and damaged group data. A group that cannot be read still
 * counts, and group(i) then returns nothing.
 */
#include "iconfile/icon_groups.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <sstream>

#include "tests/support/ani_module_bytes.h"
#include "tests/support/icon_bytes.h"

namespace quorlen {
namespace {

using test::Bytes;
using test::groupData;
using test::GroupItem;
using test::moduleWith;
using test::TestResource;

// Runs a shell command and returns everything it writes to stdout, read in raw chunks so binary
// output survives; the exit status is ignored, and a failed popen gives an empty string.
std::string output(const std::string& cmd) {
  std::string out;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  ::pclose(p);
  return out;
}

// The names of wrestool's listing of one resource type, in its order.
std::vector<std::string> wrestoolNames(const std::string& path, int type) {
  std::vector<std::string> out;
  std::istringstream lines(
      output("wrestool -l --type=" + std::to_string(type) + " '" + path + "'"));
  // Takes the value after --name=, with or without single quotes, up to a quote or a space;
  // compiled once and reused.
  static const std::regex line(R"(--name='?([^' ]+)'? )");
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (std::regex_search(l, m, line)) out.push_back(m[1]);
  }
  return out;
}

// Real modules, PE32 and PE32+: the groups in wrestool's order, each entry's image the bytes
// wrestool gives for the icon image of that id, and the entries' sizes and depths as icotool
// lists the icon file wrestool makes of the group.
TEST(IconGroups, RealModulesAgreeWithWrestool) {
  if (std::system("command -v wrestool >/dev/null && command -v icotool >/dev/null") != 0)
    GTEST_SKIP() << "no icoutils";
  const std::string thumb = QUORLEN_TEST_DATA "/../thumbnail";
  struct Case {
    std::string path;
    std::size_t groups;
    bool firstNamed;
  };
  // groups is the count wrestool must also list; firstNamed says whether group 0 has a string
  // name.
  const std::vector<Case> cases = {{thumb + "/groups32.dll", 2, true},
                                   {thumb + "/groups64.dll", 2, true},
                                   {QUORLEN_TEST_DATA "/real/hh.exe", 1, false}};
  test::TempFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Bytes bytes = test::readBytes(c.path);
    const ModuleIconGroups groups(bytes);
    const std::vector<std::string> listedGroups = wrestoolNames(c.path, 14);
    ASSERT_EQ(groups.count(), c.groups);
    ASSERT_EQ(listedGroups.size(), c.groups);
    for (std::size_t i = 0; i < groups.count(); ++i) {
      const std::optional<IconGroup> g = groups.group(i);
      ASSERT_TRUE(g);
      // The top bit of nameOrId marks a group with a string name, so in these modules only group 0
      // of the two thumbnail modules may have it.
      EXPECT_EQ((g->nameOrId & 0x80000000u) != 0, i == 0 && c.firstNamed);
      const std::string ico = dir / "group.ico";
      // wrestool writes each group as an icon file at the same path, replacing the previous
      // group's file.
      output("wrestool -x --type=14 --name=" + listedGroups[i] + " -o '" + ico + "' '" + c.path +
             "'");
      std::istringstream lines(output("icotool -l '" + ico + "' 2>/dev/null"));
      std::vector<std::string> listed;
      for (std::string l; std::getline(lines, l);) listed.push_back(l);
      // icotool lists one line per image in file order, so line k is compared with entry k.
      ASSERT_EQ(listed.size(), g->entries.size());
      for (std::size_t k = 0; k < g->entries.size(); ++k) {
        const IconGroupEntry& e = g->entries[k];
        // A width or height byte of 0 stands for 256.
        const int w = e.width ? e.width : 256, h = e.height ? e.height : 256;
        EXPECT_NE(listed[k].find("--width=" + std::to_string(w) + " --height=" + std::to_string(h) +
                                 " --bit-depth=" + std::to_string(e.bitCount)),
                  std::string::npos)
            << listed[k];
        ASSERT_TRUE(e.image) << e.id;
        const std::string raw = dir / "image.bin";
        // --raw gives the image resource as stored, and it must match the module's bytes at the
        // entry's offset and size.
        output("wrestool -x --raw --type=3 --name=" + std::to_string(e.id) + " -o '" + raw + "' '" +
               c.path + "'");
        EXPECT_EQ(Bytes(bytes.begin() + long(e.image->offset),
                        bytes.begin() + long(e.image->offset + e.image->size)),
                  test::readBytes(raw))
            << e.id;
      }
    }
  }
}

TEST(IconGroups, GroupsNameTheirImagesById) {
  const Bytes small = test::bmpBlock(16, 16, 4), big = test::bmpBlock(32, 32, 8),
              other = test::bmpBlock(16, 16, 8);
  const Bytes module = moduleWith({
      {3, 7, small},
      {3, 9, big},
      {3, 7, other},  // a second image of id 7: the first one counts
      {14, 0, groupData({{16, 16, 4, 7}, {32, 32, 8, 9}, {48, 48, 32, 12}}), u"MAIN"},
      {14, 2, groupData({{32, 32, 8, 9}})},
  });
  const ModuleIconGroups groups(module);
  ASSERT_EQ(groups.count(), 2u);
  const std::optional<IconGroup> g = groups.group(0);
  ASSERT_TRUE(g);
  // The group named MAIN carries the top bit.
  EXPECT_NE(g->nameOrId & 0x80000000u, 0u);
  ASSERT_EQ(g->entries.size(), 3u);
  auto bytesOf = [&](const IconGroupEntry& e) {
    return Bytes(module.begin() + long(e.image->offset),
                 module.begin() + long(e.image->offset + e.image->size));
  };
  ASSERT_TRUE(g->entries[0].image);
  EXPECT_EQ(bytesOf(g->entries[0]), small);
  EXPECT_EQ(bytesOf(g->entries[1]), big);
  EXPECT_EQ(g->entries[1].width, 32);
  EXPECT_EQ(g->entries[1].bitCount, 8);
  // An entry whose id has no image stays in the group but has no image.
  EXPECT_FALSE(g->entries[2].image) << "no image of id 12";
  const std::optional<IconGroup> second = groups.group(1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->nameOrId, 2u);
  // An index past count() gives nothing.
  EXPECT_FALSE(groups.group(2));
}

TEST(IconGroups, BadGroupData) {
  const Bytes image = test::bmpBlock(16, 16, 4);
  const Bytes two = groupData({{16, 16, 4, 1}, {16, 16, 4, 1}});
  struct Case {
    const char* name;
    Bytes group;
    std::optional<std::size_t> entries;  // empty: the group is refused
  };
  Bytes reserved = two;
  reserved[0] = 1;
  Bytes claimsMore = two;
  // The count word at offset 4 claims 1000 entries; only the two entries actually present are
  // read.
  putU16(&claimsMore[4], 1000);
  const std::vector<Case> cases = {
      {"two entries", two, 2},
      {"cursor group directory (type 2)", groupData({{16, 16, 4, 1}}, 2), std::nullopt},
      {"reserved field not 0", reserved, std::nullopt},
      {"header cut short", Bytes{0, 0, 1, 0}, std::nullopt},
      {"count beyond the data", claimsMore, 2},
      {"last entry cut short", Bytes(two.begin(), two.end() - 1), 1},
      {"no entries", groupData({}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has one image of id 1 and one group, so count() is 1 even when the group itself is
    // refused.
    const Bytes module = moduleWith({{3, 1, image}, {14, 1, c.group}});
    const ModuleIconGroups groups(module);
    ASSERT_EQ(groups.count(), 1u);
    const std::optional<IconGroup> g = groups.group(0);
    ASSERT_EQ(g.has_value(), c.entries.has_value());
    if (g) {
      EXPECT_EQ(g->entries.size(), *c.entries);
    }
  }

  // Data beyond the end of the file: the group is refused, an image there is missing.
  Bytes module = moduleWith({{3, 1, image}, {14, 1, two}});
  const std::size_t cut = module.size() - two.size();
  // Keeping 3 bytes past the cut leaves the group's data entry claiming bytes beyond the end of
  // the file, because moduleWith lays that data out last here.
  module.resize(cut + 3);  // the group's data cut short
  EXPECT_FALSE(ModuleIconGroups(module).group(0));
  // A module with no type 14 resource, or bytes that are not a module at all, give no groups.
  EXPECT_EQ(ModuleIconGroups(moduleWith({{3, 1, image}})).count(), 0u);
  EXPECT_EQ(ModuleIconGroups(Bytes(500, 'x')).count(), 0u);
}

}  // namespace
}  // namespace quorlen

#pragma once
// Builders for animated-cursor bytes and for resource-only modules with several resource types,
// shared by the iconfile and quorlen-cli tests.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_reader.h"

namespace quorlen::test {

using Bytes = std::vector<std::uint8_t>;

// A RIFF chunk: id, size, data, a pad byte after odd-sized data.
inline Bytes chunk(const std::string& id, const Bytes& data) {
  Bytes c(id.begin(), id.end());
  c.resize(8);
  putU32(&c[4], std::uint32_t(data.size()));
  c.insert(c.end(), data.begin(), data.end());
  if (data.size() % 2) c.push_back(0);
  return c;
}

inline Bytes join(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

// A "LIST" chunk of `type` holding `chunks`.
inline Bytes listChunk(const std::string& type, const std::vector<Bytes>& chunks) {
  Bytes data(type.begin(), type.end());
  for (const Bytes& c : chunks) data.insert(data.end(), c.begin(), c.end());
  return chunk("LIST", data);
}

inline Bytes u32s(std::initializer_list<std::uint32_t> values) {
  Bytes b(4 * values.size());
  std::size_t i = 0;
  for (std::uint32_t v : values) putU32(&b[4 * i++], v);
  return b;
}

inline Bytes anihChunk(std::uint32_t frames, std::uint32_t steps, std::uint32_t rate,
                       std::uint32_t flags = 1) {
  return chunk("anih", u32s({36, frames, steps, 0, 0, 0, 0, rate, flags}));
}

// "RIFF", the size of what follows, "ACON" and the chunks.
inline Bytes riffAcon(const std::vector<Bytes>& chunks) {
  Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O', 'N'};
  for (const Bytes& c : chunks) b.insert(b.end(), c.begin(), c.end());
  putU32(&b[4], std::uint32_t(b.size() - 8));
  return b;
}

// An animated cursor with the header and one "icon" chunk per frame.
inline Bytes aniFile(const std::vector<Bytes>& frames, std::uint32_t rate = 10,
                     std::vector<Bytes> extra = {}) {
  std::vector<Bytes> icons;
  for (const Bytes& f : frames) icons.push_back(chunk("icon", f));
  std::vector<Bytes> chunks = {
      anihChunk(std::uint32_t(frames.size()), std::uint32_t(frames.size()), rate)};
  chunks.insert(chunks.end(), extra.begin(), extra.end());
  chunks.push_back(listChunk("fram", icons));
  return riffAcon(chunks);
}

// One resource of a module built in a test: type, name or id (bit 31 set: a name, written as a
// counted UTF-16 string `name`), one language and its data.
struct TestResource {
  TestResource(std::uint32_t t, std::uint32_t i, Bytes d, std::u16string n = {})
      : type(t), id(i), data(std::move(d)), name(std::move(n)) {}
  std::uint32_t type;
  std::uint32_t id;
  Bytes data;
  std::u16string name;  // for named resources (id ignored)
};

// A PE32 module with one section ".rsrc" (file offset 0x400, address 0x1000) holding the tree
// type -> name/id -> language 0x409 -> data for every resource, types and names in the order
// given (named resources of a type should come first, as linkers sort them).
inline Bytes moduleWith(const std::vector<TestResource>& resources) {
  constexpr std::uint32_t kRaw = 0x400, kVa = 0x1000;
  std::vector<std::uint32_t> types;
  for (const TestResource& r : resources)
    if (std::find(types.begin(), types.end(), r.type) == types.end()) types.push_back(r.type);
  // Layout: root, one directory per type, one language directory per resource, data entries,
  // names, data.
  Bytes s(16 + 8 * types.size());
  putU16(&s[14], std::uint16_t(types.size()));
  std::vector<std::uint32_t> typeDir(types.size());
  for (std::size_t t = 0; t < types.size(); ++t) {
    typeDir[t] = std::uint32_t(s.size());
    std::size_t n = 0, named = 0;
    for (const TestResource& r : resources)
      if (r.type == types[t]) ++n, named += !r.name.empty();
    Bytes dir(16 + 8 * n);
    putU16(&dir[12], std::uint16_t(named));
    putU16(&dir[14], std::uint16_t(n - named));
    s.insert(s.end(), dir.begin(), dir.end());
    putU32(&s[16 + 8 * t], types[t]);
    putU32(&s[20 + 8 * t], 0x80000000u | typeDir[t]);
  }
  std::vector<std::size_t> slot(types.size(), 0);
  std::vector<std::uint32_t> dataEntry(resources.size()), nameAt(resources.size());
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const TestResource& r = resources[i];
    const std::size_t t =
        std::size_t(std::find(types.begin(), types.end(), r.type) - types.begin());
    const std::uint32_t lang = std::uint32_t(s.size());
    Bytes dir(16 + 8);
    putU16(&dir[14], 1);
    putU32(&dir[16], 0x409);
    s.insert(s.end(), dir.begin(), dir.end());
    const std::uint32_t entry = typeDir[t] + 16 + 8 * std::uint32_t(slot[t]++);
    putU32(&s[entry + 4], 0x80000000u | lang);
    putU32(&s[entry], r.id);
    nameAt[i] = entry;
    dataEntry[i] = lang + 20;  // the language entry's offset field, filled below
  }
  for (std::size_t i = 0; i < resources.size(); ++i) {
    const std::uint32_t at = std::uint32_t(s.size());
    s.resize(s.size() + 16);
    putU32(&s[dataEntry[i]], at);
    dataEntry[i] = at;
  }
  for (std::size_t i = 0; i < resources.size(); ++i) {
    if (resources[i].name.empty()) continue;
    const std::uint32_t at = std::uint32_t(s.size());
    s.resize(s.size() + 2 + 2 * resources[i].name.size());
    putU16(&s[at], std::uint16_t(resources[i].name.size()));
    for (std::size_t k = 0; k < resources[i].name.size(); ++k)
      putU16(&s[at + 2 + 2 * k], resources[i].name[k]);
    putU32(&s[nameAt[i]], 0x80000000u | at);
  }
  for (std::size_t i = 0; i < resources.size(); ++i) {
    while (s.size() % 4) s.push_back(0);
    putU32(&s[dataEntry[i]], kVa + std::uint32_t(s.size()));
    putU32(&s[dataEntry[i] + 4], std::uint32_t(resources[i].data.size()));
    s.insert(s.end(), resources[i].data.begin(), resources[i].data.end());
  }

  Bytes f(kRaw, 0);
  f[0] = 'M';
  f[1] = 'Z';
  putU32(&f[0x3C], 0x80);
  f[0x80] = 'P';
  f[0x81] = 'E';
  putU16(&f[0x84], 0x14C);
  putU16(&f[0x86], 1);
  putU16(&f[0x94], 224);
  putU16(&f[0x98], 0x10B);
  std::uint8_t* h = &f[0x98 + 224];
  std::copy_n(".rsrc", 5, h);
  putU32(h + 8, std::uint32_t(s.size()));
  putU32(h + 12, kVa);
  putU32(h + 16, std::uint32_t(s.size()));
  putU32(h + 20, kRaw);
  f.insert(f.end(), s.begin(), s.end());
  return f;
}

// The data of an icon group: a directory naming image ids, entries of 14 bytes.
struct GroupItem {
  std::uint8_t width, height;
  std::uint16_t bits;
  std::uint16_t id;
};
inline Bytes groupData(const std::vector<GroupItem>& items, std::uint16_t type = 1) {
  Bytes g(6 + 14 * items.size());
  putU16(&g[2], type);
  putU16(&g[4], std::uint16_t(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    std::uint8_t* e = &g[6 + 14 * i];
    e[0] = items[i].width;
    e[1] = items[i].height;
    putU16(e + 4, 1);
    putU16(e + 6, items[i].bits);
    putU16(e + 12, items[i].id);
  }
  return g;
}

}  // namespace quorlen::test

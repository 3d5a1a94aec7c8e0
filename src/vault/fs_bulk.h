// Two reads of the file-system facility that answer many paths in one request, so that opening a
// large vault costs a request per folder tree or per batch of notes, not one per note:
// - "plugin:fs|read_tree" {path, listUnreadable?}: every file and folder below a folder, depth
//   first, each with its path relative to the folder ("/"-joined), kind, size and modification
//   time; links are listed,
//   never followed; an entry that vanishes while the tree is read is left out, and so is one whose
//   name is not UTF-8 (with its subtree, and a log line). Folders nested deeper than kTreeMaxDepth
//   or more than kTreeMaxEntries entries refuse the whole answer with a text. A folder below it
//   that cannot be opened or listed (no read permission, a damaged disk), or an entry that cannot
//   be looked at, refuses the whole answer too, unless `listUnreadable` is true (an import's read
//   of a picked folder): then the entry is listed with `unreadable` holding the failure's text, and
//   what lies below it is left out, so the rest can still be read.
// - "plugin:fs|read_files" {paths, maxBytes?}: a raw answer of one entry per path, in request order:
//   a status byte (0: the file's bytes follow; 1: the UTF-8 error text of read_file follows), a
//   4-byte little-endian length, then that many bytes. The answer stops before an entry that would
//   take it past maxBytes (16 MiB unless given, at most 64 MiB), but always holds one entry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "lib/facilities.h"

namespace pernoka {

inline constexpr std::uint64_t kBatchDefaultBytes = std::uint64_t{16} << 20;
inline constexpr std::uint64_t kBatchMaxBytes = std::uint64_t{64} << 20;
// read_tree's limits: folders nested deeper, or more entries than this, are refused with a text
// (a vault of 10,000 notes with its attachments and history is far below both).
inline constexpr std::size_t kTreeMaxDepth = 128;
inline constexpr std::size_t kTreeMaxEntries = 500'000;

void install_fs_bulk_reads(Facilities &facilities);

// What read_tree does with a folder or entry below the top that cannot be read.
enum class Unreadable { Refuse, List };

// The entries of read_tree below the folder open at `dir` (its absolute text `shown` names it in
// failures). `before_entry`, when given, runs with each entry's relative path just before the entry
// is looked at (tests use it to change the folder mid-listing).
Json list_folder_tree(int dir, const std::string &shown,
                      const std::function<void(const std::string &relative)> &before_entry = nullptr,
                      Unreadable unreadable = Unreadable::Refuse);

} // namespace pernoka

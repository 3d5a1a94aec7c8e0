// pernoka_gen_context CONFIG CAPABILITY PERMISSIONS DIST OUT_DIR ICON_RGBA
// Writes generated_context.cpp, assets.bin and assets_blob.S into OUT_DIR (files are rewritten
// only when their content changes, so an unchanged page rebuilds nothing).
#include <cstdio>
#include <fstream>
#include <sstream>

#include "gen_lib.h"

namespace fs = std::filesystem;
using pernoka::gen::Bytes;

namespace {

// A file that is not valid JSON throws as well, and main reports both failures the same way.
nlohmann::json read_json(const fs::path &p) {
  std::ifstream in(p);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return nlohmann::json::parse(in);
}

Bytes read_bytes(const fs::path &p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + p.string());
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A missing file simply counts as changed. The old content is read in a block of its own, so that
// stream is closed before the file is opened again and emptied.
void write_if_changed(const fs::path &p, const std::string &content) {
  {
    std::ifstream in(p, std::ios::binary);
    if (in) {
      std::ostringstream old;
      old << in.rdbuf();
      if (old.str() == content) return;
    }
  }
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

} // namespace

// Answers 2 for a wrong number of arguments and 1 when a step threw.
int main(int argc, char **argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: %s CONFIG CAPABILITY PERMISSIONS DIST OUT_DIR ICON_RGBA\n", argv[0]);
    return 2;
  }
  try {
    auto config = read_json(argv[1]);
    auto capability = read_json(argv[2]);
    auto permissions = read_json(argv[3]);
    fs::path out_dir = argv[5];
    fs::create_directories(out_dir);
    auto assets = pernoka::gen::collect_assets(argv[4], 9);
    std::string blob;
    // Joined in the order of assets, on which the offsets from render_source depend.
    for (const auto &a : assets) blob.append(a.compressed.begin(), a.compressed.end());
    write_if_changed(out_dir / "assets.bin", blob);
    std::string symbol = "pernoka_assets_blob";
    // The label must be the symbol that the generated source declares. The extra zero byte gives
    // it something to point at even when the blob is empty, and the last section marks the object
    // as needing no executable stack. The text holds only the path of assets.bin and stays the
    // same when the page changes, so a build has to watch assets.bin too.
    write_if_changed(out_dir / "assets_blob.S", "  .section .rodata\n  .balign 16\n  .globl " + symbol + "\n" + symbol +
                                                    ":\n  .incbin \"" + (out_dir / "assets.bin").string() +
                                                    "\"\n  .byte 0\n  .section .note.GNU-stack,\"\",@progbits\n");
    auto grants = pernoka::gen::resolve_grants(capability, permissions);
    auto scope = pernoka::gen::opener_scope(capability, permissions);
    write_if_changed(out_dir / "generated_context.cpp",
                     pernoka::gen::render_source(config, assets, grants, scope, symbol, read_bytes(argv[6])));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "pernoka_gen_context: %s\n", e.what());
    return 1;
  }
  return 0;
}

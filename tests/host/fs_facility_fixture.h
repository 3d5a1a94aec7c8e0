// The file-system facility's test fixture: a fake host with a vault opened at Vault/ and, beside it, a folder
// Outside/ holding secret.txt that no request may reach; requests go through the facility as the page sends them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "vault/fs_facility.h"
#include "vault/vault_commands.h"
#include "vault_test_support.h"

namespace pernoka::test {

struct FsFacilityFixture : ::testing::Test {
  TempDir dir;
  FakeHost fake{dir.path};
  GrantTable grants;
  Facilities f{fake.host, grants};
  std::filesystem::path v, outside;

  void SetUp() override {
    install_fs_facility(f);
    std::filesystem::create_directories(dir.path / "Vault");
    std::filesystem::create_directories(dir.path / "Outside");
    v = std::filesystem::canonical(dir.path / "Vault");
    outside = std::filesystem::canonical(dir.path / "Outside");
    ASSERT_TRUE(open_vault_root(fake.vault, v.string()));
    write_text(outside / "secret.txt", "secret");
  }
  Answer run(const std::string &command, Json args) {
    return call(f, fake.main, json_request("plugin:fs|" + command, std::move(args)));
  }
  // The error of a path outside every opened folder.
  std::string refusal(const std::filesystem::path &p) { return p.string() + ": путь вне открытых каталогов"; }
};

} // namespace pernoka::test

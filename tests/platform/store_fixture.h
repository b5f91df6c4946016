// Every store test runs against a private home folder: documents, removable
// volumes and the mount table all live in a temporary folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/sys/atomic_file.h"
#include "host/sys/folders.h"
#include "platform/db_store.h"
#include "platform/memory.h"
#include "platform/pdb_file.h"
#include "tests/platform/pdb_test_support.h"
#include "tests/support/temp_folder.h"

constexpr uint32_t kTypeFuns = 0x46554E53;     // 'FUNS'
constexpr uint32_t kCreatorNbrq = 0x6E627251;  // 'nbrQ'

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemStop();
    ASSERT_EQ(MemStart(), ERR_NONE);
    PdbSetClockForTesting([] { return int64_t{1700000000}; });
    std::ofstream{MountTable()};
    StartStore();
  }
  void TearDown() override {
    StoreShutdown();
    host::FoldersSetForTesting(nullptr);
    host::AtomicFileSetWriteHook(nullptr);
    MemSetAllocationHookForTesting(nullptr);
    PdbSetClockForTesting(nullptr);
    MemStop();
  }

  std::string Home() const { return home_.path(); }
  std::string MountTable() const { return home_.path() + "/mountinfo"; }
  std::string AppFolder() const { return Home() + "/Documents/Numbrel Pro"; }

  // Mounts a fake volume (a folder listed in the mount table).
  std::string AddVolume(const std::string& name, bool launcher) {
    std::string path = Home() + "/media/" + name;
    std::filesystem::create_directories(launcher ? path + "/PALM/Launcher" : path);
    std::ofstream(MountTable(), std::ios::app) << "60 1 8:1 / " << path << " rw - vfat x rw\n";
    return path;
  }

  void StartStore() {
    host::FoldersForTesting setup{Home(), MountTable(), {Home() + "/media"}};
    host::FoldersSetForTesting(&setup);
    ASSERT_EQ(StoreInit(), ERR_NONE);
  }

  // Creates a database with the given records (each released clean) in folder 0.
  uint32_t MakeDatabase(const std::u16string& name, const std::vector<std::vector<uint8_t>>& records,
                        bool resource = false) {
    EXPECT_EQ(DbCreate(0, name, kCreatorNbrq, kTypeFuns, resource), ERR_NONE);
    uint32_t id = DbFind(0, name);
    EXPECT_NE(id, 0u);
    if (records.empty()) return id;
    OpenDatabase* db = DbOpen(0, id, kDbModeReadWrite);
    EXPECT_NE(db, nullptr);
    if (!db) return id;
    for (const auto& data : records) {
      uint16_t index = 0xFFFF;
      Handle h = RecordNew(db, &index, static_cast<uint32_t>(data.size()));
      EXPECT_NE(h, nullptr);
      if (!h) break;
      void* p = HandleLock(h);
      EXPECT_EQ(RecordWrite(p, 0, data.data(), static_cast<uint32_t>(data.size())), ERR_NONE);
      HandleUnlock(h);
      EXPECT_EQ(RecordRelease(db, index, true), ERR_NONE);
    }
    EXPECT_EQ(DbClose(db), ERR_NONE);
    return id;
  }

  std::string PathOf(const std::string& fileName, uint16_t folder = 0) const {
    return StoreFolderPath(folder) + "/" + fileName;
  }

  // Every file under the home folder, to show what an operation left behind.
  std::vector<std::string> AllFiles() const {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(Home()))
      if (e.is_regular_file() && e.path() != MountTable()) files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    return files;
  }

  TempFolder home_;
};

#pragma once
// A window over a small archive built in the test, written in UTF-8 and
// stored as Shift-JIS like the real one.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/MainForm.h"
#include "tests/TestUtil.h"

namespace morvask::test {

using Entries = std::vector<std::pair<std::string, std::string>>;

class GameTest : public ::testing::Test {
 protected:
  GameTest() : cwd_(std::filesystem::current_path()) {}
  ~GameTest() override {
    form_.reset();
    std::filesystem::current_path(cwd_);
  }

  // Creates the window over an archive of these entries (UTF-8 texts).
  TfmMain& Start(const Entries& entries, uint32_t seed = 1) {
    std::vector<std::pair<std::string, std::string>> sjis;
    for (const auto& [name, text] : entries) sjis.emplace_back(Sjis(name), Sjis(text));
    dir_.Write("Morvask.dat", ArchiveBytes(sjis));
    return StartOnFolder(seed);
  }
  // Creates the window over the data folder as it stands.
  TfmMain& StartOnFolder(uint32_t seed = 1) {
    warnings_.clear();
    form_ =
        std::make_unique<TfmMain>(StartOptions{dir_.Path().string(), seed},
                                  [this](const std::string& line) { warnings_.push_back(line); });
    return *form_;
  }
  // Starts and presses Space: a new game on Map1.
  TfmMain& Play(const Entries& entries, uint32_t seed = 1) {
    Start(entries, seed);
    form_->FormKeyUp(VK_SPACE);
    return *form_;
  }

  TfmMain& Form() { return *form_; }
  std::vector<std::string> Messages() const {
    std::vector<std::string> out;
    for (const auto& line : form_->mmMes.Lines.Items()) out.push_back(line);
    return out;
  }
  // Runs a comma list of commands as an event would.
  void Run(const std::string& utf8) {
    TextList list;
    list.SetCommaText(Sjis(utf8));
    form_->RunCommands(list);
  }

  TempDir dir_;
  std::vector<std::string> warnings_;  // what the game said on stderr
  std::filesystem::path cwd_;
  std::unique_ptr<TfmMain> form_;
};

// Lines as Shift-JIS, for comparing with the message area.
inline std::vector<std::string> SjisLines(const std::vector<std::string>& utf8) {
  std::vector<std::string> out;
  for (const auto& line : utf8) out.push_back(Sjis(line));
  return out;
}

}  // namespace morvask::test

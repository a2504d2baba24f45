// A small program around the settings store, for tests that need a process
// of their own:
//   settings_probe save-loop         saves list A, then B, then A ... until
//                                    killed, printing "saved N" after each
//   settings_probe default-list 0|1  fills a list with two entries, runs
//                                    LoadDefaultList(ShowErrors) and prints
//                                    the entries (its shipped-picture folder
//                                    is the one beside the probe's own folder)
#include <cstdio>
#include <cstring>

#include "SaveLoopLists.h"
#include "saver/Settings.h"

int main(int argc, char** argv) {
  using namespace qv;
  if (argc >= 2 && std::strcmp(argv[1], "save-loop") == 0) {
    TSettings settings;
    const std::vector<std::string> lists[2] = {test::SaveLoopList('A', test::kSaveLoopCount),
                                               test::SaveLoopList('B', test::kSaveLoopCount)};
    for (long n = 1;; ++n) {
      settings.FileList->Clear();
      for (const std::string& e : lists[n % 2]) settings.FileList->Add(e);
      settings.Save();
      std::printf("saved %ld\n", n);
      std::fflush(stdout);
    }
  }
  if (argc >= 3 && std::strcmp(argv[1], "default-list") == 0) {
    TSettings settings;
    settings.FileList->Add("/before/one.jpg");
    settings.FileList->Add("/before/two.jpg");
    settings.LoadDefaultList(std::strcmp(argv[2], "1") == 0);
    std::printf("install folder: %s\n", settings.InstallFolder().c_str());
    std::printf("entries: %d\n", settings.FileList->Count());
    for (const std::string& e : settings.FileList->Items()) std::printf("entry: %s\n", e.c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: settings_probe save-loop | default-list 0|1\n");
  return 2;
}

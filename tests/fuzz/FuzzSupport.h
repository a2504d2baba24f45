// What the fuzz targets share: a check that stops the run with a message
// (a broken property is a finding like a crash), and a private home whose
// settings file and data folder the targets may write.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvfuzz {

// Prints what was expected and aborts, so libFuzzer keeps the input.
[[noreturn]] void Fail(const char* file, int line, const char* what);

// Splits the input at NUL bytes: "a\0b" gives "a" and "b", "" gives one
// empty piece.
std::vector<std::string> SplitAtNul(const std::uint8_t* data, std::size_t size);

// Creates a fresh folder (in memory where the system offers one), points
// the test folders (tests/support/TestFolders.h) into it and removes it
// when the process exits. Returns the folder, ending in "/". Idempotent.
const std::string& PrivateHome();

// Whole-file helpers for the private home.
void WriteFile(const std::string& name, const std::string& bytes);
std::string ReadFile(const std::string& name);

}  // namespace qvfuzz

#define QV_FUZZ_CHECK(condition) \
  ((condition) ? (void)0 : qvfuzz::Fail(__FILE__, __LINE__, #condition))

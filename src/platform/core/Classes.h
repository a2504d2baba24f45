// The root object and the string list of the form library.
#pragma once
#include <functional>
#include <vector>

#include "platform/core/Types.h"

namespace qv {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

// An ordered, unsorted list of texts; duplicates allowed.
class TStringList : public TObject {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  const String& operator[](int index) const { return FItems.at(static_cast<size_t>(index)); }
  String& operator[](int index) { return FItems.at(static_cast<size_t>(index)); }
  int Add(const String& s) {
    FItems.push_back(s);
    return Count() - 1;
  }
  void Insert(int index, const String& s);
  void Delete(int index);
  void Move(int from, int to);
  void Clear() { FItems.clear(); }
  // Position of the first entry equal to s, ignoring case; -1 when none.
  int IndexOf(const String& s) const;
  const std::vector<String>& Items() const { return FItems; }
  bool operator==(const TStringList& other) const { return FItems == other.FItems; }

  // The list file format: 8-bit text, one entry per line (a file that other
  // editors saved as UTF-8 or UTF-16 with a byte-order mark is read as the
  // text it stands for). Reading ends lines
  // at CR LF, lone CR or lone LF and stops at a NUL byte; writing puts CR LF
  // after every entry. Saving replaces the file atomically (temporary file in
  // the same folder, fsync, rename): the old file or the new one, never a
  // torn one. Both raise Exception on failure; loading also refuses a file
  // of more than 64 MiB or more than 1048576 lines, which no list of paths
  // reaches, rather than take all memory.
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName) const;
  // The text forms of the same format, used by the file routines and tests.
  void SetText(const String& text);
  String Text() const;

 private:
  std::vector<String> FItems;
};

}  // namespace qv

#include "ShowFixture.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/Poll.h"

namespace qv::test {

namespace fs = std::filesystem;

namespace {

constexpr const char* SettingsKey = "HKEY_CURRENT_USER\\Software\\Quindle\\Vorlune Screen Saver";

void WriteText(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void PutLE(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint8_t Ramp(double position, int length) {
  if (length <= 1) return 0;
  const double value = position * 255.0 / (length - 1);
  return static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace

ShowHome::ShowHome() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-show-XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create " + pattern);
  FRoot = pattern;
  for (const char* sub : {"home", "config", "data", "tmp"})
    fs::create_directories(FRoot + "/" + sub);
}

ShowHome::~ShowHome() {
  std::error_code ignored;
  fs::remove_all(FRoot, ignored);
}

std::map<std::string, std::optional<std::string>> ShowHome::Environment() const {
  return {{"HOME", FRoot + "/home"},
          {"XDG_CONFIG_HOME", FRoot + "/config"},
          {"XDG_DATA_HOME", FRoot + "/data"},
          {"TMPDIR", FRoot + "/tmp"}};
}

std::string ShowHome::HiveFileName() const { return FRoot + "/config/quindle/user.reg"; }

void ShowHome::WriteSettings(const std::map<std::string, std::string>& values,
                             const std::string& extraSections) {
  std::string text = "REGEDIT4\r\n\r\n[" + std::string(SettingsKey) + "]\r\n";
  for (const auto& [name, value] : values) text += "\"" + name + "\"=\"" + value + "\"\r\n";
  text += "\r\n" + extraSections;
  WriteText(HiveFileName(), text);
}

void ShowHome::WriteFileList(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) text += path + "\r\n";
  WriteText(FRoot + "/data/Quindle/Vorlune Screen Saver/FileList.txt", text);
}

std::optional<std::string> ShowHome::SettingsValue(const std::string& name) const {
  std::istringstream hive(ReadText(HiveFileName()));
  std::string line;
  bool inKey = false;
  const std::string prefix = "\"" + name + "\"=\"";
  while (std::getline(hive, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      inKey = line == "[" + std::string(SettingsKey) + "]";
    } else if (inKey && line.rfind(prefix, 0) == 0 && line.size() > prefix.size()) {
      return line.substr(prefix.size(), line.size() - prefix.size() - 1);
    }
  }
  return std::nullopt;
}

std::array<std::uint8_t, 3> TestPicture::Pixel(int x, int y) const {
  if (Kind == Pattern::Coded) {
    return {static_cast<std::uint8_t>(x & 0xFF),
            static_cast<std::uint8_t>(((x >> 8) & 0x0F) * 16 + Id),
            static_cast<std::uint8_t>(y & 0xFF)};
  }
  if (Kind == Pattern::Wide) {
    return {static_cast<std::uint8_t>(x & 0xFF), static_cast<std::uint8_t>((x >> 8) & 0xFF), 90};
  }
  return {Ramp(x, Width), static_cast<std::uint8_t>(40 * Id), Ramp(y, Height)};
}

void TestPicture::WriteBmp(const std::string& path) const {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(Width) * 3 + 3) & ~3u;
  const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(Height);
  std::string out = "BM";
  PutLE(out, 54 + pixelBytes, 4);
  PutLE(out, 0, 4);
  PutLE(out, 54, 4);
  PutLE(out, 40, 4);  // BITMAPINFOHEADER
  PutLE(out, static_cast<std::uint32_t>(Width), 4);
  PutLE(out, static_cast<std::uint32_t>(Height), 4);  // positive: rows bottom-up
  PutLE(out, 1, 2);
  PutLE(out, 24, 2);
  PutLE(out, 0, 4);  // BI_RGB
  PutLE(out, pixelBytes, 4);
  PutLE(out, 2835, 4);
  PutLE(out, 2835, 4);
  PutLE(out, 0, 4);
  PutLE(out, 0, 4);
  for (int y = Height - 1; y >= 0; --y) {
    std::string row;
    for (int x = 0; x < Width; ++x) {
      const auto p = Pixel(x, y);
      row.push_back(static_cast<char>(p[2]));
      row.push_back(static_cast<char>(p[1]));
      row.push_back(static_cast<char>(p[0]));
    }
    row.resize(rowBytes, '\0');
    out += row;
  }
  WriteText(path, out);
}

std::optional<CodedColumn> DecodeColumn(const std::array<std::uint8_t, 3>& pixel) {
  const int id = pixel[1] & 0x0F;
  if (id == 0) return std::nullopt;
  return CodedColumn{pixel[0] + 256 * (pixel[1] >> 4), id};
}

int PreparedWidth(const TestPicture& picture, Stretch mode, int screenH) {
  if (mode == Stretch::None) return picture.Width;
  return std::max(1, picture.Width * screenH / picture.Height);
}

Screenshot ExpectedFrame(const TestPicture& picture, Stretch mode, int screenW, int screenH,
                         int position) {
  Screenshot frame;
  frame.Width = screenW;
  frame.Height = screenH;
  frame.Pixels.assign(static_cast<std::size_t>(screenW) * screenH * 3, 0);
  const int preparedW = PreparedWidth(picture, mode, screenH);
  const int source = std::max(position, 0);
  for (int y = 0; y < screenH; ++y) {
    for (int x = 0; x < screenW && source + x < preparedW; ++x) {
      std::array<std::uint8_t, 3> value{0, 0, 0};
      if (mode == Stretch::None) {
        // 1:1, centred vertically: black bands, or the middle rows.
        const int row = y - (screenH - picture.Height) / 2;
        if (row >= 0 && row < picture.Height) value = picture.Pixel(source + x, row);
      } else {
        // The ramp at the source position of a centre-aligned resampling.
        const double sx = (source + x + 0.5) * picture.Width / preparedW - 0.5;
        const double sy = (y + 0.5) * picture.Height / screenH - 0.5;
        value = {Ramp(sx, picture.Width), static_cast<std::uint8_t>(40 * picture.Id),
                 Ramp(sy, picture.Height)};
      }
      std::copy(value.begin(), value.end(),
                frame.Pixels.begin() + (static_cast<std::ptrdiff_t>(y) * screenW + x) * 3);
    }
  }
  return frame;
}

std::unique_ptr<Process> StartShowWithWindow(XDisplay& display,
                                             const std::function<std::unique_ptr<Process>()>& start,
                                             XWindow& window, std::chrono::milliseconds timeout,
                                             const std::optional<std::string>& title) {
  window = 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout * TimeoutScale();
  for (;;) {
    std::unique_ptr<Process> process = start();
    bool ended = false;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto found = title ? display.FindWindows({.Title = title})
                               : display.FindWindows({.Pid = process->Pid()});
      if (!found.empty()) {
        window = found.front();
        return process;
      }
      if (!process->Running()) {
        ended = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!ended || process->ExitCode() != 0 || std::chrono::steady_clock::now() >= deadline)
      return process;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
}

int MaxDifference(const Screenshot& a, const Screenshot& b, int margin) {
  if (a.Width != b.Width || a.Height != b.Height) return 256;
  int worst = 0;
  for (int y = margin; y < a.Height - margin; ++y) {
    for (int x = margin; x < a.Width - margin; ++x) {
      const auto pa = a.Pixel(x, y);
      const auto pb = b.Pixel(x, y);
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(pa[c] - pb[c]));
    }
  }
  return worst;
}

int WaitForWholeFrame(XDisplay& display, const TestPicture& picture, int x, int y, int width,
                      int height) {
  int position = -1;
  WaitUntil(
      [&] {
        const Screenshot shot = display.Capture(x, y, width, height);
        const auto column = DecodeColumn(shot.Pixel(0, height / 2));
        if (!column || column->Id != picture.Id) return false;
        if (MaxDifference(shot, ExpectedFrame(picture, Stretch::None, width, height, column->X)))
          return false;
        position = column->X;
        return true;
      },
      std::chrono::seconds(20), std::chrono::milliseconds(50));
  return position;
}

}  // namespace qv::test

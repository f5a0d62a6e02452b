// One whole assembly per input: the bytes are the source file, the run is
// made in-process in a private folder, and every file it leaves is checked
// before the folder is emptied again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "common/image_layout.h"
#include "driver/run.h"
#include "fuzz_files.h"
#include "source/tokenizer.h"

namespace {

using namespace epromasm;

const char* const SOURCE_NAME = "in.asm";
const std::string_view LISTING_HEADER = " *** Start Of Assembly Listing ***\n";
const std::string_view LISTING_TRAILER = "\n *** End Of Assembly Listing ***\n";

const char* const FUZZER = "assemble_fuzzer";

[[noreturn]] void Fail(const std::string& what) {
  fuzz::Fail(FUZZER, what);
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// The last accepted size directive sets the EPROM size; the listing tells it
// in lines of their own.
int32_t ImageFileSize(std::string_view listing) {
  const auto fileSize = [](int32_t memory) {
    return memory / static_cast<int32_t>(IMAGE_FILE_COUNT);
  };
  const auto echo = [](int32_t bytes) {
    return " *** Set for EPROM size to " + std::to_string(bytes) + " bytes.";
  };
  int32_t size = fileSize(EPROM_DEFAULT_SIZE);
  for (std::string_view line : fuzz::SplitLines(listing)) {
    for (const int32_t memory : {EPROM_DEFAULT_SIZE, EPROM_LARGE_SIZE}) {
      if (line == echo(fileSize(memory))) {
        size = fileSize(memory);
      }
    }
  }
  return size;
}

bool StartsWith(std::string_view text, std::string_view head) {
  return text.substr(0, head.size()) == head;
}

// The lines as the assembler must read them: split at newlines, one carriage
// return before a newline or at the very end dropped, a byte-order mark at
// the start not part of line 1, every line whole however long.
std::vector<std::string_view> LinesAsRead(std::string_view source) {
  constexpr std::string_view BYTE_ORDER_MARK = "\xEF\xBB\xBF";
  if (source.starts_with(BYTE_ORDER_MARK)) {
    source.remove_prefix(BYTE_ORDER_MARK.size());
  }
  std::vector<std::string_view> lines = fuzz::SplitLines(source);
  for (std::string_view& line : lines) {
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
  }
  return lines;
}

bool IsDirective(std::string_view line) {
  return line.find(".ORG") != std::string_view::npos ||
         line.find(".SIZE") != std::string_view::npos;
}

// Length of the address field's hexadecimal digits when the line starts a
// row, else 0.
size_t RowStart(std::string_view line) {
  size_t digits = 0;
  while (digits < line.size() && ((line[digits] >= '0' && line[digits] <= '9') ||
                                  (line[digits] >= 'a' && line[digits] <= 'f'))) {
    ++digits;
  }
  return digits >= 4 && line.substr(digits, 2) == ": " ? digits : 0;
}

bool IsByteLine(std::string_view text) {
  const CLineFields fields = TokenizeLine(text);
  return fields.m_eStatus == LineStatus::LINE_OK && fields.m_spanMnemonic.Of(text) == ".BYTE";
}

bool IsHexByte(std::string_view text) {
  return text.size() == 2 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Whether a row of a line's further bytes starts at listing line `at`: an
// address, the placement messages of its bytes, then "XX XX " or "XX    "
// and no text. Returns the listing line after it, 0 when there is none.
size_t FurtherRowEnd(const std::vector<std::string_view>& lines, size_t at) {
  if (at >= lines.size()) {
    return 0;
  }
  const size_t digits = RowStart(lines[at]);
  if (digits == 0) {
    return 0;
  }
  std::string_view rest = lines[at].substr(digits + 2);
  while (StartsWith(rest, " *** Assemble Error: ") || StartsWith(rest, " *** Assemble Warning: ")) {
    if (++at >= lines.size()) {
      return 0;
    }
    rest = lines[at];
  }
  const bool code = rest.size() == 6 && IsHexByte(rest.substr(0, 2)) && rest[2] == ' ' &&
                    (IsHexByte(rest.substr(3, 2)) || rest.substr(3, 2) == "  ") && rest[5] == ' ';
  return code ? at + 1 : 0;
}

// Nothing lost: every directive is echoed with its message, and every other
// line of the source has its row, in source order, with its text as read.
void CheckListingLines(std::string_view source, std::string_view listing, bool completed) {
  const std::vector<std::string_view> lines = fuzz::SplitLines(listing);
  size_t at = 1;  // after the header
  auto next = [&]() -> std::string_view {
    if (at >= lines.size()) {
      Fail("the listing ends early at line " + std::to_string(at + 1));
    }
    return lines[at++];
  };
  std::vector<std::string_view> stored;
  for (std::string_view line : LinesAsRead(source)) {
    if (!IsDirective(line)) {
      stored.push_back(line);
      continue;
    }
    if (next() != line) {
      Fail("directive not echoed at listing line " + std::to_string(at));
    }
    std::string_view message = next();
    // Text before the directive's name is warned of before its outcome.
    if (StartsWith(message, " *** Warning: The text before .")) {
      message = next();
    }
    if (!StartsWith(message, " *** Set the address to ") &&
        !StartsWith(message, " *** Set for EPROM size to ") &&
        !StartsWith(message, " *** Error: New EPROM size: ") &&
        !StartsWith(message, " *** Error: The address -1 cannot be set.") &&
        !StartsWith(message, " *** Error: The .ORG ") &&
        !StartsWith(message, " *** Error: The .SIZE ")) {
      Fail("no directive message at listing line " + std::to_string(at));
    }
  }
  if (!completed) {
    if (!stored.empty() || at != lines.size()) {
      Fail("an early end with stored lines, or more than the directive echoes");
    }
    return;
  }
  while (at < lines.size() &&
         StartsWith(lines[at], "Reassembling forward reference at line number: ")) {
    ++at;
  }
  for (std::string_view text : stored) {
    std::string_view row = next();
    if (RowStart(row) == 0) {
      row = next();  // the line's error or warning
    }
    const size_t digits = RowStart(row);
    if (digits == 0) {
      Fail("no row at listing line " + std::to_string(at));
    }
    std::string_view rest = row.substr(digits + 2);
    // Placement messages of a row's bytes stand between its address and its code.
    while (StartsWith(rest, " *** Assemble Error: ") ||
           StartsWith(rest, " *** Assemble Warning: ")) {
      rest = next();
    }
    if (rest.size() < 6 || rest.substr(6) != text) {
      Fail("row text differs from the source line at listing line " + std::to_string(at));
    }
    // Only a .BYTE line goes on with rows of its further bytes, and only
    // after a first row of two bytes.
    const bool mayGoOn = IsByteLine(text) && rest[0] != ' ' && rest[3] != ' ';
    while (const size_t further = FurtherRowEnd(lines, at)) {
      if (!mayGoOn) {
        Fail("a row of further bytes after a line that has none, at listing line " +
             std::to_string(at + 1));
      }
      at = further;
    }
  }
  if (next() != "" || !StartsWith(next(), "***  There are ")) {
    Fail("the label report does not follow the rows");
  }
}

// "<source>: E error(s) and W warning(s); see <source>.out" closes the
// diagnostics on standard error (with "; no images written" when there are
// errors); one line comes before it per error and per warning, each
// "<source>:LINE:COL: error: " or "...: warning: ".
void CheckConsole(const std::string& source, int status, const std::string& out) {
  if (out.empty()) {
    if (status != RUN_CLEAN) {
      Fail("a run with errors printed no diagnostics");
    }
    return;
  }
  if (out.back() != '\n') {
    Fail("standard error does not end with a newline");
  }
  const size_t lastStart = out.rfind('\n', out.size() - 2);
  const std::string last = out.substr(lastStart == std::string::npos ? 0 : lastStart + 1);
  const std::string head = source + ": ";
  const std::string tail =
      "; see " + source + (status == RUN_ERRORS ? ".out; no images written\n" : ".out\n");
  int errors = -1;
  int warnings = -1;
  int used = 0;
  if (last.size() < head.size() + tail.size() || last.compare(0, head.size(), head) != 0 ||
      !EndsWith(last, tail) ||
      std::sscanf(last.c_str() + head.size(), "%d error(s) and %d warning(s)%n", &errors, &warnings,
                  &used) != 2 ||
      head.size() + static_cast<size_t>(used) + tail.size() != last.size() || errors < 0 ||
      warnings < 0) {
    Fail("no summary line closes standard error: " + last);
  }
  if ((errors > 0) != (status == RUN_ERRORS)) {
    Fail("exit status " + std::to_string(status) + " with " + std::to_string(errors) + " error(s)");
  }
  int errorLines = 0;
  int warningLines = 0;
  const std::vector<std::string_view> lines = fuzz::SplitLines(out);
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    unsigned long line = 0;
    unsigned long column = 0;
    int place = 0;  // the characters of ":LINE:COL: "
    const std::string text(lines[i]);
    if (text.compare(0, source.size() + 1, source + ":") != 0 ||
        std::sscanf(text.c_str() + source.size(), ":%lu:%lu: %n", &line, &column, &place) != 2 ||
        line == 0 || column == 0) {
      Fail("a diagnostic without its line and column: " + text);
    }
    const std::string_view severity =
        std::string_view(text).substr(source.size() + static_cast<size_t>(place));
    errorLines += severity.starts_with("error: ") ? 1 : 0;
    warningLines += severity.starts_with("warning: ") ? 1 : 0;
  }
  if (errorLines != errors || warningLines != warnings ||
      lines.size() != static_cast<size_t>(errors) + static_cast<size_t>(warnings) + 1) {
    Fail("standard error holds " + std::to_string(lines.size()) + " lines for " +
         std::to_string(errors) + " error(s) and " + std::to_string(warnings) + " warning(s)");
  }
}

void CheckRun(const std::string& dir, std::string_view input, int status, const std::string& out,
              const std::string& err) {
  const std::string source = dir + "/" + SOURCE_NAME;
  if (status != RUN_EARLY_END && !out.empty()) {
    Fail("standard output is not empty: " + out);
  }
  // Only the source and the five output files may be in the folder.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    bool known = name == SOURCE_NAME || name == std::string(SOURCE_NAME) + ".out";
    for (const std::string_view extension : IMAGE_FILE_EXTENSIONS) {
      known = known || name == SOURCE_NAME + std::string(extension);
    }
    if (!known || !entry.is_regular_file()) {
      Fail("unexpected file in the run's folder: " + name);
    }
    ++entries;
  }
  std::string listing;
  if (!fuzz::ReadFile(source + ".out", listing)) {
    Fail("the listing is missing");
  }
  if (listing.substr(0, LISTING_HEADER.size()) != LISTING_HEADER) {
    Fail("the listing does not start with its header");
  }
  if (status == RUN_EARLY_END) {
    // In a private folder the only early end is a source without a stored line.
    if (out != "The source file is empty.\n" || !err.empty()) {
      Fail("unexpected early end: " + out + err);
    }
    if (entries != 2) {
      Fail("image files exist after an empty source");
    }
    if (EndsWith(listing, LISTING_TRAILER)) {
      Fail("an empty source got a complete listing");
    }
    CheckListingLines(input, listing, false);
    return;
  }
  if (status != RUN_CLEAN && status != RUN_ERRORS) {
    Fail("unexpected exit status " + std::to_string(status));
  }
  if (!EndsWith(listing, LISTING_TRAILER)) {
    Fail("a completed run's listing does not end with the trailer");
  }
  // Images only for a clean run: a run with errors leaves none.
  const std::uintmax_t expected = static_cast<std::uintmax_t>(ImageFileSize(listing));
  for (const std::string_view extension : IMAGE_FILE_EXTENSIONS) {
    const std::string image = source + std::string(extension);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(image, error);
    if (status == RUN_ERRORS) {
      if (!error) {
        Fail("an image file after a run with errors: " + image);
      }
      continue;
    }
    if (error) {
      Fail("image file missing: " + image);
    }
    if (size != expected) {
      Fail(image + " holds " + std::to_string(size) + " bytes, not " + std::to_string(expected));
    }
  }
  CheckConsole(source, status, err);
  CheckListingLines(input, listing, true);
}

void EmptyDir(const std::string& dir) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    paths.push_back(entry.path());
  }
  for (const auto& path : paths) {
    std::filesystem::remove_all(path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::WorkDir(FUZZER);
  const std::string source = dir + "/" + SOURCE_NAME;
  if (!fuzz::WriteFile(source, std::string_view(reinterpret_cast<const char*>(data), size))) {
    Fail("cannot write the source file " + source);
  }
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunAssembler({"epromasm", source}, out, err);
  CheckRun(dir, std::string_view(reinterpret_cast<const char*>(data), size), status, out.str(),
           err.str());
  EmptyDir(dir);
  return 0;
}

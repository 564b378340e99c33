// Reading printed PDF files back for the printing tests: pdftotext words
// of each page (time and date masked), the right edge of the words, and the
// same words of recorded pages.
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kit/cp1252.h"
#include "print/page_recorder.h"

namespace qvtest {

namespace fs = std::filesystem;

inline std::string run(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

inline bool haveTool(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Words of a text, the time and date masked: pdftotext joins texts of one
// row and drops runs of blanks.
inline std::string words(const std::string& text) {
  static const std::regex time("\\b\\d\\d:\\d\\d:\\d\\d\\b"), date("\\b\\d\\d/\\d\\d/\\d\\d\\b");
  std::istringstream in(std::regex_replace(std::regex_replace(text, time, "hh:mm:ss"), date, "mm/dd/yy"));
  std::string word, out;
  while (in >> word) out += (out.empty() ? "" : " ") + word;
  return out;
}

// The words of each page of a recorded report, in drawing order.
inline std::vector<std::string> recordedPageWords(const qv::print::PageRecorder& recorder) {
  std::vector<std::string> pages;
  for (const qv::print::RecordedPage& page : recorder.pages()) {
    std::string text;
    for (const qv::print::RecordedItem& item : page.items) text += item.text + " ";
    pages.push_back(words(text));
  }
  return pages;
}

// The words of each page of a PDF as pdftotext reads them.
inline std::vector<std::string> pdfPageWords(const fs::path& pdf) {
  std::vector<std::string> pages;
  std::string all = run("pdftotext -raw '" + pdf.string() + "' - 2>/dev/null");
  std::size_t start = 0;
  for (std::size_t ff; (ff = all.find('\f', start)) != std::string::npos; start = ff + 1)
    pages.push_back(words(all.substr(start, ff - start)));
  return pages;
}

// The largest right edge of a word on a page and the page's width, in
// points, for each page.
inline std::vector<std::pair<double, double>> rightEdges(const fs::path& pdf) {
  const std::string box = run("pdftotext -bbox '" + pdf.string() + "' - 2>/dev/null");
  std::vector<std::pair<double, double>> pages;
  static const std::regex page("<page width=\"([0-9.]+)\""), word("xMax=\"([0-9.]+)\"");
  std::istringstream in(box);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_search(line, m, page))
      pages.push_back({0, std::stod(m[1])});
    else if (std::regex_search(line, m, word) && !pages.empty())
      pages.back().first = std::max(pages.back().first, std::stod(m[1]));
  }
  return pages;
}

// The words of each page, sorted: pdftotext -layout sets the texts of a
// page in rows as they stand, so only which words a page holds compares.
// Control characters (a terminator such as 0x1D) count as blanks.
inline std::vector<std::string> sortedWords(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
  std::istringstream in(words(text));
  std::vector<std::string> all;
  for (std::string word; in >> word;) all.push_back(word);
  std::sort(all.begin(), all.end());
  return all;
}

inline std::vector<std::vector<std::string>> recordedPageWordSets(const qv::print::PageRecorder& recorder) {
  std::vector<std::vector<std::string>> pages;
  for (const qv::print::RecordedPage& page : recorder.pages()) {
    std::string text;
    for (const qv::print::RecordedItem& item : page.items) text += qv::cp1252ToUtf8(item.text) + " ";
    pages.push_back(sortedWords(text));
  }
  return pages;
}

inline std::vector<std::vector<std::string>> pdfLayoutPageWordSets(const fs::path& pdf) {
  std::vector<std::vector<std::string>> pages;
  const std::string all = run("pdftotext -layout '" + pdf.string() + "' - 2>/dev/null");
  std::size_t start = 0;
  for (std::size_t ff; (ff = all.find('\f', start)) != std::string::npos; start = ff + 1)
    pages.push_back(sortedWords(all.substr(start, ff - start)));
  return pages;
}

// The files in a folder whose names begin with the prefix.
inline std::vector<fs::path> filesIn(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().filename().string().rfind(prefix, 0) == 0) found.push_back(e.path());
  return found;
}

// The ids of every job the queue has had, done or not ("QvPdf-7 ..." lines
// of lpstat, which asks the server CUPS_SERVER names).
inline std::vector<int> queueJobIds() {
  std::vector<int> ids;
  std::istringstream lines(run("lpstat -W all -o 2>/dev/null"));
  const std::regex job("^\\S+-([0-9]+)\\s");
  std::smatch m;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_search(line, m, job)) ids.push_back(std::stoi(m[1]));
  return ids;
}

// Prints through `print` and waits (up to 30 s) for the PDF file the CUPS-PDF
// backend writes into the folder in its own process for this print's own
// job: the job the queue gained while printing ("...-job_7.pdf" for job 7),
// whatever title the backend made of the document's name (it cuts a file
// name's extension, among others); when several jobs came meanwhile, the
// one named after the document ("Preview X12 File." as
// "Preview_X12_File-job_7.pdf"). Then waits for its page count to be
// readable; the file, or an empty path when none came.
inline fs::path printAndWaitForPdf(const fs::path& folder, const std::string& document,
                                   const std::function<void()>& print) {
  std::string prefix;
  for (char c : document) prefix += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  while (!prefix.empty() && prefix.back() == '_') prefix.pop_back();
  const std::vector<int> before = queueJobIds();
  print();
  std::vector<int> mine;
  for (int i = 0; i < 300 && mine.empty(); ++i) {
    for (int id : queueJobIds())
      if (std::find(before.begin(), before.end(), id) == before.end()) mine.push_back(id);
    if (mine.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  auto fileOfJob = [&](int id) {
    const std::string ending = "-job_" + std::to_string(id) + ".pdf";
    for (const auto& p : filesIn(folder, "")) {
      const std::string name = p.filename().string();
      if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
        return p;
    }
    return fs::path();
  };
  fs::path written;
  for (int i = 0; i < 300 && written.empty() && !mine.empty(); ++i) {
    std::vector<fs::path> found;
    for (int id : mine)
      if (fs::path p = fileOfJob(id); !p.empty()) found.push_back(p);
    if (found.size() == mine.size() || (!found.empty() && mine.size() == 1)) {
      written = found.front();
      for (const fs::path& p : found)
        if (p.filename().string().rfind(prefix, 0) == 0) written = p;
    }
    if (written.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (written.empty()) return written;
  for (int i = 0; i < 50 && run("pdfinfo '" + written.string() + "' 2>/dev/null").find("Pages:") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return written;
}

// The job file CUPS kept in its spool folder for a file CUPS-PDF wrote
// ("...-job_7.pdf": "d00007-001").
inline fs::path spooledJobOf(const fs::path& spool, const fs::path& written) {
  std::smatch m;
  const std::string name = written.filename().string();
  if (!std::regex_search(name, m, std::regex("-job_([0-9]+)\\.pdf$"))) return {};
  char job[32];
  std::snprintf(job, sizeof job, "d%05d-001", std::stoi(m[1]));
  return spool / job;
}

}  // namespace qvtest

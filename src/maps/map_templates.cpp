/*
 * Expands parser-map bodies written in the template language described in the header. BodyReader
 * reads a body line by line into a tree of Nodes, keeping the blocks opened by directives on a
 * stack until their @end. An Emitter then walks that tree with one run's answers: it picks
 * branches, repeats @for blocks and fills placeholders, writing either one string per line
 * (LinesOutput) or a single CR LF-joined text (TextOutput). Built-in bodies are read once and
 * cached by the address of their text under a mutex, while a body passed in by a caller is read
 * afresh on every call. Read and expansion errors come back in the result's error field, prefixed
 * with the resource line.
 */
#include "maps/map_templates.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "maps/template_bodies.h"

namespace qv {

namespace {

// ---------------------------------------------------------------------------
// Answers by the names the bodies use

struct YesNoAnswer {
  std::string_view name;
  bool MapGenerationAnswers::*member;
};

struct CountAnswer {
  std::string_view name;
  int MapGenerationAnswers::*member;
};

// Names a body may use in "@if Name"; any other name fails the read with "unknown yes/no answer".
// Matching is exact and case-sensitive.
constexpr std::array kYesNoAnswers = {
    YesNoAnswer{"IncludeBillingProvider", &MapGenerationAnswers::includeBillingProvider},
    YesNoAnswer{"BillingProviderAtBatchLevel", &MapGenerationAnswers::billingProviderAtBatchLevel},
    YesNoAnswer{"IncludeSubscriber", &MapGenerationAnswers::includeSubscriber},
    YesNoAnswer{"IncludePatient", &MapGenerationAnswers::includePatient},
    YesNoAnswer{"IncludeCoverage", &MapGenerationAnswers::includeCoverage},
    YesNoAnswer{"IncludeServiceProvider", &MapGenerationAnswers::includeServiceProvider},
    YesNoAnswer{"IncludeProviderAdjustments", &MapGenerationAnswers::includeProviderAdjustments},
};

// Names usable in "@if Name = n" and as a @for upper bound; the member is read at emit time, so
// one tree serves any answers.
constexpr std::array kCountAnswers = {
    CountAnswer{"ServiceLineCount", &MapGenerationAnswers::serviceLineCount},
    CountAnswer{"ProviderAdjustmentCount", &MapGenerationAnswers::providerAdjustmentCount},
    CountAnswer{"OtherDiagnosisCount", &MapGenerationAnswers::otherDiagnosisCount},
    CountAnswer{"OtherProcedureCount", &MapGenerationAnswers::otherProcedureCount},
    CountAnswer{"OccurrenceSpanCount", &MapGenerationAnswers::occurrenceSpanCount},
    CountAnswer{"OccurrenceCodeCount", &MapGenerationAnswers::occurrenceCodeCount},
    CountAnswer{"ValueCodeCount", &MapGenerationAnswers::valueCodeCount},
    CountAnswer{"ConditionCodeCount", &MapGenerationAnswers::conditionCodeCount},
    CountAnswer{"TreatmentCodeCount", &MapGenerationAnswers::treatmentCodeCount},
    CountAnswer{"AdmittingDiagnosisCount", &MapGenerationAnswers::admittingDiagnosisCount},
    CountAnswer{"VisitReasonCount", &MapGenerationAnswers::visitReasonCount},
    CountAnswer{"MessageCount", &MapGenerationAnswers::messageCount},
};

// A linear search over the table that gives the member to read through answers_.*member, or
// nullopt for a name not listed.
std::optional<bool MapGenerationAnswers::*> yesNoAnswer(std::string_view name) {
  for (const auto& a : kYesNoAnswers)
    if (a.name == name) return a.member;
  return std::nullopt;
}

std::optional<int MapGenerationAnswers::*> countAnswer(std::string_view name) {
  for (const auto& a : kCountAnswers)
    if (a.name == name) return a.member;
  return std::nullopt;
}

// The whole text must be a decimal int: "12" gives 12, while "12a", "" and values out of int range
// give nullopt. from_chars accepts a leading '-' but not '+', so "-1" parses and "+1" does not.
std::optional<int> number(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// Splits only at spaces, so tabs stay inside words. Runs of spaces yield no empty words: "@if  A"
// gives ["@if", "A"].
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
  return out;
}

// ---------------------------------------------------------------------------
// The body as a tree of blocks

struct Node;
using Block = std::vector<Node>;

enum class NodeKind { Text, Blank, IncludeText, Option, IfYesNo, IfCount, SetQualifier, For };

// One struct serves every kind; only the fields commented with a node's kind are used. Children
// are held through shared_ptr, so copying a Node shares its blocks instead of copying them.
struct Node {
  NodeKind kind = NodeKind::Text;
  std::size_t resourceLine = 0;
  std::string text;                                // Text
  bool hasPlaceholder = false;                     // Text: holds a "{"
  std::string textWithLineEnd;                     // Text without a "{": text + CR LF
  std::vector<int> options;                        // Option
  bool MapGenerationAnswers::*yesNo = nullptr;     // IfYesNo
  int MapGenerationAnswers::*count = nullptr;      // IfCount, For (upper bound)
  int compareTo = 0;                               // IfCount
  std::vector<std::pair<int, std::string>> qualifiers;  // SetQualifier
  char variable = 0;                               // For
  int from = 0;                                    // For
  int to = 0;                                      // For, when count is null
  // Every node, text lines included, allocates both child blocks on construction.
  std::shared_ptr<Block> then = std::make_shared<Block>();
  std::shared_ptr<Block> otherwise = std::make_shared<Block>();
};

class BodyReader {
 public:
  explicit BodyReader(std::string_view body) : body_(body) {}

  // stack holds the block lines are added to, with one more entry than open and inElse. A
  // block-opening directive adds its node to the current block and makes the node's then block
  // current. @else swaps the top of the stack for otherwise, and @end pops all three stacks
  // together.
  bool read(Block& out, std::string& error) {
    std::vector<Block*> stack{&out};
    std::vector<Node*> open;  // the blocks awaiting @end
    std::vector<bool> inElse;
    // body_ is a view, so the body text must outlive the reader.
    std::string_view rest = body_;
    std::size_t lineNo = 0;
    while (!rest.empty()) {
      std::size_t nl = rest.find('\n');
      std::string_view raw = rest.substr(0, nl);
      // A final line without '\n' is still read, and a trailing '\n' adds no empty line.
      rest = nl == std::string_view::npos ? std::string_view{} : rest.substr(nl + 1);
      ++lineNo;
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      std::size_t lead = raw.find_first_not_of(' ');
      // Blank or all-space lines are skipped, but they are still counted in lineNo so error
      // numbers match the resource.
      if (lead == std::string_view::npos) continue;
      // Only leading spaces are dropped; trailing spaces stay in text lines and are written out.
      std::string_view line = raw.substr(lead);
      auto fail = [&](std::string_view why) {
        error = "template line " + std::to_string(lineNo) + ": " + std::string(why) + ": " + std::string(line);
        return false;
      };
      Node node;
      node.resourceLine = lineNo;
      if (line.front() != '@') {
        node.text = std::string(line);
        // Placeholders are checked here, so that emit can fail only on a {n} or {k} outside its
        // @for.
        if (!checkPlaceholders(node.text, error, lineNo)) return false;
        node.hasPlaceholder = node.text.find('{') != std::string::npos;
        // The line end is added once at read time, so TextOutput appends a whole line in one call.
        if (!node.hasPlaceholder) node.textWithLineEnd = node.text + "\r\n";
        stack.back()->push_back(std::move(node));
        continue;
      }
      // w is never empty here, since line starts with '@'.
      std::vector<std::string_view> w = words(line);
      std::string_view directive = w[0];
      // "@#" must stand as its own word: "@#note" is an unknown directive.
      if (directive == "@#") continue;
      // A known directive with the wrong number of words falls through to "unknown directive",
      // e.g. "@blank x".
      if (directive == "@blank" && w.size() == 1) {
        node.kind = NodeKind::Blank;
        stack.back()->push_back(std::move(node));
        continue;
      }
      if (directive == "@includetext" && w.size() == 1) {
        node.kind = NodeKind::IncludeText;
        stack.back()->push_back(std::move(node));
        continue;
      }
      if (directive == "@end" && w.size() == 1) {
        if (open.empty()) return fail("@end without a block");
        open.pop_back();
        inElse.pop_back();
        stack.pop_back();
        continue;
      }
      if (directive == "@else" && w.size() == 1) {
        // Rejected when no block is open, for a second @else in the same block, and inside @for,
        // whose otherwise block emit never walks.
        if (open.empty() || inElse.back() || open.back()->kind == NodeKind::For)
          return fail("@else outside an @option or @if block");
        inElse.back() = true;
        stack.back() = open.back()->otherwise.get();
        continue;
      }
      if (directive == "@option" && w.size() >= 2) {
        node.kind = NodeKind::Option;
        for (std::size_t i = 1; i < w.size(); ++i) {
          auto v = number(w[i]);
          // Accepts 0 to 3, the VersionOption values; a repeated number is accepted.
          if (!v || *v < 0 || *v > 3) return fail("an option is 0, 1, 2 or 3");
          node.options.push_back(*v);
        }
      } else if (directive == "@if" && w.size() == 2) {
        auto member = yesNoAnswer(w[1]);
        if (!member) return fail("unknown yes/no answer");
        node.kind = NodeKind::IfYesNo;
        node.yesNo = *member;
      } else if (directive == "@if" && w.size() == 4 && w[2] == "=") {
        auto member = countAnswer(w[1]);
        auto v = number(w[3]);
        if (!member) return fail("unknown count answer");
        if (!v) return fail("the comparison needs a number");
        node.kind = NodeKind::IfCount;
        node.count = *member;
        node.compareTo = *v;
      } else if (directive == "@q" && w.size() >= 2) {
        node.kind = NodeKind::SetQualifier;
        for (std::size_t i = 1; i < w.size(); ++i) {
          std::size_t eq = w[i].find('=');
          // "1=BF" sets option 1 to "BF", "2=ABF:BF" sets "ABF:BF", and "1=" sets an empty value.
          // A value cannot hold a space, since the line is split at spaces.
          auto option = eq == std::string_view::npos ? std::nullopt : number(w[i].substr(0, eq));
          if (!option || *option < 1 || *option > 3) return fail("a qualifier is set as option=value");
          node.qualifiers.emplace_back(*option, std::string(w[i].substr(eq + 1)));
        }
        stack.back()->push_back(std::move(node));
        continue;
      } else if (directive == "@for" && w.size() == 4) {
        if (w[1] != "n" && w[1] != "k") return fail("a repeat counts with n or k");
        auto from = number(w[2]);
        if (!from) return fail("the lower bound is a number");
        node.kind = NodeKind::For;
        node.variable = w[1][0];
        node.from = *from;
        // A number is tried first: "@for k 1 12" is fixed, while "@for k 1 ServiceLineCount" reads
        // the answer at each expansion.
        if (auto to = number(w[3])) {
          node.to = *to;
        } else if (auto member = countAnswer(w[3])) {
          node.count = *member;
        } else {
          return fail("the upper bound is a number or a count answer");
        }
      } else {
        return fail("unknown directive");
      }
      stack.back()->push_back(std::move(node));
      // This pointer into the parent block stays valid while the block is open, because nothing
      // more is added to the parent until its @end. The child blocks sit behind shared_ptr, so
      // later growth of the parent does not move them.
      Node* opened = &stack.back()->back();
      open.push_back(opened);
      inElse.push_back(false);
      stack.push_back(opened->then.get());
    }
    // Reports the line of the innermost block that was never closed.
    if (!open.empty()) {
      error = "template line " + std::to_string(open.back()->resourceLine) + ": block without @end";
      return false;
    }
    return true;
  }

 private:
  // Each "{" must start one of five names closed by "}": "{q}" and "{kk}" pass, while "{x}" or an
  // unclosed "{n" fail. A lone "}" is written as plain text.
  static bool checkPlaceholders(const std::string& text, std::string& error, std::size_t lineNo) {
    for (std::size_t i = text.find('{'); i != std::string::npos; i = text.find('{', i + 1)) {
      std::size_t close = text.find('}', i);
      std::string_view name =
          close == std::string::npos ? std::string_view{} : std::string_view(text).substr(i + 1, close - i - 1);
      if (name != "q" && name != "n" && name != "nn" && name != "k" && name != "kk") {
        error = "template line " + std::to_string(lineNo) + ": unknown placeholder: " + text;
        return false;
      }
    }
    return true;
  }

  std::string_view body_;
};

// ---------------------------------------------------------------------------
// Expansion

// Appends the decimal number, with leading zeros to at least minDigits
// digits when it is not negative.
void appendNumber(std::string& out, long value, int minDigits) {
  std::array<char, 24> digits{};
  const auto [end, ec] = std::to_chars(digits.data(), digits.data() + digits.size(), value);
  (void)ec;  // 24 characters hold any long
  const auto length = static_cast<int>(end - digits.data());
  // Padding only applies to values that are not negative: 7 with minDigits 2 gives "07", 123 gives
  // "123", and -3 gives "-3".
  if (value >= 0 && length < minDigits) out.append(static_cast<std::size_t>(minDigits - length), '0');
  out.append(digits.data(), end);
}

// Appends the text with every "&" replaced by the line number.
void appendWithLineNumber(std::string& out, long lineNumber, std::string_view text) {
  std::size_t start = 0;
  // "A&B&" with line number 3 gives "A3B3"; there is no escape for a literal "&".
  for (std::size_t amp = text.find('&'); amp != std::string_view::npos; amp = text.find('&', start)) {
    out.append(text, start, amp - start);
    appendNumber(out, lineNumber, 1);
    start = amp + 1;
  }
  out.append(text, start, std::string_view::npos);
}

// Where the emitter writes: a text of its own per map line, or one text
// holding the lines each followed by CR LF. A line is written by appending
// to the text open() hands out, then close().
class LinesOutput {
 public:
  explicit LinesOutput(std::vector<std::string>& lines) : lines_(lines) {}
  // Room for a line at once: its pieces would otherwise regrow it once or
  // twice (a placeholder is at most a few characters longer filled, except
  // {q}).
  std::string& open(std::size_t sizeHint) {
    // The reference stays valid only until the next emplace_back. emit opens, fills and closes
    // each line before it opens another, so no reference is kept across lines.
    std::string& line = lines_.emplace_back();
    line.reserve(sizeHint + 8);
    return line;
  }
  // Lines are stored without line ends, so closing has nothing to add.
  void close() {}
  // A line written as it stands, given with and without its line end.
  void writeWhole(std::string_view text, std::string_view) { lines_.emplace_back(text); }

 private:
  std::vector<std::string>& lines_;
};

// Every open() hands out the same text, and close() ends the line with CR LF. A @blank is
// therefore open(0) then close(), which writes just CR LF.
class TextOutput {
 public:
  explicit TextOutput(std::string& text) : text_(text) {}
  std::string& open(std::size_t) { return text_; }
  void close() { text_.append("\r\n", 2); }
  void writeWhole(std::string_view, std::string_view textWithLineEnd) { text_.append(textWithLineEnd); }

 private:
  std::string& text_;
};

// Templated on the output, so both result kinds share one walk. qualifier_, n_ and k_ carry state
// through the whole walk: a @q value stays in force after the block holding it ends, until another
// @q changes it.
template <class Output>
class Emitter {
 public:
  Emitter(const MapGenerationAnswers& answers, Output& out) : answers_(answers), out_(out) {}

  // Recursive over nested blocks. It stops at the first error and leaves any partial output for
  // expandTree to clear.
  bool emit(const Block& block, std::string& error) {
    for (const Node& node : block) {
      switch (node.kind) {
        case NodeKind::Text:
          // Most lines of a body are written as they stand, in one piece.
          if (!node.hasPlaceholder) {
            out_.writeWhole(node.text, node.textWithLineEnd);
            break;
          }
          if (!fill(node, out_.open(node.text.size()), error)) return false;
          out_.close();
          break;
        case NodeKind::Blank:
          out_.open(0);
          out_.close();
          break;
        case NodeKind::IncludeText: {
          // Empty include text writes no line at all and skips the @for k check, so no error is
          // raised outside a loop.
          if (answers_.includeText.empty()) break;
          if (!k_) {
            error = "template line " + std::to_string(node.resourceLine) + ": @includetext outside a @for k";
            return false;
          }
          // For example, include text "SVC&" inside @for k with k = 4 writes "SVC4".
          appendWithLineNumber(out_.open(answers_.includeText.size()), *k_, answers_.includeText);
          out_.close();
          break;
        }
        case NodeKind::Option:
          if (!emit(listed(node) ? *node.then : *node.otherwise, error)) return false;
          break;
        case NodeKind::IfYesNo:
          if (!emit(answers_.*node.yesNo ? *node.then : *node.otherwise, error)) return false;
          break;
        case NodeKind::IfCount:
          if (!emit(answers_.*node.count == node.compareTo ? *node.then : *node.otherwise, error)) return false;
          break;
        case NodeKind::SetQualifier:
          // Entries for other options are ignored. With version None (0) no entry can match, since
          // @q options are 1 to 3, so {q} keeps its earlier value.
          for (const auto& [o, value] : node.qualifiers)
            if (o == option()) qualifier_ = value;
          break;
        case NodeKind::For: {
          // A count answer of 0 with a lower bound of 1 runs the block zero times; a negative
          // count does the same.
          int to = node.count ? answers_.*node.count : node.to;
          std::optional<int>& slot = node.variable == 'n' ? n_ : k_;
          // The slot is saved and restored, so a nested @for of the same letter shadows the outer
          // one. After a top-level loop the slot is empty again, and a later {n} is an error.
          std::optional<int> saved = slot;
          for (int i = node.from; i <= to; ++i) {
            slot = i;
            if (!emit(*node.then, error)) return false;
          }
          slot = saved;
          break;
        }
      }
    }
    return true;
  }

  // About the size of the text emit() writes for the block with these
  // answers (filled placeholders counted at a few characters each), so
  // the map's text is sized once instead of regrown as it is written.
  std::size_t sizeOf(const Block& block) const {
    // Follows the same branch choices as emit. A filled placeholder is guessed at 8 extra
    // characters, and include text is counted even where emit skips it. For example, @for k 1 3
    // over a 10-character line with a placeholder adds 3 × (10 + 2 + 8) = 60.
    std::size_t size = 0;
    for (const Node& node : block) {
      switch (node.kind) {
        case NodeKind::Text: size += node.text.size() + 2 + (node.hasPlaceholder ? 8 : 0); break;
        case NodeKind::Blank: size += 2; break;
        case NodeKind::IncludeText: size += answers_.includeText.size() + 2; break;
        case NodeKind::Option: size += sizeOf(listed(node) ? *node.then : *node.otherwise); break;
        case NodeKind::IfYesNo: size += sizeOf(answers_.*node.yesNo ? *node.then : *node.otherwise); break;
        case NodeKind::IfCount: size += sizeOf(answers_.*node.count == node.compareTo ? *node.then : *node.otherwise); break;
        case NodeKind::SetQualifier: break;
        case NodeKind::For: {
          const int to = node.count ? answers_.*node.count : node.to;
          // The check keeps an empty range from turning into a negative count cast to a huge size.
          if (to >= node.from) size += static_cast<std::size_t>(to - node.from + 1) * sizeOf(*node.then);
          break;
        }
      }
    }
    return size;
  }

 private:
  // The VersionOption value, 0 to 3, compared with @option and @q numbers.
  int option() const { return static_cast<int>(answers_.version); }
  // An option node: whether the answers' version is one it lists.
  bool listed(const Node& node) const {
    return std::find(node.options.begin(), node.options.end(), option()) != node.options.end();
  }

  // Appends the node's text with its placeholders filled.
  bool fill(const Node& node, std::string& out, std::string& error) const {
    // The reader has already checked every placeholder, so a "}" is always found and name is one
    // of five. Its first letter picks the n or k slot, and a two-letter name pads to two digits:
    // "X{kk}" with k = 3 gives "X03". With no @q seen yet, {q} writes nothing.
    const std::string& text = node.text;
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t open = text.find('{', i);
      if (open == std::string::npos) {
        out.append(text, i, std::string::npos);
        break;
      }
      out.append(text, i, open - i);
      std::size_t close = text.find('}', open);
      std::string_view name = std::string_view(text).substr(open + 1, close - open - 1);
      if (name == "q") {
        out += qualifier_;
      } else {
        const std::optional<int>& slot = name[0] == 'n' ? n_ : k_;
        if (!slot) {
          error = "template line " + std::to_string(node.resourceLine) + ": {" + std::string(name) +
                  "} outside its @for: " + text;
          return false;
        }
        appendNumber(out, *slot, name.size() == 2 ? 2 : 1);
      }
      i = close + 1;
    }
    return true;
  }

  const MapGenerationAnswers& answers_;
  Output& out_;
  std::string qualifier_;
  std::optional<int> n_;
  std::optional<int> k_;
};

}  // namespace

namespace {

// Overloads that pick the output kind from the result type, so expandTree needs no branch on it.
LinesOutput outputOf(MapTemplateExpansion& result) { return LinesOutput(result.lines); }
TextOutput outputOf(MapTemplateText& result) { return TextOutput(result.text); }
void clearOutput(MapTemplateExpansion& result) { result.lines.clear(); }
void clearOutput(MapTemplateText& result) { result.text.clear(); }

// Result is MapTemplateExpansion (a text per line) or MapTemplateText (the
// map's text); both are written by the one emitter.
template <class Result>
Result expandTree(const Block& tree, const MapGenerationAnswers& answers) {
  Result result;
  auto output = outputOf(result);
  Emitter emitter(answers, output);
  if constexpr (std::is_same_v<Result, MapTemplateText>) result.text.reserve(emitter.sizeOf(tree));
  if (!emitter.emit(tree, result.error)) clearOutput(result);
  return result;
}

template <class Result>
Result failedExpansion(std::string error) {
  Result result;
  result.error = std::move(error);
  return result;
}

// A body read into its tree, or why it could not be.
struct ReadBody {
  Block tree;
  std::string error;
};

// The built-in bodies never change while the program runs: each is read
// into its tree on its first use, and every later map generated from it
// only walks the tree. Maps may be generated on several threads.
const ReadBody& builtInBody(std::string_view body) {
  static std::mutex mutex;
  static std::vector<std::pair<const char*, std::unique_ptr<ReadBody>>> read;
  std::lock_guard<std::mutex> lock(mutex);
  for (const auto& [start, tree] : read)
    if (start == body.data()) return *tree;
  auto tree = std::make_unique<ReadBody>();
  if (!BodyReader(body).read(tree->tree, tree->error)) tree->tree.clear();
  read.emplace_back(body.data(), std::move(tree));
  return *read.back().second;
}

template <class Result>
Result expandBody(std::string_view body, const MapGenerationAnswers& answers) {
  Block tree;
  std::string error;
  if (!BodyReader(body).read(tree, error)) return failedExpansion<Result>(std::move(error));
  return expandTree<Result>(tree, answers);
}

template <class Result>
Result expandBuiltInBody(const MapGenerationAnswers& answers) {
  // An empty body means the transaction has none; Exit, for example, gives "no map template for
  // transaction 0".
  std::string_view text = MapTemplateCatalogue::body(answers.transaction);
  if (text.empty())
    return failedExpansion<Result>("no map template for transaction " +
                                   std::to_string(static_cast<int>(answers.transaction)));
  const ReadBody& read = builtInBody(text);
  if (!read.error.empty()) return failedExpansion<Result>(read.error);
  return expandTree<Result>(read.tree, answers);
}

}  // namespace

MapTemplateExpansion expandMapTemplate(std::string_view body, const MapGenerationAnswers& answers) {
  return expandBody<MapTemplateExpansion>(body, answers);
}

MapTemplateText expandMapTemplateText(std::string_view body, const MapGenerationAnswers& answers) {
  return expandBody<MapTemplateText>(body, answers);
}

// Sized exactly first (each line plus 2 for CR LF), then joined; no lines gives empty text.
std::string mapTemplateText(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// Both 278 transactions return the same body. The supply-chain body is reached only through
// supplyChainBody, and any other value, Exit included, returns empty.
std::string_view MapTemplateCatalogue::body(TransactionIndex transaction) {
  switch (transaction) {
    case TransactionIndex::Institutional837:
      return kInstitutional837Body;
    case TransactionIndex::Remittance835:
      return kRemittance835Body;
    case TransactionIndex::ClaimStatusInquiry276:
      return kClaimStatusInquiry276Body;
    case TransactionIndex::ClaimStatusResponse277:
      return kClaimStatusResponse277Body;
    case TransactionIndex::Professional837:
      return kProfessional837Body;
    case TransactionIndex::Dental837:
      return kDental837Body;
    case TransactionIndex::EligibilityInquiry270:
      return kEligibilityInquiry270Body;
    case TransactionIndex::EligibilityResponse271:
      return kEligibilityResponse271Body;
    case TransactionIndex::ReviewRequest278:
    case TransactionIndex::ReviewResponse278:
      return kReview278Body;
    case TransactionIndex::Enrollment834:
      return kEnrollment834Body;
    case TransactionIndex::PaymentOrder820:
      return kPaymentOrder820Body;
    default:
      return {};
  }
}

std::string_view MapTemplateCatalogue::supplyChainBody() { return kSupplyChain832Body; }

MapTemplateExpansion MapTemplateCatalogue::expand(const MapGenerationAnswers& answers) {
  return expandBuiltInBody<MapTemplateExpansion>(answers);
}

MapTemplateText MapTemplateCatalogue::expandText(const MapGenerationAnswers& answers) {
  return expandBuiltInBody<MapTemplateText>(answers);
}

// The same substitution @includetext applies, for callers that expand include text one line at a
// time.
std::string substituteLineNumber(long lineNumber, const std::string& text) {
  std::string out;
  out.reserve(text.size());
  appendWithLineNumber(out, lineNumber, text);
  return out;
}

}  // namespace qv

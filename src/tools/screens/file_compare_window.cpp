/*
 * Compares two X12 files and shows the outcome in three lazy views: a report list of findings, a
 * tree of both files down to components, and a comparison tree by segment position. compare()
 * fills one CompareResult off the GUI thread, then hands that same shared result to FilesSource,
 * ComparisonSource and the report's line callback, so the views read it on demand and hold their
 * own reference to it. Tree nodes are 64-bit keys that pack their whole path, so each source
 * answers child, parent, row and text by bit arithmetic alone, with key 0 as the hidden root.
 * clear() runs before each comparison so no view shows an old result.
 */
#include "tools/screens/file_compare_window.h"

#include <QListView>
#include <QTreeView>

#include "platform/kit/qt/controls.h"
#include "platform/kit/ui.h"
#include "tools/screens/lazy_views.h"
#include "tools/tool_work.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

// 104 columns of 9 pixels by 30 rows of 16 pixels: a start size of 936 by 480 pixels.
constexpr int kStartWidth = (110 - 6) * 9;
constexpr int kStartHeight = (32 - 3 + 1) * 16;
constexpr double kColumnUnit = 9;
// The trees open by themselves only when the longer file has at most this many segments.
constexpr std::size_t kOpenListsUpTo = 3000;

// Places a control by text rows and 9-pixel columns; the report and the buttons go through it, the
// trees take pixel rectangles.
kit::Place at(double row, double column, double width, double height) {
  return {row, column, width, height, 1, kColumnUnit};
}

// Keys of the file tree: file (1 bit), level (3 bits), segment (36 bits),
// element (12 bits), component (10 bits).
struct FileKey {
  // Levels start at 1, so every node key has nonzero level bits and none can equal key 0, the
  // hidden root.
  enum Level : std::uint64_t { Root = 1, Segment = 2, Element = 3, Component = 4 };
  std::uint64_t file, level, segment, element, component;
  // Example: file 1, level Element (3), segment 5, element 2 is the key
  // (1<<63)|(3<<60)|(5<<22)|(2<<10); of() splits it back into those fields and key() packs them
  // again.
  static FileKey of(LazyTreeSource::Key key) {
    return {key >> 63, (key >> 60) & 7, (key >> 22) & ((std::uint64_t(1) << 38) - 1), (key >> 10) & 0xFFF,
            key & 0x3FF};
  }
  LazyTreeSource::Key key() const {
    return file << 63 | level << 60 | segment << 22 | element << 10 | component;
  }
};

class FilesSource : public LazyTreeSource {
 public:
  explicit FilesSource(std::shared_ptr<const CompareResult> result) : result_(std::move(result)) {}

  // Key 0 has two children, the base and the compared file. A segment's elements are its pieces
  // after the first, capped at 4095 to fit 12 bits; an element has components only when it holds
  // the sub-element delimiter, capped at 1023 to fit 10 bits.
  std::size_t childCount(Key parent) const override {
    if (parent == 0) return 2;
    const FileKey k = FileKey::of(parent);
    const SegmentList& list = listOf(k);
    switch (k.level) {
      case FileKey::Root: return list.size();
      case FileKey::Segment: {
        const int pieces = pieceCount(list.text(k.segment), list.delimiters(k.segment).element);
        return std::size_t(std::min(pieces - 1, 0xFFF));
      }
      case FileKey::Element: {
        const std::string_view element = elementOf(list, k);
        if (!hasComponents(list, k, element)) return 0;
        return std::size_t(std::min(pieceCount(element, list.delimiters(k.segment).subElement), 0x3FF));
      }
      default: return 0;
    }
  }
  // Element and component fields store row + 1, so a 0 field means the path stops above that
  // level; parent() clears the field back to 0.
  Key child(Key parent, std::size_t row) const override {
    if (parent == 0) return FileKey{row, FileKey::Root, 0, 0, 0}.key();
    FileKey k = FileKey::of(parent);
    switch (k.level) {
      case FileKey::Root: k.segment = row; break;
      case FileKey::Segment: k.element = row + 1; break;  // element 1 is piece 2
      default: k.component = row + 1; break;
    }
    ++k.level;
    return k.key();
  }
  // Zeroes the field of the node's own level and steps the level down; a Root node's parent is key
  // 0.
  Key parent(Key node) const override {
    FileKey k = FileKey::of(node);
    switch (k.level) {
      case FileKey::Root: return 0;
      case FileKey::Segment: k.segment = 0; break;
      case FileKey::Element: k.element = 0; break;
      default: k.component = 0; break;
    }
    --k.level;
    return k.key();
  }
  std::size_t row(Key node) const override {
    const FileKey k = FileKey::of(node);
    switch (k.level) {
      case FileKey::Root: return k.file;
      case FileKey::Segment: return k.segment;
      // Undoes the +1 that child() stored.
      case FileKey::Element: return k.element - 1;
      default: return k.component - 1;
    }
  }
  // Example: in a segment whose id is N1, element 2 reads "Element N12" when it has components,
  // else "Element N12 Value=" and its text; its component 1 reads "Sub Element N12-1 Value=" and
  // that piece.
  std::string text(Key node) const override {
    const FileKey k = FileKey::of(node);
    const SegmentList& list = listOf(k);
    if (k.level == FileKey::Root) return (k.file == 0 ? "Base File:" : "Compare File:") + list.file().string();
    const std::string id(list.id(k.segment));
    if (k.level == FileKey::Segment) return "Segment " + id;
    const std::string_view element = elementOf(list, k);
    const std::string name = id + std::to_string(k.element);
    if (k.level == FileKey::Element) {
      if (hasComponents(list, k, element)) return "Element " + name;
      return "Element " + name + " Value=" + std::string(element);
    }
    return "Sub Element " + name + "-" + std::to_string(k.component) + " Value=" +
           std::string(pieceOf(element, list.delimiters(k.segment).subElement, int(k.component)));
  }

 private:
  // File 0 is the base list, file 1 the compared list.
  const SegmentList& listOf(const FileKey& k) const { return k.file == 0 ? *result_->base : *result_->compared; }
  static std::string_view elementOf(const SegmentList& list, const FileKey& k) {
    return pieceOf(list.text(k.segment), list.delimiters(k.segment).element, int(k.element) + 1);
  }
  // An element without the sub-element delimiter is a leaf and shows its value inline.
  static bool hasComponents(const SegmentList& list, const FileKey& k, std::string_view element) {
    return element.find(list.delimiters(k.segment).subElement) != std::string_view::npos;
  }
  std::shared_ptr<const CompareResult> result_;
};

// Keys of the comparison tree: 1 the root, 2 "Segment Data", then a level
// (3 position, 4 its "Element", 5 a line) in the top bits with the position
// and the line number below.
class ComparisonSource : public LazyTreeSource {
 public:
  explicit ComparisonSource(std::shared_ptr<const CompareResult> result) : result_(std::move(result)) {}

  // Keys 0 and 1 have one child each; Segment Data has one row per position of the longer file; a
  // position has its single Element child only inside the states and when its ids match; an
  // Element lists the position's comparison lines.
  std::size_t childCount(Key parent) const override {
    if (parent == 0 || parent == 1) return 1;
    if (parent == 2) return positions();
    const std::uint64_t level = parent >> 60, position = (parent >> 16) & kPositionMask;
    if (level == 3) return position < result_->states.size() && result_->states[position] != PositionState::IdsDiffer;
    if (level == 4) return comparisonLines(*result_, position).size();
    return 0;
  }
  Key child(Key parent, std::size_t row) const override {
    if (parent == 0) return 1;
    if (parent == 1) return 2;
    if (parent == 2) return Key(3) << 60 | Key(row) << 16;
    const std::uint64_t level = parent >> 60;
    if (level == 3) return (parent & ~(Key(0xF) << 60)) | Key(4) << 60;
    return (parent & ~(Key(0xF) << 60)) | Key(5) << 60 | Key(row);
  }
  // Clears the level and the 16 line bits and sets the level one lower, so a line goes back to its
  // Element and an Element to its position.
  Key parent(Key node) const override {
    if (node <= 1) return 0;
    if (node == 2) return 1;
    const std::uint64_t level = node >> 60;
    if (level == 3) return 2;
    return (node & ~(Key(0xF) << 60) & ~Key(0xFFFF)) | Key(level - 1) << 60;
  }
  std::size_t row(Key node) const override {
    if (node <= 2) return 0;
    const std::uint64_t level = node >> 60;
    if (level == 3) return (node >> 16) & kPositionMask;
    // An Element is its position's only child.
    if (level == 4) return 0;
    return node & 0xFFFF;
  }
  std::string text(Key node) const override {
    if (node == 1) return "File Segment Comparison";
    if (node == 2) return "Segment Data";
    const std::uint64_t level = node >> 60, position = (node >> 16) & kPositionMask;
    if (level == 4) return "Element";
    if (level == 5) {
      // The lines are rebuilt for each line drawn; a line number past their count gives empty
      // text.
      const std::vector<std::string> lines = comparisonLines(*result_, position);
      return (node & 0xFFFF) < lines.size() ? lines[node & 0xFFFF] : std::string();
    }
    // A position past the states gets a surplus finding as its text, and one whose ids differ its
    // finding; neither has children.
    if (position >= result_->states.size())
      return result_->findingLine({position, 0, CompareFinding::Kind::Surplus});
    if (result_->states[position] == PositionState::IdsDiffer)
      return result_->findingLine({position, 0, CompareFinding::Kind::IdsDiffer});
    return "Segment " + std::string(result_->base->id(position));
  }

 private:
  // 44 position bits, 16 to 59, between the level and the line number.
  static constexpr std::uint64_t kPositionMask = (std::uint64_t(1) << 44) - 1;
  // The longer file sets the count, so its extra segments get rows too.
  std::size_t positions() const { return std::max(result_->base->size(), result_->compared->size()); }
  std::shared_ptr<const CompareResult> result_;
};

}  // namespace

FileCompareWindow::FileCompareWindow(QWidget* parent, fs::path initialFolder)
    : kit::KitDialog(parent, "o63400", "X12 File Compare", kStartWidth, kStartHeight),
      initialFolder_(std::move(initialFolder)) {
  setWindowFlag(Qt::WindowMaximizeButtonHint, true);
  // The models are children of the window.
  fileModel_ = new LazyTreeModel(this);
  comparisonModel_ = new LazyTreeModel(this);
  reportModel_ = new LazyLinesModel(this);
  report_ = addLazyLines(this, "oReport", reportModel_);
  kit::place(report_, at(1, 1, 29, 12), false);
  fileTree_ = addLazyTree(this, "oFileTree", fileModel_);
  fileTree_->setGeometry(6, 150, 300 + 60, 230 + 90);
  comparisonTree_ = addLazyTree(this, "oComparisonTree", comparisonModel_);
  comparisonTree_->setGeometry(372, 150, 320 + 230, 230 + 90);
  kit::addButton(this, "oSelect", "Select a File", at(1, 55, 8, 3), [this] { selectFiles(); });
  kit::addButton(this, "oExit", "Exit", at(1, 82, 4, 3), [this] { close(); });
  // The report widens with the window, the file tree grows in height, the comparison tree in both;
  // the window shrinks no further than 702 by 360.
  kit::follow(this, report_, kit::Follow::Width);
  kit::follow(this, fileTree_, kit::Follow::Height);
  kit::follow(this, comparisonTree_, kit::Follow::Width | kit::Follow::Height);
  makeResizable(kStartWidth * 3 / 4, kStartHeight * 3 / 4);
}

// Detaches the sources and empties the report before result_ is dropped; the sources and the
// report callback each hold their own reference to the result.
void FileCompareWindow::clear() {
  fileModel_->setSource(nullptr);
  comparisonModel_->setSource(nullptr);
  reportModel_->setLines(0, {});
  result_.reset();
}

// Both pickers start in the initial folder and accept any file; compare() runs with whatever paths
// they return.
void FileCompareWindow::selectFiles() {
  clear();
  const std::string base = ui().pickOpenFile("Select the Base X12 File", initialFolder_.string(), "*.*");
  const std::string compared =
      ui().pickOpenFile("Select the X12 File to Compare to the Base File", initialFolder_.string(), "*.*");
  compare(base, compared);
}

void FileCompareWindow::compare(const fs::path& base, const fs::path& compared) {
  clear();
  // Made before the work so the lambda fills it through a reference capture; the views are given
  // it only after runToolWork returns.
  auto result = std::make_shared<CompareResult>();
  runToolWork([&] {
    FileToolMeter meter(base.string());
    *result = compareFiles(base, compared, [&](std::uint64_t done, std::uint64_t total, int part) {
      // Each file counts as one of two parts on the meter.
      meter.moved(done, total, part, 2);
    });
  });
  result_ = result;
  // All three views share the one result; each finding line is formatted only when it is drawn.
  fileModel_->setSource(std::make_shared<FilesSource>(result));
  comparisonModel_->setSource(std::make_shared<ComparisonSource>(result));
  reportModel_->setLines(result->findings.size(),
                         [result](std::size_t i) { return result->findingLine(result->findings[i]); });
  // The segment lists open while they are small; a view of millions of rows
  // is built only when the user opens it.
  comparisonTree_->expandToDepth(0);
  // The pickers and the meter handed the focus elsewhere: the result comes to the front.
  raise();
  activateWindow();
  if (std::max(result->base->size(), result->compared->size()) <= kOpenListsUpTo) {
    fileTree_->expandToDepth(0);
    comparisonTree_->expandToDepth(1);
  }
}

void installFileCompareWindow() {
  // Each call opens a new parentless window shown from the main window.
  setFileCompareWindow([](const fs::path& initialFolder) {
    auto* window = new FileCompareWindow(nullptr, initialFolder);
    window->showAsWindow(kit::mainWindow());
  });
}

}  // namespace qv

#include "tools/screens/hl7_viewer_dialogs.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <algorithm>

#include "parse/screens/gui_thread_ui.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/text.h"

namespace qv {

namespace {

using kit::Place;

// The grid lines of a message, made when drawn. The model shares the
// message with the dialog; nothing is copied per line.
class MessageLineModel : public QAbstractTableModel {
 public:
  MessageLineModel(std::shared_ptr<const Hl7Message> message, QObject* parent)
      : QAbstractTableModel(parent), message_(std::move(message)) {}
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(message_->segmentCount());
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 1; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const auto row = static_cast<std::size_t>(index.row());
    return kit::toQt(hl7MessageLine(row + 1, message_->segment(row)));
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (section == 0 && orientation == Qt::Horizontal && role == Qt::DisplayRole)
      return QStringLiteral("HL7 Message Data");
    return {};
  }

 private:
  std::shared_ptr<const Hl7Message> message_;
};

// Characters of the longest grid line (the number prefix and the longest
// segment), cut at a length no screen shows whole anyway.
int longestLineLength(const Hl7Message& message) {
  std::size_t longest = 0;
  for (std::size_t i = 0; i < message.segmentCount(); ++i) longest = std::max(longest, message.segment(i).size());
  constexpr std::size_t kPrefix = 10;
  constexpr std::size_t kLongestShown = 8000;
  return static_cast<int>(std::min(longest + kPrefix, kLongestShown));
}

// The dialogs' size: 480/1.1 by 640 pixels, growing from there.
constexpr double kHeightDivisor = 1.1;
constexpr double kWidthDivisor = 1.0;

int dialogWidth() { return kit::px(kit::dialogSize(kHeightDivisor, kWidthDivisor).width); }
int dialogHeight() { return kit::px(kit::dialogSize(kHeightDivisor, kWidthDivisor).height); }

// A place from row, column to the dialog's right and bottom edges, with the
// column as margin.
Place fillFrom(const QWidget* dialog, double row, double column) {
  const kit::UnitRect at = kit::unitRect(row, column, 0, 0);
  return Place{row, column, (dialog->width() - 2 * at.x) / kit::kRow, (dialog->height() - at.y - at.x) / kit::kColumn};
}

}  // namespace

Hl7ViewerDialog::Hl7ViewerDialog(QWidget* parent, const Hl7ViewerCall& call)
    : kit::KitDialog(parent, "o61400", "HL7 Viewer", dialogWidth(), dialogHeight()), call_(call) {
  // The five delimiter lines stand in the small font, one under the other,
  // left of the buttons; the grid starts at row 4 or below the last line.
  const std::vector<std::string> delimiterLines = hl7DelimiterLines(call_.delimiters);
  constexpr int kSmallFont = 4;
  constexpr int kTop = 2;
  int linesBottom = kTop;
  for (std::size_t i = 0; i < delimiterLines.size(); ++i) {
    QLabel* line = kit::addLabel(this, "odelimiter" + std::to_string(i + 1), delimiterLines[i],
                                 Place{0, 1, 15, 1.2, kSmallFont});
    const int lineHeight = line->fontMetrics().height();
    line->setGeometry(line->x(), linesBottom, line->width(), lineHeight);
    linesBottom += lineHeight;
  }
  QPushButton* exit = kit::addButton(this, "Exit", "Exit", Place{0.5, 27, 5, 2.2}, [this] { reject(); });
  // Select under Exit, clear of it.
  QPushButton* select = kit::addButton(this, "Select", "Select", Place{2, 27, 5, 2.2}, [this] { selectCurrent(); });

  grid_ = new QTableView(this);
  grid_->setObjectName("HL7 Message Data");
  grid_->setModel(new MessageLineModel(call_.message, grid_));
  kit::place(grid_, fillFrom(this, 4, 0.5), false);
  const int gridTop = std::max(grid_->y(), linesBottom + kTop);
  grid_->setGeometry(grid_->x(), gridTop, grid_->width(), grid_->height() - (gridTop - grid_->y()));
  grid_->verticalHeader()->hide();
  grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 2);
  grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setShowGrid(false);
  grid_->setWordWrap(false);
  grid_->setTextElideMode(Qt::ElideNone);
  grid_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  // One column as wide as the longest line (at least the grid): the grid
  // scrolls sideways to the end of every segment.
  const int lineWidth =
      grid_->fontMetrics().horizontalAdvance(QString(longestLineLength(*call_.message), QLatin1Char('M'))) + 8;
  grid_->horizontalHeader()->setStretchLastSection(lineWidth < grid_->viewport()->width());
  grid_->setColumnWidth(0, lineWidth);
  kit::copyCurrentLineOnCtrlC(grid_);
  QObject::connect(grid_, &QAbstractItemView::activated, this, [this](const QModelIndex&) { selectCurrent(); });
  if (call_.message->segmentCount() > 0) grid_->setCurrentIndex(grid_->model()->index(0, 0));
  // The arrow keys move through the lines from the start.
  grid_->setFocus();
  setFocusProxy(grid_);

  makeResizable(320, 240);
  kit::follow(this, grid_, kit::Follow::Width | kit::Follow::Height);
  kit::follow(this, exit, kit::Follow::RightEdge);
  kit::follow(this, select, kit::Follow::RightEdge);
}

void Hl7ViewerDialog::selectCurrent() {
  const QModelIndex current = grid_->currentIndex();
  if (!current.isValid()) return;
  showHl7SegmentDetail(call_.message->segment(static_cast<std::size_t>(current.row())), call_.delimiters, this);
}

Hl7SegmentDialog::Hl7SegmentDialog(QWidget* parent, std::string_view segment, const Hl7Delimiters& delimiters)
    : kit::KitDialog(parent, "o61401", "HL7 Viewer", dialogWidth(), dialogHeight()) {
  kit::addLabel(this, "otype", hl7SegmentTypeText(segment, delimiters.field), Place{0.5, 1, 20, 1.2});
  kit::addLabel(this, "oname", std::string(hl7SegmentName(hl7SegmentId(segment, delimiters.field))),
                Place{1.5, 1, 20, 1.2});
  QPushButton* exit = kit::addButton(this, "Exit", "Exit", Place{0.5, 27, 5, 2.2}, [this] { reject(); });
  std::vector<std::string> lines;
  for (const Hl7Field& field : hl7SegmentFields(segment, delimiters.field)) lines.push_back(hl7FieldLine(field));
  lines_ = kit::addList(this, "olines", lines, fillFrom(this, 3, 0.5));
  lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  lines_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  lines_->setWordWrap(false);
  lines_->setTextElideMode(Qt::ElideNone);
  if (lines_->count() > 0) lines_->setCurrentRow(0);
  lines_->setFocus();
  kit::copyCurrentLineOnCtrlC(lines_);
  makeResizable(320, 240);
  kit::follow(this, lines_, kit::Follow::Width | kit::Follow::Height);
  kit::follow(this, exit, kit::Follow::RightEdge);
}

void showHl7Viewer(const Hl7ViewerCall& call) {
  Hl7ViewerDialog dialog(kit::dialogParent(), call);
  dialog.runModal();
}

void showHl7SegmentDetail(std::string_view segment, const Hl7Delimiters& delimiters, QWidget* parent) {
  // Cascaded from the viewer, so the two are told apart and closing the
  // segment window leaves the viewer where it was.
  QWidget* opener = parent ? parent : kit::dialogParent();
  Hl7SegmentDialog dialog(opener, segment, delimiters);
  dialog.runModalCascaded(opener);
}

void installHl7ViewerWindow() { setHl7ViewerWindow(&showHl7Viewer, &runOffGuiThread); }

}  // namespace qv

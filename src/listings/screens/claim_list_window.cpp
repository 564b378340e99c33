// The 837 claim list window: one line per claim, the summary under them and
// the buttons that open a claim, search, load an acknowledgement and write
// reports and files.
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "base/not_available.h"
#include "base/state.h"
#include "claims/claim_scan.h"
#include "listings/claims/claim_data.h"
#include "listings/claims/claim_list.h"
#include "listings/common/claim_list_services.h"
#include "listings/common/report_formatter.h"
#include "listings/screens/claim_screens.h"
#include "listings/screens/window_placement.h"
#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/fonts.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/ui.h"
#include "viewer/screens/viewer_screens.h"
#include "x12/ack_notes.h"
#include "x12/segment_access.h"
#include "x12/segment_view.h"

namespace qv::listings {

namespace {

QPushButton* button(QWidget* parent, const char* caption, std::function<void()> onClick) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(QString::fromUtf8(caption));
  b->setFont(kit::standardQFont(1));
  b->setAutoDefault(false);
  QObject::connect(b, &QPushButton::clicked, std::move(onClick));
  return b;
}

// The length in characters of line `row` (from 0) as shown, the claim
// number then the line, found without building it.
std::size_t claimLineLength(const ClaimLines& lines, std::size_t row) {
  const std::size_t digits = std::to_string(row + 1).size();
  std::size_t characters = 0;
  for (const char c : lines[row]) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return std::max<std::size_t>(digits, 5) + 1 + characters;
}

class ClaimListWindow : public QWidget {
 public:
  ClaimListWindow(ClaimListCall call, ClaimList list)
      : QWidget(nullptr, Qt::Window),
        table_(sharedTableOf(call)),
        call_(std::move(call)),
        list_(std::move(list)) {
    call_.table = table_.get();
    call_.sharedTable = table_;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName("CTLD70206");
    const std::string st01 = groupValue(*table_, "ST", 1, GroupValue::SetType);
    const std::string version = groupValue(*table_, "ISA", 1, GroupValue::InterchangeVersion);
    claimType_ = claimTypeOf(*table_, call_.claimStarts, claimCount(), call_.userFields);
    setWindowTitle(titleNamingFile("View X12 " + st01 + " Version " + version + " " + claimType_, call_.file,
                                   setPartOf(*table_)));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(button(this, "View Data", [this] { showRawBrowserWindow(call_.passFlag, call_.file, table_); }));
    top->addWidget(button(this, "Print", [this] { print(); }));
    top->addWidget(button(this, "Select", [this] { select(); }));
    top->addWidget(button(this, "Exit", [this] { close(); }));
    top->addStretch();
    layout->addLayout(top);

    // A list of 200,000 claims keeps its lines once, in the window's
    // ClaimList: only the rows on screen are turned into display text.
    lines_ = kit::addLineList(this, "Claim", "Claim", list_.lines.size(), [this](std::size_t row) {
      return kit::toQt(displayedClaimLine(list_.lines, row + 1));
    }, 1, &model_);
    // Whole lines stay readable: the column is as wide as the longest line
    // and the list scrolls sideways.
    lines_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QObject::connect(lines_->selectionModel(), &QItemSelectionModel::currentChanged,
                     [this](const QModelIndex& index, const QModelIndex&) {
                       if (settingRow_ || !index.isValid()) return;
                       current_ = static_cast<std::size_t>(index.row()) + 1;
                       atTop_ = false;
                     });
    // Enter and a double-click open the claim, as "Select" does.
    QObject::connect(lines_, &QAbstractItemView::activated, this, [this](const QModelIndex&) { select(); });
    layout->addWidget(lines_, 1);
    lines_->setFocus();  // the keys go to the list when the window opens

    summary_ = new QLabel(this);
    summary_->setObjectName("osummary");
    summary_->setFont(kit::standardQFont(1));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(summary_);

    // Search and Load always; the claim-form and create buttons stand
    // above Format and Export, all four only in modes above 1.
    auto* lower = new QGridLayout;
    lower->addWidget(button(this, "Search", [this] { search(); }), 0, 0);
    lower->addWidget(button(this, "Load 997/999", [this] { loadAcknowledgement(); }), 0, 1);
    if (showsOutputButtons(call_.mode)) {
      if (claimType_.starts_with("PROFESSIONAL"))
        lower->addWidget(button(this, "CMS-1500", [this] { claimForms(0); }), 0, 2);
      else if (claimType_.starts_with("INSTITUTIONAL"))
        lower->addWidget(button(this, "CMS-1450", [this] { claimForms(kCms1450FormChooser); }), 0, 2);
      else if (claimType_.starts_with("DENTAL"))
        lower->addWidget(button(this, "ADA Form", [this] { claimForms(kAdaFormChooser); }), 0, 2);
      lower->addWidget(button(this, "Create 276", [this] { createStatusFiles(); }), 0, 3);
      lower->addWidget(button(this, "Format", [this] { formatReportOfList(); }), 1, 2);
      lower->addWidget(button(this, "Export", [this] { exportClaims(); }), 1, 3);
    }
    lower->setColumnStretch(4, 1);
    layout->addLayout(lower);
    redraw();
    placeNewWindow(this, 600, 400);
    closeOnEscape(this);
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    fitColumn();
  }

 private:
  // The table's claim count, found with the list (an acknowledgement adds
  // notes, never rows).
  int claimCount() const { return list_.claimCount; }

  // The widest line is measured again only when the lines change: a resize
  // of a list of 200,000 lines refits the column at once.
  void fitColumn() {
    if (widestLine_ < 0)
      widestLine_ = widestListLine(
          lines_, list_.lines.size(), [this](std::size_t row) { return claimLineLength(list_.lines, row); },
          [this](std::size_t row) { return model_->text(row); });
    fitListColumnTo(lines_, widestLine_);
  }

  void redraw() {
    settingRow_ = true;
    model_->setCount(list_.lines.size());
    widestLine_ = -1;
    fitColumn();
    summary_->setText(kit::toQt(list_.summary));
    settingRow_ = false;
    showLine(current_, false);
  }

  void showLine(std::size_t line, bool asFirstVisible) {
    if (list_.lines.empty()) return;
    current_ = std::clamp<std::size_t>(line, 1, list_.lines.size());
    settingRow_ = true;
    const QModelIndex index = model_->index(static_cast<int>(current_) - 1);
    lines_->setCurrentIndex(index);
    if (asFirstVisible) lines_->scrollTo(index, QAbstractItemView::PositionAtTop);
    settingRow_ = false;
  }

  void select() {
    if (claimCount() == 0) return;
    ClaimDataCall claimCall{ClaimScreenContext(call_)};
    claimCall.claim = static_cast<int>(current_);
    claimCall.claimCount = claimCount();
    openClaimDataWindow(claimCall, this);
  }

  void print() {
    claimListServices().printLines(list_.lines.toStrings(), static_cast<std::size_t>(claimCount()),
                                   "X12 837 Claim Data", PrintOrientation::Portrait, true);
  }

  void search() {
    std::string text = askSearchText(lastSearch_);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    lastSearch_ = text;
    if (!atTop_) showLine(1, true);
    showLine(searchClaimLines(list_.lines, current_, lastSearch_), true);
    atTop_ = true;
  }

  void loadAcknowledgement() {
    const std::string file = pickAcknowledgementFile("*.*");
    if (file.empty()) return;
    // The file is read and the new lines built off the screens' thread; the
    // notes join the store the loaded table shares with every screen only
    // once they are whole, here. A cancelled load changes nothing.
    if (applyAcknowledgement(list_, file, *table_, call_.claimStarts, call_.userFields)) redraw();
  }

  void claimForms(int formMode) { claimListServices().claimForms(formMode, call_, 1, claimCount()); }

  void createStatusFiles() {
    createClaimStatusFiles(call_, 0, std::max(1, claims::clmCount(*table_, call_.claimStarts, claimCount())));
  }

  void formatReportOfList() {
    ReportRequest request;
    request.source = ReportSource::ClaimList;
    request.table = table_.get();
    request.startFolder = call_.startFolder;
    request.listingMode = call_.mode;
    const ClaimListCall* call = &call_;
    // Written as a stream: the report of a large file is never held whole.
    request.listing.streamed = [call](FormatChoice format, ReportStream& out) {
      const ReportFormat kind = format == FormatChoice::A   ? ReportFormat::Text
                                : format == FormatChoice::B ? ReportFormat::Html
                                                            : ReportFormat::Rtf;
      writeClaimsReport(*call, kind, out);
    };
    request.listing.pdf = [call](PdfDocument& pdf, const ReportReached& reached) { drawClaimsPdf(*call, pdf, reached); };
    const std::string message = formatReport(request);
    if (!message.empty()) ui().notice("", message, 2000);
  }

  void exportClaims() { claimListServices().exportClaims(call_); }

  SharedSegmentTable table_;  // the loaded table, shared with the other screens
  ClaimListCall call_;
  ClaimList list_;
  std::string claimType_;
  QTreeView* lines_ = nullptr;
  kit::LineListModel* model_ = nullptr;
  QLabel* summary_ = nullptr;
  int widestLine_ = -1;  // pixels; -1 until measured for the current lines
  std::size_t current_ = 1;
  bool atTop_ = true;
  bool settingRow_ = false;
  std::string lastSearch_ = std::string(40, ' ');
};

}  // namespace

QWidget* openClaimListWindow(ClaimListCall call, ClaimList list) {
  auto* window = new ClaimListWindow(std::move(call), std::move(list));
  window->show();
  return window;
}

}  // namespace qv::listings

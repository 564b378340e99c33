#include "platform/kit/qt/qt_ui.h"

#include "platform/kit/launcher.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cmath>
#include <memory>

#include "platform/kit/qt/controls.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"
#include "platform/kit/sizing.h"

namespace qv::kit {

namespace {

QString filterFor(const std::string& mask) {
  return QString::fromStdString("Files (" + fileDialogPatterns(mask) + ")");
}

// Long work runs in slices between meter moves: each move returns to the
// event loop long enough for the windows to be mapped and painted. Input
// waits until the work is done, so no click starts a second piece of work
// inside the first.
void letTheWindowsPaint() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

}  // namespace

QtUi::~QtUi() {
  for (auto& [id, dialog] : meters_)
    if (dialog) dialog->deleteLater();
}

void reportLaunchFailuresInAlerts(const std::string& hint) {
  setLaunchFailureReport([hint](const std::string& target, const std::string& reason) {
    // Called on the thread that waited for the opener.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    const std::string text = target + " could not be opened: " + reason + "." + (hint.empty() ? "" : "\n" + hint);
    QMetaObject::invokeMethod(app, [text] { ui().alert(text); }, Qt::QueuedConnection);
  });
}

void stopReportingLaunchFailures() { setLaunchFailureReport({}); }

namespace {

// Keeps a box centred on the window it concerns once it is shown: some
// window managers place a new dialog by their own rule first.
class CentreOnParentWhenShown : public QObject {
 public:
  explicit CentreOnParentWhenShown(QWidget* box) : QObject(box), box_(box) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) QTimer::singleShot(0, this, [this] { centre(); });
    return false;
  }

 private:
  void centre() {
    QWidget* parent = box_->parentWidget() ? box_->parentWidget()->window() : nullptr;
    if (!parent || !parent->isVisible()) return;
    centreOn(box_, parent);
  }
  QWidget* box_;
};

void centreOnParent(QWidget* box) { box->installEventFilter(new CentreOnParentWhenShown(box)); }

}  // namespace

void QtUi::alert(const std::string& text, const std::string& title) {
  QMessageBox box(QMessageBox::Warning, toQt(title), toQt(text), QMessageBox::Ok, dialogParent());
  centreOnParent(&box);
  box.exec();
}

bool QtUi::askYesNo(const std::string& title, const std::string& text, bool defaultAnswer) {
  auto answer = QMessageBox::question(dialogParent(), toQt(title), toQt(text),
                                      QMessageBox::Yes | QMessageBox::No,
                                      defaultAnswer ? QMessageBox::Yes : QMessageBox::No);
  return answer == QMessageBox::Yes;
}

std::string QtUi::pickOpenFile(const std::string& title, const std::string& startFolder, const std::string& mask) {
  return pathFromQt(QFileDialog::getOpenFileName(dialogParent(), toQt(title), pathToQt(startFolder), filterFor(mask)));
}

std::string QtUi::pickSaveFile(const std::string& title, const std::string& startFolder, const std::string& mask,
                               const std::string& suggestedName) {
  QString start = pathToQt(startFolder);
  if (!suggestedName.empty()) start = start.isEmpty() ? pathToQt(suggestedName) : start + "/" + pathToQt(suggestedName);
  return pathFromQt(QFileDialog::getSaveFileName(dialogParent(), toQt(title), start, filterFor(mask)));
}

std::string QtUi::pickFolder(const std::string& title, const std::string& startFolder) {
  return pathFromQt(QFileDialog::getExistingDirectory(dialogParent(), toQt(title), pathToQt(startFolder)));
}

int QtUi::choose(const std::string& title, const std::string& text, const std::vector<std::string>& options,
                 int defaultIndex) {
  QStringList items;
  for (const auto& o : options) items << toQt(o);
  bool ok = false;
  QString chosen = QInputDialog::getItem(dialogParent(), toQt(title), toQt(text), items,
                                         std::max(0, defaultIndex), false, &ok);
  return ok ? static_cast<int>(items.indexOf(chosen)) : -1;
}

std::optional<double> QtUi::askNumber(const std::string& title, const std::string& text, double initial,
                                      double minimum, double maximum) {
  bool ok = false;
  double v = QInputDialog::getDouble(dialogParent(), toQt(title), toQt(text), initial, minimum, maximum, 2, &ok);
  if (!ok) return std::nullopt;
  return v;
}

std::optional<std::string> QtUi::askText(const std::string& title, const std::string& text,
                                         const std::string& initial, bool masked) {
  bool ok = false;
  QString v = QInputDialog::getText(dialogParent(), toQt(title), toQt(text),
                                    masked ? QLineEdit::Password : QLineEdit::Normal, toQt(initial), &ok);
  if (!ok) return std::nullopt;
  return fromQt(v);
}

void QtUi::notice(const std::string& title, const std::string& text, int milliseconds) {
  QMessageBox box(QMessageBox::Information, toQt(title), toQt(text), QMessageBox::Ok, dialogParent());
  centreOnParent(&box);
  QTimer::singleShot(std::max(0, milliseconds), &box, &QMessageBox::accept);
  box.exec();
}

void QtUi::noticeInPassing(const std::string& title, const std::string& text, int milliseconds) {
  auto* box = new QMessageBox(QMessageBox::Information, toQt(title), toQt(text), QMessageBox::Ok, dialogParent());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  centreOnParent(box);
  QTimer::singleShot(std::max(0, milliseconds), box, &QMessageBox::accept);
  box->show();
}

void QtUi::setClipboardText(const std::string& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(toQt(text));
}

namespace {

// A message or status text that may wrap inside a long path too: a line may
// break after each "/" (a zero-width space is put there), so a whole file
// name is shown however deep its folder.
QString wrappableText(const std::string& text) {
  QString shown = toQt(text);
  shown.replace(QLatin1Char('/'), QStringLiteral("/\u200B"));
  return shown;
}

// Makes the message and the status line as high as their wrapped text and
// the meter dialog tall enough to show both whole.
void fitMeterLines(QDialog* d) {
  auto* title = d->findChild<QLabel*>("otitle");
  auto* status = d->findChild<QLabel*>("omdisp");
  if (!title || !status) return;
  const int lineHeight = title->fontMetrics().height() + 4;
  for (QLabel* l : {title, status}) l->resize(l->width(), std::max(lineHeight, l->heightForWidth(l->width())));
  status->move(status->x(), title->y() + title->height());
  int needed = status->y() + status->height() + 8;
  // A Cancel button (offerMeterCancel) stands under the status line.
  if (auto* cancel = d->findChild<QPushButton*>("ocancel")) {
    cancel->move(cancel->x(), status->y() + status->height() + 4);
    needed = cancel->y() + cancel->height() + 8;
  }
  if (needed > d->height()) d->setFixedHeight(needed);
}

// Set on a meter that its work closes.
constexpr const char* kMeterDone = "qv_meter_done";

// On a meter that offers Cancel: the window's close button and Escape press
// Cancel; the meter stays until the work has stopped and closes it.
class CloseMeansCancel : public QObject {
 public:
  CloseMeansCancel(QObject* parent, QPushButton* cancel) : QObject(parent), cancel_(cancel) {}
  bool eventFilter(QObject*, QEvent* event) override {
    const bool byUser = (event->type() == QEvent::Close && !parent()->property(kMeterDone).toBool()) ||
                        (event->type() == QEvent::KeyPress &&
                         static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape);
    if (!byUser) return false;
    if (cancel_ && cancel_->isEnabled()) cancel_->click();
    event->ignore();
    return true;
  }

 private:
  QPointer<QPushButton> cancel_;
};

}  // namespace

QDialog* buildMeterDialog(QWidget* parent, const std::string& caption, const std::string& message,
                          const std::string& statusText) {
  auto* d = KitDialog::sized(parent, "o702mtr", caption, 4, 1.5);
  // Meter rows count 16 pixels, columns whole 9-pixel units.
  Place meter{1, 1, 8.4, 1.2, 1, kWholeColumn};
  QProgressBar* bar = addMeter(d, "ometer", meter, 100);
  // The percentage is written on the meter, which is made as high as the
  // font needs to hold it.
  bar->setTextVisible(true);
  bar->setFormat(QStringLiteral("%p%"));
  bar->setAlignment(Qt::AlignCenter);
  bar->resize(bar->width(), std::max(bar->height(), bar->fontMetrics().height() + 4));
  QLabel* percent = addLabel(d, "opercent", "Percent", {1, 18, 6, 1.2, 1, kWholeColumn});
  // "Complete" goes on the line under "Percent": half a row is less than
  // the height of the font.
  QLabel* complete = addLabel(d, "ocomplete", "Complete", {1.5, 18, 6, 1.2, 1, kWholeColumn});
  complete->move(complete->x(), percent->y() + percent->height());
  QLabel* title = addLabel(d, "otitle", message, {2, 2, 12, 6, 1, kWholeColumn});
  QLabel* status = addLabel(d, "omdisp", statusText, {3, 2, 12, 6, 1, kWholeColumn});
  // The message and the status line stay clear of the two words above and
  // of each other.
  const int lineHeight = title->fontMetrics().height() + 4;
  for (QLabel* l : {title, status}) {
    l->setWordWrap(true);
    l->resize(l->width(), lineHeight);
  }
  title->move(title->x(), std::max(title->y(), complete->y() + complete->height()));
  status->move(status->x(), std::max(status->y(), title->y() + lineHeight));
  title->setText(wrappableText(message));
  status->setText(wrappableText(statusText));
  fitMeterLines(d);
  return d;
}

MeterId QtUi::openMeter(const std::string& caption, const std::string& message, const std::string& statusText) {
  QDialog* d = buildMeterDialog(dialogParent(), caption, message, statusText);
  d->setModal(false);
  d->show();
  letTheWindowsPaint();
  MeterId id = nextMeter_++;
  meters_[id] = d;
  return id;
}

void QtUi::closeMeter(MeterId id) {
  auto it = meters_.find(id);
  if (it == meters_.end()) return;
  if (it->second) {
    it->second->setProperty(kMeterDone, true);
    it->second->close();
    it->second->deleteLater();
  }
  meters_.erase(it);
  cancels_.erase(id);
}

// A meter step or status from another thread than the screens' (work that
// hands part of itself to a thread of its own) is posted to the screens'
// thread and done there in turn; the windows are never touched from it.
bool QtUi::postedToScreensThread(std::function<void()> call) {
  if (!qApp || QThread::currentThread() == qApp->thread()) return false;
  QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
  return true;
}

void QtUi::setMeterValue(MeterId id, double percent) {
  if (postedToScreensThread([this, id, percent] { setMeterValue(id, percent); })) return;
  QDialog* d = meterDialog(id);
  if (!d) return;
  if (auto* bar = d->findChild<QProgressBar*>("ometer")) {
    const int value = static_cast<int>(std::lround(std::clamp(percent, 0.0, 100.0)));
    if (value == bar->value()) return;
    bar->setValue(value);
    letTheWindowsPaint();
  }
}

std::function<bool()> QtUi::offerMeterCancel(MeterId id) {
  QDialog* d = meterDialog(id);
  if (!d) return [] { return false; };
  std::shared_ptr<std::atomic<bool>>& offered = cancels_[id];
  if (offered) return [pressed = offered] { return pressed->load(); };
  auto pressed = std::make_shared<std::atomic<bool>>(false);
  offered = pressed;
  QPushButton* cancel = addButton(d, "ocancel", "Cancel", {5, 2, 3, 1.2, 1, kWholeColumn}, [pressed, d] {
    pressed->store(true);
    if (auto* button = d->findChild<QPushButton*>("ocancel")) {
      button->setEnabled(false);
      button->setText("Cancelling");
    }
  });
  cancel->setProperty(kTakesInputWhileWorking, true);
  // Closing the meter or pressing Escape asks the same as Cancel: a meter
  // put away while its work goes on would leave nothing to stop it with.
  d->installEventFilter(new CloseMeansCancel(d, cancel));
  fitMeterLines(d);
  cancel->show();
  letTheWindowsPaint();
  return [pressed] { return pressed->load(); };
}

void QtUi::setMeterStatus(MeterId id, const std::string& text) {
  if (postedToScreensThread([this, id, text] { setMeterStatus(id, text); })) return;
  QDialog* d = meterDialog(id);
  if (!d) return;
  if (auto* status = d->findChild<QLabel*>("omdisp")) {
    status->setText(wrappableText(text));
    fitMeterLines(d);
    letTheWindowsPaint();
  }
}

QDialog* QtUi::meterDialog(MeterId id) const {
  auto it = meters_.find(id);
  return it == meters_.end() ? nullptr : it->second.data();
}

}  // namespace qv::kit

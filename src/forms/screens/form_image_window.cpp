// The form images: each page drawn off-screen on a 712 × 920 picture, saved
// as BMP and TIFF, and the first shown in the window "test".
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/state.h"
#include "forms/form_outputs.h"
#include "forms/screens/form_screens.h"
#include "platform/kit/qt/dialog.h"
#include "platform/kit/qt/text.h"

namespace qv::forms {

namespace {

constexpr int kImageWidth = 712;
constexpr int kImageHeight = 920;
constexpr double kLineHeight = kImageHeight / 66.0;
constexpr double kCellWidth = kImageWidth / 85.0;

bool saveImage(const QImage& image, const std::filesystem::path& file, const char* format, std::string& error) {
  QImageWriter writer(kit::pathToQt(file.string()), format);
  if (writer.write(image)) return true;
  error = file.filename().string() + " cannot be written: " + writer.errorString().toStdString() + ".";
  return false;
}

void showImageWindow(const QImage& image) {
  auto* window = new kit::KitDialog(nullptr, "test", "test", 760, 700);
  auto* layout = new QVBoxLayout(window);
  auto* scroll = new QScrollArea(window);
  auto* picture = new QLabel(scroll);
  picture->setObjectName("oimage");
  picture->setPixmap(QPixmap::fromImage(image));
  scroll->setWidget(picture);
  layout->addWidget(scroll);
  window->makeResizable(200, 200);
  window->showAsWindow(kit::dialogParent());
}

}  // namespace

QImage drawFormImage(const FormImagePage& page, int horizontalOffset) {
  QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setPixelSize(static_cast<int>(kLineHeight));
  painter.setFont(font);
  painter.setPen(Qt::black);
  const double ascent = QFontMetricsF(font, &image).ascent();
  for (std::size_t line = 4; line <= 64 && line <= page.lines.size(); ++line) {
    const std::string& text = page.lines[line - 1];
    const double top = 1 + static_cast<double>(line - 1) * kLineHeight;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == ' ') continue;
      const double left = kCellWidth + horizontalOffset + static_cast<double>(i) * kCellWidth;
      painter.drawText(QPointF(left, top + ascent), kit::toQt(std::string(1, text[i])));
    }
  }
  return image;
}

bool paintFormImages(const std::vector<FormImagePage>& pages, int horizontalOffset,
                     const std::filesystem::path& folder, std::string& error) {
  QImage first;
  for (std::size_t n = 1; n <= pages.size(); ++n) {
    const QImage image = drawFormImage(pages[n - 1], horizontalOffset);
    const std::string stem = n == 1 ? "test" : "test_" + std::to_string(n);
    if (!saveImage(image, folder / (stem + ".bmp"), "bmp", error)) return false;
    if (!saveImage(image, folder / (stem + ".tif"), "tiff", error)) return false;
    if (n == 1) first = image;
  }
  // A run without the desktop (a batch mode) writes the files only.
  if (!first.isNull() && isInteractive(state().RunMode)) showImageWindow(first);
  return true;
}

}  // namespace qv::forms

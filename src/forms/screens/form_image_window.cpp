// The form images: each page painted off-screen on a 712 × 920 picture as
// the printer paints it, saved in the chosen format, and the first shown in
// the window "test".
#include <QBuffer>
#include <QByteArray>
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
#include "platform/files/files.h"
#include "platform/kit/qt/dialog.h"
#include "print/screens/page_painter.h"

namespace qv::forms {

namespace {

constexpr int kImageWidth = 712;
constexpr int kImageHeight = 920;

const char* qtImageFormat(FormImageFormat format) {
  switch (format) {
    case FormImageFormat::Bmp: return "bmp";
    case FormImageFormat::Jpg: return "jpg";
    case FormImageFormat::Tif: break;
  }
  return "tiff";
}

bool saveImage(const QImage& image, const std::filesystem::path& file, FormImageFormat format, std::string& error) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, qtImageFormat(format));
  if (!writer.write(image)) {
    error = file.filename().string() + " cannot be written: " + writer.errorString().toStdString() + ".";
    return false;
  }
  std::error_code ec;
  if (!replaceFile(file, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), ec)) {
    error = file.filename().string() + " cannot be written: " + ec.message() + ".";
    return false;
  }
  return true;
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

QImage drawFormImage(const print::RecordedPage& page) {
  QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The picture's resolution is that of the sheet it stands for, so fonts
  // are sized in its pixels.
  const double dotsPerInch = kImageWidth / print::paperWidthInches(print::PageOrientation::Portrait);
  image.setDotsPerMeterX(static_cast<int>(dotsPerInch / 0.0254));
  image.setDotsPerMeterY(static_cast<int>(dotsPerInch / 0.0254));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  print::PagePainter pagePainter(&image);
  pagePainter.paint(painter, page, dotsPerInch);
  return image;
}

bool paintFormImages(const std::vector<print::RecordedPage>& pages, FormImageFormat format,
                     const std::vector<std::filesystem::path>& files, std::string& error) {
  QImage first;
  for (std::size_t n = 0; n < pages.size() && n < files.size(); ++n) {
    const QImage image = drawFormImage(pages[n]);
    if (!saveImage(image, files[n], format, error)) return false;
    if (n == 0) first = image;
  }
  // A run without the desktop (a batch mode) writes the files only.
  if (!first.isNull() && isInteractive(state().RunMode)) showImageWindow(first);
  return true;
}

}  // namespace qv::forms

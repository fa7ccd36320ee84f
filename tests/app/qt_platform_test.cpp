// The Qt side of the platform used by every window: Bitmap <-> QImage conversions, the
// translation of file dialog filters and the picture box behind every picture.
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "platform/qt/file_filter.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/qimage_view.h"

using namespace quorlen;

class QtPlatformTest : public QObject {
  Q_OBJECT

 private slots:
  void bitmapToQImageAndBack() {
    // Odd width so that row padding matters; a 32-bit image with some alpha keeps it.
    Bitmap b(7, 3, PixelFormat::Pf32);
    b.setPixel(0, 0, rgb(10, 20, 30));
    b.setAlpha(0, 0, 128);
    b.setPixel(6, 2, rgb(250, 5, 99));
    b.setAlpha(6, 2, 255);
    QImage q = toQImage(b);
    QCOMPARE(q.format(), QImage::Format_ARGB32);
    QCOMPARE(q.pixel(0, 0), qRgba(10, 20, 30, 128));
    QCOMPARE(q.pixel(6, 2), qRgba(250, 5, 99, 255));
    QCOMPARE(q.pixel(3, 1), qRgba(0, 0, 0, 0));
    QVERIFY(fromQImage(q, PixelFormat::Pf32) == b);
    // Shown opaque, the alpha byte is ignored.
    QCOMPARE(toOpaqueQImage(b).pixel(0, 0), qRgb(10, 20, 30));

    // A 32-bit image whose alpha is 0 everywhere is opaque, as are 24-bit and palette images.
    Bitmap z(5, 2, PixelFormat::Pf32);
    z.setPixel(4, 1, rgb(1, 2, 3));
    QCOMPARE(toQImage(z).format(), QImage::Format_RGB32);
    QCOMPARE(toQImage(z).pixel(4, 1), qRgb(1, 2, 3));
    for (PixelFormat f : {PixelFormat::Pf24, PixelFormat::Pf8, PixelFormat::Pf1}) {
      Bitmap p(9, 2, f);
      p.setPixel(8, 1, rgb(255, 255, 255));
      const QImage pq = toQImage(p);
      QCOMPARE(pq.pixel(8, 1), qRgb(255, 255, 255));
      QCOMPARE(pq.pixel(0, 0), qRgb(0, 0, 0));
    }
    Bitmap rgb24 = fromQImage(toQImage(z), PixelFormat::Pf24);
    QCOMPARE(rgb24.bits(), 24);
    QCOMPARE(rgb24.pixel(4, 1), rgb(1, 2, 3));
    QVERIFY(toQImage(Bitmap()).isNull());
  }

  void fileFilters() {
    const std::string load = "All (*.jpg;*.png)|*.png;*.jpg|Bitmaps (*.bmp)|*.bmp|*.*|*.*";
    const QStringList f = toQtNameFilters(load);
    QCOMPARE(f, (QStringList{"All (*.jpg;*.png) (*.png *.jpg)", "Bitmaps (*.bmp) (*.bmp)",
                             "*.* (*.*)"}));
    QCOMPARE(toQtNameFilters("ICON|*.ico|BMP|*.bmp|PNG|*.png").size(), 3);
    QCOMPARE(toQtNameFilters("Lonely description").size(), 0);
    QCOMPARE(filterIndexOf(f, f[1], 1), 2);
    QCOMPARE(filterIndexOf(f, QStringLiteral("Bitmaps (*.bmp)"), 1), 2);
    QCOMPARE(filterIndexOf(f, QStringLiteral("*.*"), 1), 3);
    QCOMPARE(filterIndexOf(f, QStringLiteral("Other"), 2), 2);
  }

  // What a box shows: its own picture (opaque), a ready image, a plain colour, or nothing.
  void pictureBoxShowsOneSource() {
    PictureBox box;
    box.resize(4, 3);
    QVERIFY(box.shownImage().isNull());
    Bitmap b(3, 2, PixelFormat::Pf32);
    b.setPixel(2, 1, rgb(9, 8, 7));
    b.setAlpha(2, 1, 40);
    box.setPicture(b);
    QVERIFY(box.hasPicture());
    QCOMPARE(box.shownImage().pixel(2, 1), qRgb(9, 8, 7));
    // Drawn on, the picture shows only after refresh().
    box.picture().setPixel(0, 0, rgb(1, 2, 3));
    QCOMPARE(box.shownImage().pixel(0, 0), qRgb(0, 0, 0));
    box.refresh();
    QCOMPARE(box.shownImage().pixel(0, 0), qRgb(1, 2, 3));

    QImage decoration(2, 2, QImage::Format_ARGB32);
    decoration.fill(qRgba(1, 2, 3, 100));
    box.setImage(decoration);
    QVERIFY(!box.hasPicture());
    QCOMPARE(box.shownImage().pixel(1, 1), qRgba(1, 2, 3, 100));
    box.setColor(rgb(200, 100, 0));
    QCOMPARE(box.shownImage().size(), QSize(4, 3));
    QCOMPARE(box.shownImage().pixel(3, 2), qRgb(200, 100, 0));
    QCOMPARE(box.grab().toImage().pixel(3, 2), qRgb(200, 100, 0));  // stretched over the box
  }

  // A renderer paints just the exposed part, in box coordinates.
  void pictureBoxRendererPaintsTheExposedPart() {
    PictureBox box;
    box.resize(40, 30);
    QList<QRect> asked;
    box.setRenderer([&](QPainter& p, const QRect& r) {
      asked << r;
      p.fillRect(r, QColor(r.x(), r.y(), 7));
    });
    const QImage shot = box.grab(QRect(5, 6, 10, 4)).toImage();
    QCOMPARE(asked, QList<QRect>{QRect(5, 6, 10, 4)});
    QCOMPARE(shot.pixel(0, 0), qRgb(5, 6, 7));
  }

  // The mouse in one way: the pixel under the pointer, the button, and a double-click's second
  // press reported as the double-click alone.
  void pictureBoxReportsTheMouse() {
    PictureBox box;
    box.resize(20, 10);
    QSignalSpy down(&box, &PictureBox::mouseDown), move(&box, &PictureBox::mouseMove),
        up(&box, &PictureBox::mouseUp), clicked(&box, &PictureBox::clicked),
        doubled(&box, &PictureBox::doubleClicked);
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button) {
      QMouseEvent e(type, at, box.mapToGlobal(at), button,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
      QApplication::sendEvent(&box, &e);
    };
    send(QEvent::MouseButtonPress, QPointF(3.75, 2.5), Qt::RightButton);
    send(QEvent::MouseMove, QPointF(4.2, 9.9), Qt::NoButton);
    send(QEvent::MouseButtonRelease, QPointF(-0.5, 2), Qt::RightButton);  // off the box
    send(QEvent::MouseButtonDblClick, QPointF(7, 8), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(7, 8), Qt::LeftButton);
    QCOMPARE(down.size(), 1);
    QCOMPARE(down[0], (QList<QVariant>{QVariant::fromValue(Qt::RightButton), 3, 2}));
    QCOMPARE(move[0], (QList<QVariant>{4, 9}));
    QCOMPARE(up[0], (QList<QVariant>{QVariant::fromValue(Qt::RightButton), -1, 2}));
    QCOMPARE(doubled.size(), 1);
    QCOMPARE(doubled[0], (QList<QVariant>{QVariant::fromValue(Qt::LeftButton), 7, 8}));
    QCOMPARE(up.size(), 2);
    QCOMPARE(clicked.size(), 1);  // only the release on the box
  }
};

QTEST_MAIN(QtPlatformTest)
#include "qt_platform_test.moc"

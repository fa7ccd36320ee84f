// The Qt side of the platform used by every window: Bitmap <-> QImage conversions and the
// translation of file dialog filters.
#include <QTest>

#include "platform/qt/file_filter.h"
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
    const std::string load =
        "All (*.jpg;*.png)|*.png;*.jpg|Bitmaps (*.bmp)|*.bmp|*.*|*.*";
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
};

QTEST_MAIN(QtPlatformTest)
#include "qt_platform_test.moc"

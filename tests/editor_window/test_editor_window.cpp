// The icon editor window driven through its handlers, offscreen, with the scripted UI services
// answering the colour dialog and standing in for the pointer and the screen.
#include <cmath>
#include <memory>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "editor/fit_picture.h"
#include "editor/window/Unit4.h"
#include "platform/qt/picture_box.h"
#include "iconfile/ico_writer.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "tests/support/controls.h"
#include "tests/support/scripted_ui.h"

using namespace quorlen;
using Ed = TIconEditor;
using test::control;

namespace {

constexpr Color kWhite = 0xFFFFFF;
constexpr Color kRed = rgb(255, 0, 0);
constexpr Color kGreen = rgb(0, 255, 0);

// A w x h 32-bit picture with alpha 0 everywhere (what the Load command hands over): white,
// with a red block at columns/rows 4..9 (clipped to the picture).
Bitmap Picture(int w, int h) {
  Bitmap b(w, h, PixelFormat::Pf32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      b.setPixel(x, y, (x >= 4 && x < 10 && y >= 4 && y < 10) ? kRed : kWhite);
      b.setAlpha(x, y, 0);
    }
  return b;
}

}  // namespace

class EditorWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::ScriptedUi> ui_;
  std::unique_ptr<QTemporaryDir> dir_;

  std::string path(const char* name) const { return (dir_->path() + "/" + name).toStdString(); }

  // The picture hand-over of the main window: source file, size page, InitImagesClick.
  std::unique_ptr<Ed> open(const Bitmap& picture) {
    const std::string src = path("zqtemp.bmp");
    if (!writeBmpFile(picture, src)) qFatal("cannot write the picture");
    auto ed = std::make_unique<Ed>();
    ed->setSrcFileName(src);
    ed->setActivePage(Ed::TabSheet1);
    ed->InitImagesClick();
    ed->show();
    return ed;
  }

  void checkPage(Ed& ed, Ed::Page page, const char* caption, const char* status) {
    QCOMPARE(ed.activePage(), page);
    QCOMPARE(ed.windowTitle(), QString(caption));
    QCOMPARE(ed.statusText(), QString(status));
  }

 private slots:
  void init() {
    ui_ = std::make_unique<test::ScriptedUi>();
    dir_ = std::make_unique<QTemporaryDir>();
  }
  void cleanup() {
    ui_.reset();
    dir_.reset();
  }

  void pagesInWizardOrderWithTheirCaptions() {
    auto ed = open(Picture(16, 16));
    checkPage(*ed, Ed::TabSheet1, "Adjust Icon Size", "Adjust Icon Size");
    QVERIFY(!ed->hasAlpha());
    QVERIFY(control<QCheckBox>(*ed, "cbRemoveTrans")->isHidden());

    ed->BitBtn1Click();
    checkPage(*ed, Ed::TabSheet2, "Select Transparent Color", "Select transparent color.");
    QCOMPARE(ed->xorBmp().width(), 16);
    QCOMPARE(ed->xorBmp().format(), PixelFormat::Pf32);

    ed->BitBtn2Click();
    checkPage(*ed, Ed::TabSheet4, "Edit Icon", "Edit icon.");
    // 16 x 16 in the initial window would propose more than 15: "4X".
    QCOMPARE(control<QComboBox>(*ed, "ComboBox3")->currentText(), QString("4X"));
    QCOMPARE(ed->zoomRate(), 4.0);
    QCOMPARE(control<QWidget>(*ed, "Image7")->size(), QSize(64, 64));

    ed->BitBtn6Click();
    checkPage(*ed, Ed::TabSheet3, "Set Icon Color Bits", "Set icon color bits.");
    auto* depth = control<QComboBox>(*ed, "ComboBox2");
    const char* texts[] = {"1 bit  ( 2    colors)", "4 bits ( 16   colors)",
                           "8 bits ( 256  colors)", "16bits ( True colors)",
                           "24bits ( True colors)", "32bits ( True colors)"};
    for (int i = 0; i < 6; ++i) QCOMPARE(depth->itemText(i), QString(texts[i]));
    QCOMPARE(depth->currentIndex(), 5);  // a 32-bit working image
    QVERIFY(control<QCheckBox>(*ed, "cbRemovealpha")->isHidden());

    ed->BitBtn5Click();
    QCOMPARE(ed->activePage(), Ed::TabSheet4);
    ed->BitBtn7Click();  // came from the transparency page
    QCOMPARE(ed->activePage(), Ed::TabSheet2);
    ed->BitBtn4Click();
    checkPage(*ed, Ed::TabSheet1, "Adjust Icon Size", "Adjust Icon Size");
  }

  // A real double-click: on the size preview it asks for the canvas colour and nothing else; on
  // the paint view its second press paints like any press.
  void doubleClicksReachTheirHandlers() {
    auto ed = open(Picture(16, 16));
    ui_->colours.push_back(kGreen);
    QTest::mouseDClick(control<PictureBox>(*ed, "Image1"), Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(ui_->colorRequests.size(), std::size_t(1));
    QCOMPARE(ed->canvasColor(), kGreen);
    QCOMPARE(ed->panX(), 0);

    ed->BitBtn1Click();
    ed->BitBtn2Click();
    ui_->colours.push_back(kRed);
    ed->Shape44MouseUp();
    ed->SBPenClick();
    QTest::mouseDClick(control<PictureBox>(*ed, "Image7"), Qt::LeftButton, {}, QPoint(13, 13));
    QCOMPARE(ed->xorBmp().pixel(3, 3), kRed);  // icon pixel (3, 3) at 4X
  }

  void bigIconOpensAtOneX() {
    auto ed = open(Picture(256, 256));
    ed->BitBtn1Click();
    ed->BitBtn2Click();
    QCOMPARE(control<QComboBox>(*ed, "ComboBox3")->currentText(), QString("1X"));
    QCOMPARE(control<QWidget>(*ed, "Image7")->size(), QSize(256, 256));
  }

  void pictureWithAlphaSkipsTheTransparencyPage() {
    Bitmap pic = Picture(8, 8);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) pic.setAlpha(x, y, x < 4 ? 0 : 255);
    pic.setAlpha(6, 6, 128);
    auto ed = open(pic);
    QVERIFY(ed->hasAlpha());
    QVERIFY(!control<QCheckBox>(*ed, "cbRemoveTrans")->isHidden());

    ed->BitBtn1Click();
    QCOMPARE(ed->activePage(), Ed::TabSheet4);
    QCOMPARE(ed->bitBtn7Tag(), 1);
    QCOMPARE(int(ed->andBmp().scanLine(1)[1]), 255);  // alpha 0: transparent
    QCOMPARE(int(ed->andBmp().scanLine(1)[5]), 0);    // alpha 255: opaque
    QCOMPARE(int(ed->andBmp().scanLine(6)[6]), 0);    // partial alpha: opaque, alpha kept
    QCOMPARE(int(ed->xorBmp().alpha(6, 6)), 128);
    // The opacity controls show for a 32-bit image.
    QVERIFY(!control<QSlider>(*ed, "tbColorAlpha")->isHidden());

    ed->BitBtn7Click();
    QCOMPARE(ed->activePage(), Ed::TabSheet1);
    // Unchecking "Automatic icon identification" reloads the picture as opaque.
    control<QCheckBox>(*ed, "cbRemoveTrans")->setChecked(false);
    QVERIFY(!ed->hasAlpha());
    QCOMPARE(int(ed->srcBmp().alpha(1, 1)), 255);
    ed->BitBtn1Click();
    QCOMPARE(ed->activePage(), Ed::TabSheet2);
  }

  void sizeControls() {
    auto ed = open(Picture(40, 20));
    auto* weqh = control<QCheckBox>(*ed, "cbWeqH");
    auto* w = control<QSlider>(*ed, "TrackBar1");
    auto* h = control<QSlider>(*ed, "TrackBar2");
    auto* next = control<QPushButton>(*ed, "BitBtn1");
    QVERIFY(!weqh->isChecked());  // a non-square source
    QCOMPARE(w->value(), 40);
    QCOMPARE(h->value(), 20);
    QCOMPARE(control<QComboBox>(*ed, "ComboBox1")->currentText(), QString("40x20"));
    QCOMPARE(control<QLabel>(*ed, "Lim1width")->text(), QString("Width: 40"));
    QCOMPARE(control<QLabel>(*ed, "Lim1height")->text(), QString("Height: 20"));

    ed->ComboBox1Change(2);  // "48x48" sets both even without Width=Height
    QCOMPARE(w->value(), 48);
    QCOMPARE(h->value(), 48);

    w->setValue(0);
    QVERIFY(!next->isEnabled());
    ed->BitBtn1Click();  // nothing to build at width 0
    QCOMPARE(ed->activePage(), Ed::TabSheet1);
    w->setValue(5);
    QVERIFY(next->isEnabled());

    weqh->setChecked(true);  // checking it makes the height follow the width
    QCOMPARE(h->value(), 5);

    // Typed characters: codes 61..127 are dropped, digits and "<" pass.
    QVERIFY(Ed::ComboBox1KeyPress(QChar('4')));
    QVERIFY(Ed::ComboBox1KeyPress(QChar('<')));
    QVERIFY(!Ed::ComboBox1KeyPress(QChar('=')));
    QVERIFY(!Ed::ComboBox1KeyPress(QChar('x')));

    // The canvas colour dialog from the label opens on the source's top-left pixel.
    ui_->colours.push_back(rgb(10, 20, 30));
    ed->Label2MouseUp();
    QCOMPARE(ui_->colorRequests.back(), kWhite);
    QCOMPARE(ed->canvasColor(), rgb(10, 20, 30));
    ed->Image1DblClick();  // cancelled: unchanged, preset to the current canvas colour
    QCOMPARE(ui_->colorRequests.back(), rgb(10, 20, 30));
    QCOMPARE(ed->canvasColor(), rgb(10, 20, 30));
  }

  // "Keep proportions", checked from the start: a 40 x 20 picture at 48 x 48 is 48 x 24 at row 12
  // on transparent margins, which the preview shows in the canvas colour; unchecked, the picture
  // is stretched over the whole icon. It is enabled only while "Stretch" is checked.
  void keepProportionsCentresOnTransparentMargins() {
    auto ed = open(Picture(40, 20));
    auto* keep = control<QCheckBox>(*ed, "cbKeepProportions");
    QCOMPARE(keep->text(), QString("Keep proportions"));
    QVERIFY(keep->isChecked());
    ed->setCanvasColor(rgb(0, 255, 0));
    ed->ComboBox1Change(2);
    const QImage preview = control<PictureBox>(*ed, "Image1")->shownImage();
    QCOMPARE(preview.size(), QSize(48, 48));
    QCOMPARE(preview.pixelColor(20, 5), QColor(0, 255, 0));
    QCOMPARE(preview.pixelColor(20, 20), QColor(255, 255, 255));
    ed->BitBtn1Click();
    QCOMPARE(int(ed->andBmp().scanLine(11)[20]), 255);
    QCOMPARE(int(ed->andBmp().scanLine(12)[20]), 0);
    QCOMPARE(int(ed->andBmp().scanLine(35)[20]), 0);
    QCOMPARE(int(ed->andBmp().scanLine(36)[20]), 255);
    QCOMPARE(int(ed->xorBmp().alpha(20, 5)), 0);

    ed->BitBtn4Click();  // back to the size page
    keep->setChecked(false);
    QCOMPARE(control<PictureBox>(*ed, "Image1")->shownImage().pixelColor(20, 5),
             QColor(255, 255, 255));
    ed->BitBtn1Click();
    QCOMPARE(int(ed->andBmp().scanLine(5)[20]), 0);

    ed->BitBtn4Click();
    control<QCheckBox>(*ed, "cbStretch")->setChecked(false);
    QVERIFY(!keep->isEnabled());
    control<QCheckBox>(*ed, "cbStretch")->setChecked(true);
    QVERIFY(keep->isEnabled());
  }

  void panningMovesOnReleaseWithinLimits() {
    auto ed = open(Picture(16, 16));
    control<QCheckBox>(*ed, "cbStretch")->setChecked(false);
    QVERIFY(!control<QCheckBox>(*ed, "cbSmooth")->isEnabled());
    ed->Image1MouseDown(5, 5);
    ed->Image1MouseUp(8, 7);
    QCOMPARE(ed->panX(), 3);
    QCOMPARE(ed->panY(), 2);
    ed->Image1MouseDown(0, 0);
    ed->Image1MouseUp(-100, 100);
    QCOMPARE(ed->panX(), -16);
    QCOMPARE(ed->panY(), 16);
  }

  void keyColourAndRegions() {
    auto ed = open(Picture(16, 16));
    ed->BitBtn1Click();
    auto* image2 = control<QWidget>(*ed, "Image2");

    control<QCheckBox>(*ed, "CheckBox1")->setChecked(true);
    const QPoint corner = image2->mapToGlobal(QPoint(0, 0));
    QCOMPARE(ui_->pointer, (Point{corner.x(), corner.y()}));  // jumped to the view copy
    QCOMPARE(ed->transKeyColor(), kWhite);
    QVERIFY(!control<QGroupBox>(*ed, "GroupBox6")->isHidden());
    QCOMPARE(int(ed->andBmp().scanLine(0)[0]), 255);  // white: transparent
    QCOMPARE(int(ed->andBmp().scanLine(5)[5]), 0);    // red: opaque

    // Picking from the screen: the colour under the pointer becomes the key colour.
    ui_->screen = Bitmap(4, 4, PixelFormat::Pf32);
    ui_->screen.setPixel(2, 2, kRed);
    ui_->pointer = {2, 2};
    ed->Image2MouseUp(0, 0);
    QCOMPARE(ed->transKeyColor(), kRed);
    QCOMPARE(int(ed->andBmp().scanLine(0)[0]), 0);
    QCOMPARE(int(ed->andBmp().scanLine(5)[5]), 255);

    // "Remove Trans" forces a 2 x 2 block (size 1) opaque; "Add Trans" gives it back.
    ed->SBTransRemoveClick();
    QCOMPARE(ed->statusText(), QString("Press Arrow Key to adjust cursor position. Press Space "
                                       "or Enter to draw dot."));
    control<QSlider>(*ed, "TBTransSize")->setValue(1);
    const int off = (256 - 16) / 2;
    ed->Image3MouseDown(off + 5, off + 5);  // block: columns and rows 4..5
    ed->Image3MouseUp(off + 5, off + 5);
    QCOMPARE(int(ed->andBmp().scanLine(4)[4]), 0);
    QCOMPARE(int(ed->andBmp().scanLine(5)[5]), 0);
    QCOMPARE(int(ed->andBmp().scanLine(6)[6]), 255);
    ed->SBTransAddClick();
    ed->Image3MouseDown(off + 5, off + 5);
    ed->Image3MouseUp(off + 5, off + 5);
    QCOMPARE(int(ed->andBmp().scanLine(4)[4]), 255);

    // Unchecking hides the region tools and makes everything opaque.
    control<QCheckBox>(*ed, "CheckBox1")->setChecked(false);
    QVERIFY(control<QGroupBox>(*ed, "GroupBox6")->isHidden());
    QCOMPARE(int(ed->andBmp().scanLine(5)[5]), 0);
  }

  void undoAndRedoAroundAPenStrokeAndAFill() {
    auto ed = open(Picture(16, 16));
    ed->BitBtn1Click();
    ed->BitBtn2Click();
    auto* undo = control<QAction>(*ed, "MyUndo");
    auto* redo = control<QAction>(*ed, "MyRedo");
    QVERIFY(!undo->isEnabled());
    const Bitmap original = ed->xorBmp();

    ui_->colours.push_back(kGreen);
    ed->Shape44MouseUp();
    QCOMPARE(ed->shape44Tag(), std::int32_t(kGreen));

    ed->SBPenClick();
    ed->Image7MouseDown(1 * 4 + 3, 1 * 4 + 1);  // icon pixel (1, 1) at 4X, pen size 1: 2 x 2
    ed->Image7MouseUp(1 * 4 + 3, 1 * 4 + 1);
    QCOMPARE(ed->xorBmp().pixel(0, 0), kGreen);
    QCOMPARE(ed->xorBmp().pixel(1, 1), kGreen);
    QCOMPARE(ed->xorBmp().pixel(2, 2), kWhite);
    QCOMPARE(ed->RenderZoomedView({0, 0, 4, 4}).pixel(0, 0), kGreen);
    QVERIFY(undo->isEnabled());
    const Bitmap afterPen = ed->xorBmp();

    ed->SBFill1Click();
    ed->Image7MouseDown(5 * 4, 5 * 4);  // the red block
    QCOMPARE(ed->xorBmp().pixel(9, 9), kGreen);
    QCOMPARE(ed->xorBmp().pixel(10, 10), kWhite);
    const Bitmap afterFill = ed->xorBmp();

    ed->MyUndoExecute();
    QVERIFY(ed->xorBmp() == afterPen);
    QVERIFY(redo->isEnabled());
    ed->MyRedoExecute();  // the latest change comes back
    QVERIFY(ed->xorBmp() == afterFill);
    ed->MyRedoExecute();  // nothing further
    QVERIFY(ed->xorBmp() == afterFill);
    QVERIFY(!redo->isEnabled());

    ed->MyUndoExecute();
    ed->MyUndoExecute();
    QVERIFY(ed->xorBmp() == original);
    ed->MyUndoExecute();  // finds no file: nothing loaded, Undo off
    QVERIFY(ed->xorBmp() == original);
    QVERIFY(!undo->isEnabled());

    // A new change drops the redo branch: the abandoned states' files are gone and Redo
    // brings back only the new change.
    const std::string abandoned = ed->srcFileName() + "_tempxor_2";
    QVERIFY(fileExists(abandoned));
    ed->SBPenClick();
    ed->Image7MouseDown(12 * 4, 12 * 4);
    ed->Image7MouseUp(12 * 4, 12 * 4);
    QVERIFY(!fileExists(abandoned));
    const Bitmap afterNewPen = ed->xorBmp();
    ed->MyUndoExecute();
    QVERIFY(ed->xorBmp() == original);
    ed->MyRedoExecute();
    QVERIFY(ed->xorBmp() == afterNewPen);
    ed->MyRedoExecute();
    QVERIFY(ed->xorBmp() == afterNewPen);
    QVERIFY(!redo->isEnabled());
  }

  void penHoverOutlineFollowsThePointer() {
    auto ed = open(Picture(16, 16));
    ed->BitBtn1Click();
    ed->BitBtn2Click();  // 4X
    ed->SBPenClick();    // pen size 1: the outline covers the 2 x 2 pixels a click paints
    ed->Image7MouseMove(2 * 4 + 1, 2 * 4 + 1);
    const Bitmap view = ed->RenderZoomedView({0, 0, 64, 64});
    QCOMPARE(view.pixel(4, 4), Color(0));  // inverted white
    QCOMPARE(view.pixel(11, 11), Color(0));
    QCOMPARE(view.pixel(12, 12), kWhite);
    QCOMPARE(view.pixel(3, 3), kWhite);
    ed->Image7MouseMove(13 * 4, 13 * 4);  // the old outline goes
    QCOMPARE(ed->RenderZoomedView({4, 4, 5, 5}).pixel(0, 0), kWhite);
    QCOMPARE(ed->RenderZoomedView({48, 48, 49, 49}).pixel(0, 0), Color(0));
    // Dragging paints single pixels (size - 1 = 0) all the way, without saving further undo
    // states.
    ui_->colours.push_back(kGreen);
    ed->Shape44MouseUp();
    ed->Image7MouseDown(0, 0);
    ed->Image7MouseMove(5 * 4, 0);
    ed->Image7MouseUp(5 * 4, 0);
    for (int x = 0; x <= 5; ++x) QCOMPARE(ed->xorBmp().pixel(x, 0), kGreen);
    QCOMPARE(ed->xorBmp().pixel(6, 0), kWhite);
    QCOMPARE(ed->xorBmp().pixel(5, 1), kWhite);
    QVERIFY(!fileExists(ed->srcFileName() + "_tempxor_1"));
  }

  // A fast drag reports three far-apart positions; the pen joins them with dots of the drag size
  // (a size-0 pen paints single pixels while dragged too) and the stroke is one undo state.
  void fastPenStrokeIsOneContinuousLine() {
    struct Case {
      int size, painted;
    } cases[] = {
        // Click 4 x 4 at (2, 2); the line to (20, 2) adds columns 4..20 of rows 1..2, the line
        // down to (20, 20) rows 3..20 of columns 19..20.
        {2, 16 + 17 * 2 + 18 * 2},
        {0, 1 + 18 + 18},  // single pixels all along
    };
    for (const Case& c : cases) {
      auto ed = open(Picture(24, 24));
      ed->BitBtn1Click();
      ed->BitBtn2Click();
      ui_->colours.push_back(kGreen);
      ed->Shape44MouseUp();
      ed->SBPenClick();
      control<QSlider>(*ed, "TBPenSize")->setValue(c.size);
      const double z = ed->zoomRate();
      auto view = [z](int i) { return int(i * z + z / 2); };
      ed->Image7MouseDown(view(2), view(2));
      ed->Image7MouseMove(view(20), view(2));
      ed->Image7MouseMove(view(20), view(20));
      ed->Image7MouseUp(view(20), view(20));
      int green = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) green += ed->xorBmp().pixel(x, y) == kGreen;
      QCOMPARE(green, c.painted);
      QCOMPARE(ed->xorBmp().pixel(12, 2), kGreen);
      QCOMPARE(ed->xorBmp().pixel(20, 12), kGreen);
      QCOMPARE(ed->xorBmp().pixel(12, 3), ed->xorBmp().pixel(12, 4));  // nothing below the line
      QVERIFY(fileExists(ed->srcFileName() + "_tempxor_0"));
      QVERIFY(!fileExists(ed->srcFileName() + "_tempxor_1"));
      ed->MyUndoExecute();
      QCOMPARE(ed->xorBmp().pixel(20, 12), kWhite);
    }
  }

  // The alpha region brush joins far-apart positions too: "Blend" dragged along row 0 takes the
  // whole row out of the region, so it keeps the alpha it had when the group opened.
  void fastAlphaBrushStrokeIsContinuous() {
    Bitmap white(24, 4, PixelFormat::Pf32);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 24; ++x) white.setPixel(x, y, kWhite);
    auto ed = open(white);
    ed->BitBtn1Click();
    ed->BitBtn2Click();
    ed->BitBtn8Click();  // white becomes transparent with the defaults
    QCOMPARE(int(ed->xorBmp().alpha(10, 0)), 0);
    ed->SBAlphaClearClick();
    const double z = ed->zoomRate();
    ed->Image7MouseDown(0, 0);
    ed->Image7MouseMove(int(23 * z), 0);
    ed->Image7MouseUp(int(23 * z), 0);
    for (int x = 0; x < 24; ++x) QCOMPARE(int(ed->xorBmp().alpha(x, 0)), 255);
    QCOMPARE(int(ed->xorBmp().alpha(10, 1)), 0);
  }

  // Typed text in the size box changes nothing; Enter or leaving the box shows the current size
  // again.
  void sizeBoxShowsTheCurrentSizeAfterTypedText() {
    auto ed = open(Picture(48, 48));
    auto* box = control<QComboBox>(*ed, "ComboBox1");
    QLineEdit* edit = box->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, "100x100");
    QCOMPARE(edit->text(), QString("100100"));  // "x" is among the dropped characters
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(box->currentText(), QString("48x48"));
    QCOMPARE(control<QSlider>(*ed, "TrackBar1")->value(), 48);
    edit->selectAll();
    QTest::keyClicks(edit, "12");
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(edit, &out);
    QCOMPARE(box->currentText(), QString("48x48"));
  }

  // Escape closes the editor as its close button does: no OK, so no icon is written.
  void escapeClosesWithoutAResult() {
    for (const char* focus : {"ComboBox1", "IVfocus"}) {
      auto ed = open(Picture(16, 16));
      ed->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(ed.get()));
      QWidget* target = control<QWidget>(*ed, focus);
      if (std::string(focus) == "IVfocus") {
        ed->BitBtn1Click();
        ed->BitBtn2Click();
        ed->SBPenClick();  // the keyboard cursor box has the focus
      } else {
        target = control<QComboBox>(*ed, focus)->lineEdit();
      }
      target->setFocus();
      QTest::keyClick(target, Qt::Key_Escape);
      QVERIFY2(!ed->isVisible(), focus);
      QCOMPARE(ed->result(), 0);
    }
  }

  // While a colour is picked over white pixels of a white key colour, "Suck color" still shows
  // its caption: the colours go to a swatch beside it and a bar under it, not to its text.
  void suckColorKeepsItsCaption() {
    auto ed = open(Picture(16, 16));
    ed->BitBtn1Click();
    control<QCheckBox>(*ed, "CheckBox1")->setChecked(true);
    QCOMPARE(ed->transKeyColor(), kWhite);
    Bitmap screen(4, 4, PixelFormat::Pf32);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) screen.setPixel(x, y, kWhite);
    ui_->screen = screen;
    ui_->pointer = {1, 1};
    ed->Image2MouseMove(0, 0);
    QCOMPARE(ed->pickPreview(), kWhite);
    auto* caption = control<QLabel>(*ed, "Label9");
    QCOMPARE(caption->text(), QString("Suck color"));
    QVERIFY(!caption->geometry().intersects(control<PictureBox>(*ed, "Shape1")->geometry()));
    const QImage shown = caption->grab().toImage();
    int dark = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) dark += qGray(shown.pixel(x, y)) < 100;
    QVERIFY2(dark > 20, "the caption's letters are not to be seen");
  }

  void assigningTheSourceNameClearsTheLastEditsUndoFiles() {
    auto ed = open(Picture(16, 16));
    ed->BitBtn1Click();
    ed->BitBtn2Click();
    ed->SBPenClick();
    ed->Image7MouseDown(0, 0);
    const std::string first = ed->srcFileName() + "_tempxor_0";
    QVERIFY(fileExists(first));
    Ed second;
    second.setSrcFileName(ed->srcFileName());
    QVERIFY(!fileExists(first));
    QVERIFY(!fileExists(ed->srcFileName() + "_tempand_0"));
  }

  void ctrlZActsOnlyOnThePaintPage() {
    auto ed = open(Picture(16, 16));
    ed->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ed.get()));
    ed->BitBtn1Click();
    ed->BitBtn2Click();
    const Bitmap original = ed->xorBmp();
    ed->TransImageClick();  // "Transparent Color"
    ed->SBPenClick();
    ed->Image7MouseDown(0, 0);
    ed->Image7MouseUp(0, 0);
    const Bitmap painted = ed->xorBmp();
    QVERIFY(!(painted == original));

    for (auto leave : {&Ed::BitBtn6Click, &Ed::BitBtn7Click}) {
      (ed.get()->*leave)();
      QVERIFY(ed->activePage() != Ed::TabSheet4);
      QTest::keyClick(ed.get(), Qt::Key_Z, Qt::ControlModifier);
      QVERIFY(ed->xorBmp() == painted);
      ed->setActivePage(Ed::TabSheet4);
    }
    // On the paint page, with the focus in the keyboard cursor box, Ctrl+Z undoes.
    QTest::keyClick(control<QWidget>(*ed, "IVfocus"), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(ed->xorBmp() == original);
  }

  void swatchesAndTheResizeTimer() {
    auto ed = open(Picture(16, 16));
    ed->BitBtn1Click();
    ed->BitBtn2Click();
    ed->TransImageClick();  // pen makes pixels transparent, so the tile shows through
    ed->SBPenClick();
    ed->Image7MouseDown(0, 0);
    ed->ImageTrans1Click(control<QWidget>(*ed, "ImageTrans1"));  // 8 x 8 cells CDF0F3 / FED7CB
    QCOMPARE(ed->backgroundTile().width(), 32);
    QCOMPARE(ed->RenderZoomedView({0, 0, 1, 1}).pixel(0, 0), rgb(0xCD, 0xF0, 0xF3));

    // Resizing restarts the 700 ms timer only on the paint page.
    auto* timer = control<QTimer>(*ed, "ResizeTimer");
    QCOMPARE(timer->interval(), 700);
    QVERIFY(timer->isSingleShot());
    ed->resize(600, 620);
    QVERIFY(timer->isActive());
    ed->ResizeTimerTimer();
    QVERIFY(!timer->isActive());
    ed->BitBtn6Click();
    ed->resize(580, 600);
    QVERIFY(!timer->isActive());
  }

  // Real mouse events reach the handlers through the controls.
  void mouseOnTheControls() {
    auto ed = open(Picture(16, 16));
    QTest::mouseClick(control<QPushButton>(*ed, "BitBtn1"), Qt::LeftButton);
    QCOMPARE(ed->activePage(), Ed::TabSheet2);
    QTest::mouseClick(control<QPushButton>(*ed, "BitBtn2"), Qt::LeftButton);
    QCOMPARE(ed->activePage(), Ed::TabSheet4);

    QTest::mouseClick(control<QWidget>(*ed, "TransImage"), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(control<QWidget>(*ed, "SBPen"), Qt::LeftButton);
    auto* view = control<QWidget>(*ed, "Image7");
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(2 * 4 + 1, 3 * 4 + 1));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(2 * 4 + 1, 3 * 4 + 1));
    QCOMPARE(int(ed->andBmp().scanLine(3)[2]), 255);  // a 2 x 2 transparent square
    QCOMPARE(int(ed->andBmp().scanLine(2)[1]), 255);
    QCOMPARE(int(ed->andBmp().scanLine(4)[3]), 0);
    QVERIFY(control<QAction>(*ed, "MyUndo")->isEnabled());

    QTest::mouseClick(control<QWidget>(*ed, "Image11"), Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(ed->backgroundTile().width(), 32);
  }

  void keyboardCursor() {
    auto ed = open(Picture(16, 16));
    ui_->pointer = {10, 10};
    const struct {
      int key;
      Point expected;
    } moves[] = {{Qt::Key_Left, {9, 10}},
                 {Qt::Key_Up, {9, 9}},
                 {Qt::Key_Right, {10, 9}},
                 {Qt::Key_Down, {10, 10}}};
    for (const auto& m : moves) {
      ed->IVfocusKeyDown(m.key);
      QCOMPARE(ui_->pointer, m.expected);
    }
    QVERIFY(ui_->clicks.empty());
    ed->IVfocusKeyDown(Qt::Key_Space);
    ed->IVfocusKeyDown(Qt::Key_Return);
    ed->IVfocusKeyDown(Qt::Key_A);
    QCOMPARE(ui_->clicks.size(), std::size_t(2));
    QCOMPARE(ui_->pointer, (Point{10, 10}));  // a click does not move the pointer
    // The real key path: a key typed into the focus box reaches the handler.
    QTest::keyClick(control<QWidget>(*ed, "IVfocus"), Qt::Key_Right);
    QCOMPARE(ui_->pointer, (Point{11, 10}));
  }

  // "Modify Icon" hand-over of a 24-bit icon; alpha adjustment refuses it without side effects.
  void alphaAdjustmentRefusesA24BitIcon() {
    auto ed = std::make_unique<Ed>();
    ed->setSrcFileName(path("icxor.bmp"));
    ed->setActivePage(Ed::TabSheet1);
    Bitmap colour(8, 8, PixelFormat::Pf24);
    colour.setPixel(3, 3, kRed);
    const Bitmap mask(8, 8, PixelFormat::Pf8);
    ed->setXorBmp(colour);
    ed->setAndBmp(mask);
    ed->setSrcBmp(colour);
    ed->setSrcMaskBmp(mask);
    ed->setHasAlpha(true);
    ed->InitImagesClick();
    ed->show();
    ed->BitBtn1Click();
    QCOMPARE(ed->activePage(), Ed::TabSheet4);
    QVERIFY(control<QSlider>(*ed, "tbColorAlpha")->isHidden());
    const Bitmap before = ed->xorBmp();

    ed->BitBtn8Click();
    QCOMPARE(ui_->messages, std::vector<std::string>{"Only 32 bit icon supports this feature!"});
    QVERIFY(!ed->alphaGroupOpen());
    QVERIFY(ed->xorBmp() == before);
    QVERIFY(!control<QAction>(*ed, "MyUndo")->isEnabled());
    QVERIFY(!fileExists(ed->srcFileName() + "_tempxor_0"));
  }

  void alphaAdjustmentDefaultsCancelAndUndo() {
    Bitmap pic(4, 1, PixelFormat::Pf32);
    pic.setPixel(0, 0, kWhite);
    pic.setPixel(1, 0, rgb(127, 127, 127));
    pic.setPixel(2, 0, rgb(200, 200, 200));
    pic.setPixel(3, 0, 0);
    auto ed = open(pic);
    ed->BitBtn1Click();
    ed->BitBtn2Click();
    const Bitmap opening = ed->xorBmp();

    ed->BitBtn8Click();
    QVERIFY(ed->alphaGroupOpen());
    QVERIFY(control<QPushButton>(*ed, "BitBtn8")->isHidden());
    QCOMPARE(control<QComboBox>(*ed, "CBColor")->count(), 255);
    QCOMPARE(control<QComboBox>(*ed, "CBColor")->currentIndex(), 127);
    QCOMPARE(control<QLabel>(*ed, "Label14")->text(), QString("Alpha=5"));
    const int alphas[] = {0, 255, 109, 255};  // white, grey 127, grey 200, black kept
    for (int x = 0; x < 4; ++x) QCOMPARE(int(ed->xorBmp().alpha(x, 0)), alphas[x]);

    ed->BitBtn10Click();  // Cancel
    QVERIFY(!ed->alphaGroupOpen());
    QVERIFY(ed->xorBmp() == opening);

    ed->BitBtn8Click();
    ed->BitBtn9Click();  // OK keeps the result
    QCOMPARE(int(ed->xorBmp().alpha(0, 0)), 0);
    ed->MyUndoExecute();  // one undo step for the whole adjustment
    QVERIFY(ed->xorBmp() == opening);
  }

  void finishConvertsToTheChosenDepth_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("format");
    QTest::newRow("1 bit") << 0 << int(PixelFormat::Pf1);
    QTest::newRow("4 bits") << 1 << int(PixelFormat::Pf4);
    QTest::newRow("8 bits") << 2 << int(PixelFormat::Pf8);
    QTest::newRow("16 bits") << 3 << int(PixelFormat::Pf16);
    QTest::newRow("24 bits") << 4 << int(PixelFormat::Pf24);
    QTest::newRow("32 bits") << 5 << int(PixelFormat::Pf32);
  }
  void finishConvertsToTheChosenDepth() {
    QFETCH(int, item);
    QFETCH(int, format);
    auto ed = open(Picture(16, 16));
    // Run modally as the main window does; the script walks the pages and presses "Finish".
    ui_->modalScripts.push_back([item](QDialog& d) {
      auto& e = static_cast<Ed&>(d);
      e.BitBtn1Click();
      control<QCheckBox>(e, "CheckBox1")->setChecked(true);  // white transparent
      e.BitBtn2Click();
      e.BitBtn6Click();
      control<QComboBox>(e, "ComboBox2")->setCurrentIndex(item);
      e.ComboBox2Change();
      e.BitBtn3Click();
      return e.result();
    });
    QCOMPARE(windowServices().runModal(*ed), 1);
    QCOMPARE(int(ed->xorBmp().format()), format);
    QCOMPARE(ed->xorBmp().width(), 16);
    QCOMPARE(ed->andBmp().format(), PixelFormat::Pf8);
    QCOMPARE(int(ed->andBmp().scanLine(0)[0]), 255);
    QCOMPARE(int(ed->andBmp().scanLine(5)[5]), 0);
  }

  void depthListNeverChangesTheWorkingImages() {
    auto ed = open(Picture(16, 16));
    ed->BitBtn1Click();
    ed->BitBtn2Click();
    ed->BitBtn6Click();
    const Bitmap x = ed->xorBmp(), a = ed->andBmp();
    auto* list = control<QComboBox>(*ed, "ComboBox2");
    for (int i = 0; i < 6; ++i) {
      list->setCurrentIndex(i);
      ed->ComboBox2Change();
      // The opacity controls show for a 32-bit image at every depth but 32 bits.
      QCOMPARE(control<QCheckBox>(*ed, "cbRemovealpha")->isHidden(), i == 5);
    }
    control<QCheckBox>(*ed, "cbRemovealpha")->setChecked(false);
    QCOMPARE(control<QSlider>(*ed, "TBAlpha")->value(), -1);
    QVERIFY(ed->xorBmp() == x);
    QVERIFY(ed->andBmp() == a);
  }

  // The wizard and quorlen-cli convert give the same icon file for the same choices.
  void sameBytesAsTheCommandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("smooth");
    QTest::addColumn<bool>("transparent");
    QTest::addColumn<int>("depthItem");
    QTest::addColumn<bool>("softWide");  // a 300 x 120 picture with soft alpha, else 40 x 40
    QTest::addColumn<bool>("keep");      // "Keep proportions"
    QTest::newRow("defaults, 32 bits")
        << QStringList{} << 40 << true << false << 5 << false << true;
    QTest::newRow("white transparent, 32x32, 4 bits")
        << QStringList{"--size", "32", "--transparent", "FFFFFF", "--depth", "4"} << 32 << true
        << true << 1 << false << true;
    QTest::newRow("24x24 unsmoothed, 8 bits")
        << QStringList{"--size", "24", "--no-smooth", "--depth", "8"} << 24 << false << false << 2
        << false << true;
    QTest::newRow("white transparent, 16 bits")
        << QStringList{"--transparent", "FFFFFF", "--depth", "16"} << 40 << true << true << 3
        << false << true;
    QTest::newRow("soft wide picture, 48x48, 32 bits")
        << QStringList{"--size", "48"} << 48 << true << false << 5 << true << true;
    QTest::newRow("soft wide picture stretched, 48x48, 32 bits")
        << QStringList{"--size", "48", "--stretch"} << 48 << true << false << 5 << true << false;
    QTest::newRow("soft wide picture, 32x32 unsmoothed, 24 bits")
        << QStringList{"--size", "32", "--no-smooth", "--depth", "24", "--opacity-threshold", "100"}
        << 32 << false << false << 4 << true << true;
  }
  void sameBytesAsTheCommandLine() {
#ifndef QUORLEN_CLI
    QSKIP("quorlen-cli is not built");
#else
    QFETCH(QStringList, args);
    QFETCH(int, size);
    QFETCH(bool, smooth);
    QFETCH(bool, transparent);
    QFETCH(int, depthItem);
    QFETCH(bool, softWide);
    QFETCH(bool, keep);

    // A 24-bit picture: white, a red block, a soft blue ramp for the resampling to average. Or
    // a wide 32-bit one: a blue ellipse whose alpha fades out towards its edge.
    Bitmap pic(40, 40, PixelFormat::Pf24);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x)
        pic.setPixel(x, y,
                     y >= 30                                  ? rgb(0, 0, 100 + 4 * x)
                     : (x >= 8 && x < 20 && y >= 8 && y < 20) ? kRed
                                                              : kWhite);
    if (softWide) {
      pic = Bitmap(300, 120, PixelFormat::Pf32);
      for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 300; ++x) {
          const double dx = (x - 150) / 150.0, dy = (y - 60) / 60.0;
          const double r = std::sqrt(dx * dx + dy * dy);
          pic.setPixel(x, y, rgb(x % 256, 100, 200));
          pic.setAlpha(x, y, std::uint8_t(r >= 1 ? 0 : 255 * std::min(1.0, (1 - r) * 4)));
        }
    }
    const std::string picture = path("picture.bmp");
    QVERIFY(writeBmpFile(pic, picture));

    const std::string cliOut = path("cli.ico");
    QProcess cli;
    cli.start(QUORLEN_CLI, QStringList{"convert", QString::fromStdString(picture),
                                       QString::fromStdString(cliOut)} +
                               args);
    QVERIFY(cli.waitForFinished(30000));
    QCOMPARE(cli.exitCode(), 0);

    // The Load command fits the picture into "zqtemp.bmp", then the wizard runs.
    const std::string src = path("zqtemp.bmp");
    QCOMPARE(FitPicture(picture, src), FitError::None);
    Ed ed;
    ed.setSrcFileName(src);
    ed.setActivePage(Ed::TabSheet1);
    ed.InitImagesClick();
    control<QSlider>(ed, "TrackBar1")->setValue(size);
    control<QSlider>(ed, "TrackBar2")->setValue(size);
    control<QCheckBox>(ed, "cbSmooth")->setChecked(smooth);
    control<QCheckBox>(ed, "cbKeepProportions")->setChecked(keep);
    ed.BitBtn1Click();
    if (ed.activePage() == Ed::TabSheet2) {
      if (transparent) control<QCheckBox>(ed, "CheckBox1")->setChecked(true);  // top-left is white
      ed.BitBtn2Click();
    }
    ed.BitBtn6Click();
    control<QComboBox>(ed, "ComboBox2")->setCurrentIndex(depthItem);
    ed.ComboBox2Change();
    if (args.contains("--opacity-threshold")) control<QSlider>(ed, "TBAlpha")->setValue(100);
    ed.BitBtn3Click();
    QCOMPARE(ed.result(), 1);
    const std::string guiOut = path("gui.ico");
    QVERIFY(WriteIconFile(ed.xorBmp(), ed.andBmp(), guiOut));

    const auto a = readWholeFile(cliOut), b = readWholeFile(guiOut);
    QVERIFY(a && b);
    QCOMPARE(a->size(), b->size());
    QVERIFY(*a == *b);
#endif
  }
};

QTEST_MAIN(EditorWindowTest)
#include "test_editor_window.moc"

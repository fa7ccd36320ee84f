#pragma once
// TIconEditor: the modal four-page wizard that turns a picture (or an icon) into the colour image
// and mask of a single-size icon. Pages in wizard order: size -> transparency -> paint -> colour
// depth. The pixel work is done by the functions in editor/; this class holds the controls, the
// working images and the state, and its public handlers are what the controls call (tests and
// the main window call them directly).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QCursor>
#include <QDialog>

#include "editor/flood_fill.h"
#include "editor/paint.h"
#include "editor/transparency.h"
#include "editor/undo_store.h"
#include "platform/bitmap.h"
#include "platform/color.h"

class QAction;
class QPainter;
class QRect;
class QTimer;
class QWidget;

namespace Ui {
class IconEditor;
}

namespace quorlen {

class PictureBox;

class TIconEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TIconEditor(QWidget* parent = nullptr);
  ~TIconEditor() override;

  // The page sheets, in wizard order of their names: TabSheet1 size, TabSheet2 transparency,
  // TabSheet3 colour depth, TabSheet4 paint.
  enum Page { TabSheet1 = 1, TabSheet2 = 2, TabSheet3 = 3, TabSheet4 = 4 };
  // Makes `page` the active page and runs its show handler.
  void SetActivePage(Page page);
  Page ActivePage() const;

  // Hand-over. Assigning the source file name deletes its leftover undo files 0..1023.
  void SetSrcFileName(const std::string& name);
  const std::string& SrcFileName() const { return undo_.Prefix(); }

  // Working images (see the data model of the editor).
  Bitmap SrcBmp, SrcMaskBmp, SrcViewBmp;
  Bitmap XorBmp, AndBmp;
  Bitmap AlphaXorBmp, AlphaAndBmp, AlphaRegionBmp, TransRegionBmp;
  bool HasAlpha = false;
  double ZoomRate = 4.0;
  Color CanvasColor = 0xFFFFFF;
  int PanX = 0, PanY = 0;
  Bitmap BackgroundTile;
  int BitBtn7Tag = 0;                    // where the paint page's "<< Prev" leads: 1 size, 2 transparency
  std::int32_t Shape44Tag = 0xFFFFFF;    // brush colour, or -1 for "only change opacity"
  int Image8Tag = 0, Image13Tag = 0, Image14Tag = 0;

  // Frame.
  void FormResize();
  void ResizeTimerTimer();
  void ImageTrans1Click(QObject* swatch);
  void IVfocusKeyDown(int key);
  void MyUndoExecute();
  void MyRedoExecute();
  void PushUndo();
  void UndoStep();
  void RedoStep();
  void SetStatus(const QString& text);
  QString StatusText() const;

  // Size page.
  void TabSheet1Show();
  void InitImagesClick();
  void ShowSizePreview();
  void TrackBar1Change();
  void TrackBar2Change();
  void cbWeqHClick();
  void ComboBox1Change(int index);
  // True when the typed character may stay (codes 61..127 are discarded).
  static bool ComboBox1KeyPress(QChar key);
  void cbStretchClick();
  void cbSmoothClick();
  void cbKeepProportionsClick();
  void cbRemoveTransClick();
  void Image1DblClick();
  void Label2MouseUp();
  void Image1MouseDown(int x, int y);
  void Image1MouseUp(int x, int y);
  void BitBtn1Click();

  // Transparency page.
  void TabSheet2Show();
  void ApplyTransparency();
  void CheckBox1Click();
  void Label9Click();
  void Image2MouseMove(int x, int y);
  void Image2MouseUp(int x, int y);
  void TrackBar5Change();
  void SBTransAddClick();
  void SBTransRemoveClick();
  void Image3MouseDown(int x, int y);
  void Image3MouseMove(int x, int y);
  void Image3MouseUp(int x, int y);
  // Owner drawing of the shape list's item `index` (also used by the alpha brush's shape list).
  void CBTransShapeDrawItem(QPainter& canvas, int index, const QRect& rect, bool focused);
  void BitBtn4Click();
  void BitBtn2Click();
  Color TransKeyColor() const { return transKey_; }
  const Bitmap& ResultView() const { return image3_; }     // Image3's picture
  const Bitmap& MagnifierView() const { return image4_; }  // Image4's picture

  // Colour depth page.
  void TabSheet3Show();
  void ComboBox2Change();
  void cbRemovealphaClick();
  void TBAlphaChange();
  void BitBtn5Click();
  void BitBtn3Click();
  int SelectedDepth() const;
  int OpacityThreshold() const;
  const Bitmap& DepthPreview() const { return image6_; }

  // Paint page.
  void TabSheet4Show();
  void ComboBox3Change();
  void DrawZoomedIcon();
  // The zoomed view's rectangle r as drawn now (tile, icon, hover outline).
  Bitmap RenderZoomedView(Rect r) const;
  void SBFill2Click();
  void SBFill1Click();
  void SBPenClick();
  void TBAllowanceChange();
  void Image7MouseDown(int X, int Y);
  void Image7MouseMove(int X, int Y);
  void Image7MouseUp(int X, int Y);
  void Shape44MouseUp();
  void Image8MouseDown();
  void Image8MouseMove();
  void Image8MouseUp();
  void TransImageClick();
  void tbColorAlphaChange();
  void cbOpacityClick();
  void BitBtn6Click();
  void BitBtn7Click();
  const Bitmap& BrushSwatch() const { return shape44_; }

  // Alpha adjustment.
  void BitBtn8Click();
  void Image13MouseDown(QObject* picker);
  void Image13MouseMove(QObject* picker);
  void Image13MouseUp(QObject* picker);
  void CBColorChange();
  // Owner drawing of the colour list's item `index`: filled with the colour its text names.
  void CBColorDrawItem(QPainter& canvas, int index, const QRect& rect, bool focused);
  void TrackBar4Change();
  void SBAlphaSetClick();
  void SBAlphaClearClick();
  void BitBtn9Click();
  void BitBtn10Click();
  bool AlphaGroupOpen() const;
  Color AlphaBackground() const { return shape5_; }
  Color AlphaShadow() const { return shape6_; }

  // The screen cursors of the colour picker and the fill tool.
  static const QCursor& crGetC();
  static const QCursor& crFillC();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void connectControls();
  void loadSwatches();
  void showPageWidget(Page page);
  void syncUndoActions();
  void focusIVfocus();
  void showBitmap(PictureBox* box, const Bitmap& bmp);
  void paintRegionBlock(int x, int y);
  void alphaToolsPaint(int ix, int iy);
  bool penActive() const;
  bool fillActive() const;
  bool alphaToolActive() const;
  BrushShape transShape() const;
  BrushShape alphaShape() const;
  void setKeyColor(Color c);
  void setAlphaColors(Color background, Color shadow);
  void fillColorList(const std::vector<std::string>& items, int selected);
  Point globalOf(QWidget* w, int x, int y) const;

  std::unique_ptr<Ui::IconEditor> form_;
  QAction* MyUndo = nullptr;
  QAction* MyRedo = nullptr;
  QTimer* ResizeTimer = nullptr;

  UndoStore undo_;
  FloodFiller filler_;

  // Size page.
  bool panning_ = false;
  int panStartX_ = 0, panStartY_ = 0;
  Bitmap image1_;

  // Transparency page.
  Color transKey_ = 0;
  Bitmap image2_, image3_, image4_;
  bool image3Held_ = false;
  bool image3Busy_ = false;
  bool picking2_ = false;  // Image2 shows the colour-picker cursor
  std::optional<Point> outline3_;

  // Depth page.
  Bitmap image6_;

  // Paint page.
  bool PaintMouseDown = false;
  bool InPaintMove = false;
  std::int32_t shape44Color_ = 0xFFFFFF;  // the swatch's colour (-1 while "only change opacity")
  std::int32_t colourBeforeOpacity_ = 0xFFFFFF;
  Bitmap shape44_;
  Bitmap image12_;
  std::optional<HoverFootprint> hover_;
  bool overrideCursor_ = false;
  bool centred_ = false;

  // Alpha adjustment.
  Color shape5_ = 0xFFFFFF, shape6_ = 0x888888;

  std::array<Bitmap, 6> swatches_;
};

}  // namespace quorlen

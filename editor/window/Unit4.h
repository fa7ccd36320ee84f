#pragma once
// TIconEditor: the modal four-page wizard that turns a picture (or an icon) into the colour image
// and mask of a single-size icon. Pages in wizard order: size -> transparency -> paint -> colour
// depth. The pixel work is done by the functions in editor/; this class holds the controls, the
// working images and the state, and its public handlers are what the controls call (tests and
// the main window call them directly). The pictures the pages show are held by their picture
// boxes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <QCursor>
#include <QDialog>

#include "editor/adaptive_palette.h"
#include "editor/convert_road.h"
#include "editor/flood_fill.h"
#include "editor/paint.h"
#include "editor/transparency.h"
#include "editor/undo_store.h"
#include "platform/bitmap.h"
#include "platform/color.h"

class QPainter;
class QRect;
class QWidget;

namespace quorlen {

class TIconEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TIconEditor(QWidget* parent = nullptr);
  ~TIconEditor() override;

  // The page sheets, in wizard order of their names: TabSheet1 size, TabSheet2 transparency,
  // TabSheet3 colour depth, TabSheet4 paint.
  enum Page { TabSheet1 = 1, TabSheet2 = 2, TabSheet3 = 3, TabSheet4 = 4 };
  // Makes `page` the active page and runs its show handler.
  void setActivePage(Page page);
  Page activePage() const;

  // Hand-over. Assigning the source file name deletes its leftover undo files 0..1023.
  void setSrcFileName(const std::string& name);
  const std::string& srcFileName() const { return undo_.Prefix(); }
  // The SVG drawing the source was rendered from ("" for none): "Next >>" renders the working
  // images from it at the chosen size instead of resampling the source.
  void setDrawingFileName(const std::string& name) { drawingFileName_ = name; }
  const std::string& drawingFileName() const { return drawingFileName_; }
  // The working images (colour image and 8-bit mask) and the source the size page works from;
  // "Modify Icon" sets all four and HasAlpha before InitImagesClick.
  const Bitmap& xorBmp() const { return XorBmp; }
  const Bitmap& andBmp() const { return AndBmp; }
  const Bitmap& srcBmp() const { return SrcBmp; }
  const Bitmap& srcMaskBmp() const { return SrcMaskBmp; }
  void setXorBmp(Bitmap bitmap) { XorBmp = std::move(bitmap); }
  void setAndBmp(Bitmap bitmap) { AndBmp = std::move(bitmap); }
  void setSrcBmp(Bitmap bitmap) { SrcBmp = std::move(bitmap); }
  void setSrcMaskBmp(Bitmap bitmap) { SrcMaskBmp = std::move(bitmap); }
  bool hasAlpha() const { return HasAlpha; }
  void setHasAlpha(bool hasAlpha) { HasAlpha = hasAlpha; }

  // State of the pages.
  Color canvasColor() const { return CanvasColor; }
  void setCanvasColor(Color colour) { CanvasColor = colour; }
  int panX() const { return PanX; }
  int panY() const { return PanY; }
  double zoomRate() const { return ZoomRate; }
  const Bitmap& backgroundTile() const { return BackgroundTile; }
  // Where the paint page's "<< Prev" leads: 1 size page, 2 transparency page.
  int bitBtn7Tag() const { return BitBtn7Tag; }
  // The brush colour, or -1 for "only change opacity".
  std::int32_t shape44Tag() const { return Shape44Tag; }
  Color transKeyColor() const { return transKey_; }
  // The colour the "Suck color" bar shows: the one under the pointer while picking.
  Color pickPreview() const { return pickPreview_; }
  int selectedDepth() const;
  int opacityThreshold() const;
  // The depth page's palette choices (adaptive palette, dithering), both off by default.
  PaletteOptions paletteOptions() const;
  // The choices of the session's pages (size page check boxes, canvas, transparency, depth,
  // opacity, palette, sharpening), as the picture-to-icon road takes them, to make more sizes the
  // same way. The size itself is left to the caller (-1 x -1).
  ConvertOptions sessionChoices() const;
  bool alphaGroupOpen() const;
  Color alphaBackground() const { return shape5_; }
  Color alphaShadow() const { return shape6_; }
  QString statusText() const;
  // What the pictures show: the transparency page's result and magnifier, the depth preview and
  // the brush swatch.
  const Bitmap& resultView() const;
  const Bitmap& magnifierView() const;
  const Bitmap& depthPreview() const;
  const Bitmap& brushSwatch() const;
  // The zoomed view's rectangle r as drawn now (tile, icon, hover outline).
  Bitmap RenderZoomedView(Rect r) const;

  // Handlers, with the captions of the controls that run them.
  // Frame.
  void FormResize();
  void ResizeTimerTimer();
  void ImageTrans1Click(QObject* swatch);  // a background swatch
  void IVfocusKeyDown(int key);
  void MyUndoExecute();  // "Undo"
  void MyRedoExecute();  // "Redo"
  void PushUndo();
  void UndoStep();
  void RedoStep();

  // Size page.
  void TabSheet1Show();
  void InitImagesClick();
  void ShowSizePreview();
  void TrackBar1Change();
  void TrackBar2Change();
  void cbWeqHClick();  // "Width=Height"
  void ComboBox1Change(int index);
  // True when the typed character may stay (codes 61..127 are discarded).
  static bool ComboBox1KeyPress(QChar key);
  void cbStretchClick();          // "Stretch"
  void cbSmoothClick();           // "Smoothness"
  void cbKeepProportionsClick();  // "Keep proportions"
  void cbRemoveTransClick();      // "Automatic icon identification"
  void Image1DblClick();
  void Label2MouseUp();  // "Canvas background color"
  void Image1MouseDown(int x, int y);
  void Image1MouseUp(int x, int y);
  void BitBtn1Click();  // "Next >>"

  // Transparency page.
  void TabSheet2Show();
  void ApplyTransparency();
  void CheckBox1Click();  // "Transparent"
  void Label9Click();     // "Suck color"
  void Image2MouseMove(int x, int y);
  void Image2MouseUp(int x, int y);
  void TrackBar5Change();
  void SBTransAddClick();     // "Add Trans"
  void SBTransRemoveClick();  // "Remove Trans"
  void Image3MouseDown(int x, int y);
  void Image3MouseMove(int x, int y);
  void Image3MouseUp(int x, int y);
  // Owner drawing of the shape list's item `index` (also used by the alpha brush's shape list).
  void CBTransShapeDrawItem(QPainter& canvas, int index, const QRect& rect, bool focused);
  void BitBtn4Click();  // "<< Prev"
  void BitBtn2Click();  // "Next >>"

  // Colour depth page.
  void TabSheet3Show();
  void ComboBox2Change();
  void cbRemovealphaClick();
  void TBAlphaChange();
  void BitBtn5Click();  // "<< Prev"
  void BitBtn3Click();  // "Finish"

  // Paint page.
  void TabSheet4Show();
  void ComboBox3Change();
  void DrawZoomedIcon();
  void SBFill2Click();  // "Fill Color" (hidden): no tool
  void SBFill1Click();  // "Fill"
  void SBPenClick();    // "Draw"
  void TBAllowanceChange();
  void Image7MouseDown(int X, int Y);
  void Image7MouseMove(int X, int Y);
  void Image7MouseUp(int X, int Y);
  void Shape44MouseUp();   // the brush colour swatch
  void Image8MouseDown();  // the colour picker
  void Image8MouseMove();
  void Image8MouseUp();
  void TransImageClick();  // the transparent colour swatch
  void tbColorAlphaChange();
  void cbOpacityClick();  // "Only change opacity"
  void BitBtn6Click();    // "Next >>"
  void BitBtn7Click();    // "<< Prev"

  // Alpha adjustment.
  void BitBtn8Click();                     // "Alpha adjustment"
  void Image13MouseDown(QObject* picker);  // the background and shadow colour pickers
  void Image13MouseMove(QObject* picker);
  void Image13MouseUp(QObject* picker);
  void CBColorChange();
  // Owner drawing of the colour list's item `index`: filled with the colour its text names.
  void CBColorDrawItem(QPainter& canvas, int index, const QRect& rect, bool focused);
  void TrackBar4Change();
  void SBAlphaSetClick();    // "Erase"
  void SBAlphaClearClick();  // "Blend"
  void BitBtn9Click();       // "OK"
  void BitBtn10Click();      // "Cancel"

  // The screen cursors of the colour picker and the fill tool.
  static const QCursor& crGetC();
  static const QCursor& crFillC();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void connectControls();
  void loadSwatches();
  void setStatus(const QString& text);
  // The size box's text: the current width + "x" + height.
  void showSizeText();
  void syncUndoActions();
  void focusIVfocus();
  void paintRegionBlock(int x, int y);
  // Paints the alpha region at each icon pixel of `positions`, then recomputes once.
  void alphaToolsPaint(std::span<const Point> positions);
  bool penActive() const;
  bool fillActive() const;
  bool alphaToolActive() const;
  BrushShape transShape() const;
  BrushShape alphaShape() const;
  void setKeyColor(Color c);
  void showPickPreview(Color c);
  void setAlphaColors(Color background, Color shadow);
  void fillColorList(const std::vector<std::string>& items, int selected);
  Point globalOf(QWidget* w, int x, int y) const;

  struct Form;
  std::unique_ptr<Form> form_;

  UndoStore undo_;
  FloodFiller filler_;

  // Working images (see the data model of the editor).
  Bitmap SrcBmp, SrcMaskBmp, SrcViewBmp;
  Bitmap XorBmp, AndBmp;
  Bitmap AlphaXorBmp, AlphaAndBmp, AlphaRegionBmp, TransRegionBmp;
  bool HasAlpha = false;
  std::string drawingFileName_;
  double ZoomRate = 4.0;
  Color CanvasColor = 0xFFFFFF;
  int PanX = 0, PanY = 0;
  Bitmap BackgroundTile;
  int BitBtn7Tag = 0;
  std::int32_t Shape44Tag = 0xFFFFFF;
  int Image8Tag = 0, Image13Tag = 0, Image14Tag = 0;

  // Size page.
  bool panning_ = false;
  int panStartX_ = 0, panStartY_ = 0;

  // Transparency page. Image2 shows the fixed copy of the working colour image the page starts
  // from, Image3 the result, Image4 the magnifier.
  Color transKey_ = 0;
  bool image3Held_ = false;
  bool image3Busy_ = false;
  bool picking2_ = false;  // Image2 shows the colour-picker cursor
  Color pickPreview_ = 0;
  std::optional<Point> outline3_;
  std::optional<Point> region3At_;  // view point of the last block of a region stroke

  // Paint page.
  bool PaintMouseDown = false;
  bool InPaintMove = false;
  std::optional<Point> strokeAt_;         // icon pixel of the last brush position of the stroke
  std::int32_t shape44Color_ = 0xFFFFFF;  // the swatch's colour (-1 while "only change opacity")
  std::int32_t colourBeforeOpacity_ = 0xFFFFFF;
  Bitmap image12_;
  std::optional<HoverFootprint> hover_;
  bool overrideCursor_ = false;
  bool centred_ = false;

  // Alpha adjustment.
  Color shape5_ = 0xFFFFFF, shape6_ = 0x888888;

  std::array<Bitmap, 6> swatches_;
};

}  // namespace quorlen

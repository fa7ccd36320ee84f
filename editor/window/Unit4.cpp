/*
 * Runs a four-page icon dialog (size, transparency, colour depth, paint with an alpha adjustment
 * group) over shared images: SrcBmp, SrcMaskBmp and SrcViewBmp hold the picture read from the
 * source file, and XorBmp and AndBmp hold the working colour image and its mask. InitImagesClick
 * reads and prepares the source, and BitBtn1Click turns it into the working images at the chosen
 * size. A source whose alpha was adopted goes straight to the paint page; any other source goes
 * through the transparency page, which re-keys a fixed copy held in Image2. The paint page edits
 * the working images in place, saving each edit through undo_, and the depth page's BitBtn3Click
 * converts them and closes the dialog with result 1. BackgroundTile and CanvasColor are shared by
 * every page's rendering, and BitBtn7Tag records which page the paint page's back button returns
 * to.
 */
#include "editor/window/Unit4.h"

#include <stdexcept>

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>

#include "editor/alpha_adjust.h"
#include "editor/depth.h"
#include "editor/drawn_sizes.h"
#include "editor/preview.h"
#include "editor/sharpen.h"
#include "editor/size_page.h"
#include "editor/window/shape_item_delegate.h"
#include "messages/messages.h"
#include "platform/bmp_codec.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/qimage_view.h"
#include "platform/qt/window_services.h"  // ui(); the seam header itself is named like a form header
#include "ui_Unit4.h"

// The editor's pictures live in a static library, so their resource file is registered by hand.
static void InitEditorResources() { Q_INIT_RESOURCE(editor); }

namespace quorlen {
namespace {

// Status hint for the pen, the region tools and the alpha tools; IVfocusKeyDown gives the arrow,
// Space and Enter keys the behaviour it describes.
const char* const kDotHint =
    "Press Arrow Key to adjust cursor position. Press Space or Enter to draw dot.";
const char* const kFillHint =
    "Press Arrow Key to adjust cursor position. Press Space or Enter to fill color.";

// The swatch pictures in the order of the strip: Image5, Image9, ImageTrans1, Image10, Image12,
// Image11.
const char* const kSwatchFiles[6] = {":/editor/texture1.png",       ":/editor/texture2.png",
                                     ":/editor/tint_checker32.png", ":/editor/tint_checker16.png",
                                     ":/editor/grey_checker16.png", ":/editor/grey_checker32.png"};
// Index of Image12 in the swatch order. Its tile is the starting BackgroundTile and is also kept
// in image12_ for the brush swatch, whichever tile is chosen later.
constexpr int kImage12 = 4;

// Clears a flag when a handler leaves, also through an exception.
struct FlagGuard {
  bool& flag;
  // Sets the flag on entry and clears it in the destructor. A mouse-move handler tests the flag
  // first and returns when it is set, so a nested call made while one is already running is
  // skipped.
  explicit FlagGuard(bool& f) : flag(f) { flag = true; }
  ~FlagGuard() { flag = false; }
};

}  // namespace

// The form's controls and those made in code (the Undo and Redo actions, the resize timer), all
// reached as form_->Name.
struct TIconEditor::Form : Ui::IconEditor {
  // The two actions and the timer are created in the constructor with the dialog as their Qt
  // parent, so the dialog deletes them.
  QAction* MyUndo = nullptr;
  QAction* MyRedo = nullptr;
  QTimer* ResizeTimer = nullptr;

  // The background swatches in the order of the strip.
  std::array<PictureBox*, 6> swatches() const {
    // This order must match kSwatchFiles and the indices of swatches_, because loadSwatches and
    // ImageTrans1Click pair them up by position.
    return {Image5, Image9, ImageTrans1, Image10, Image12, Image11};
  }
};

const QCursor& TIconEditor::crGetC() {
  // Registers the resources before the QPixmap load; the cursor is built once, on the first call,
  // and shared by every later caller.
  InitEditorResources();
  static const QCursor cursor(QPixmap(":/editor/cursor_getc.png"), 2, 29);
  return cursor;
}

const QCursor& TIconEditor::crFillC() {
  InitEditorResources();
  static const QCursor cursor(QPixmap(":/editor/cursor_fillc.png"), 3, 29);
  return cursor;
}

TIconEditor::TIconEditor(QWidget* parent) : QDialog(parent), form_(std::make_unique<Form>()) {
  InitEditorResources();
  // setupUi creates every form control, so it has to run before anything below reaches f.
  form_->setupUi(this);
  auto& f = *form_;
  // Arial bold, 13 pixels high at the design resolution.
  QFont font("Arial");
  font.setPixelSize(13);
  font.setBold(true);
  setFont(font);

  // Undo and Redo act through two actions with their shortcuts; the buttons show them.
  f.MyUndo = new QAction("Undo", this);
  f.MyUndo->setObjectName("MyUndo");
  // The eventFilter stops ShortcutOverride events at the hidden edit box, so this shortcut still
  // reaches the action while IVfocus has the focus.
  f.MyUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  f.MyUndo->setToolTip("Ctrl + Z  Undo");
  // Starts disabled; syncUndoActions later copies UndoStore's flags onto it after each push, undo
  // and redo.
  f.MyUndo->setEnabled(false);
  f.MyRedo = new QAction("Redo", this);
  f.MyRedo->setObjectName("MyRedo");
  f.MyRedo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  f.MyRedo->setToolTip("Ctrl + Y  Redo");
  f.MyRedo->setEnabled(false);
  // Adding the actions to the dialog makes their shortcuts work while any of its child widgets has
  // the focus.
  addAction(f.MyUndo);
  addAction(f.MyRedo);
  // The buttons take their trigger, text and enabled state from the actions, so enabling an action
  // also enables its button.
  f.SpeedButton6->setDefaultAction(f.MyUndo);
  f.SpeedButton7->setDefaultAction(f.MyRedo);

  f.ResizeTimer = new QTimer(this);
  f.ResizeTimer->setObjectName("ResizeTimer");
  // Single-shot: FormResize restarts it on every resize event while the paint page is shown, so
  // ComboBox3Change runs only once, after resizing has paused for 700 ms.
  f.ResizeTimer->setSingleShot(true);
  f.ResizeTimer->setInterval(700);

  f.TrackBar2->setInvertedAppearance(true);  // 0 at the top, like the picture's rows
  f.TrackBar2->setInvertedControls(true);
  // Typed text never becomes a list item; the eventFilter also puts the current size back on Enter
  // and on focus loss.
  f.ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  // Starts on depth item 5; sessionChoices turns the item into bits through kDepthItemBits.
  f.ComboBox2->setCurrentIndex(5);
  // Long hints in the status bar are cut off rather than widening the window.
  f.StatusBar1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  f.StatusBar1->setMinimumWidth(1);
  f.ScrollBox1->setAlignment(Qt::AlignCenter);
  f.ScrollBox1->setBackgroundRole(QPalette::Button);

  // Speed button groups: at most one region tool; one tool of the paint page and the alpha group.
  auto* transGroup = new QButtonGroup(this);
  // A QButtonGroup is exclusive by default, so checking one region tool unchecks the other.
  transGroup->addButton(f.SBTransRemove);
  transGroup->addButton(f.SBTransAdd);
  auto* toolGroup = new QButtonGroup(this);
  // SBFill2 is the group's "no tool" state: SBFill2Click unsets the cursor and disables the tool
  // sliders, and while it is checked penActive, fillActive and alphaToolActive are all false, so
  // presses on Image7 paint nothing.
  for (auto* b : {f.SBFill1, f.SBPen, f.SBFill2, f.SBAlphaSet, f.SBAlphaClear, f.SBAlpha})
    toolGroup->addButton(b);
  f.SBFill2->setChecked(true);

  // The delegates draw the open lists; the event filter installed below draws the closed combo
  // boxes the same way.
  f.CBTransShape->setItemDelegate(new ShapeItemDelegate(f.CBTransShape));
  f.CBAlphaShape->setItemDelegate(new ShapeItemDelegate(f.CBAlphaShape));
  f.CBColor->setItemDelegate(new ColorItemDelegate(f.CBColor));
  for (QWidget* w : {static_cast<QWidget*>(f.CBTransShape), static_cast<QWidget*>(f.CBAlphaShape),
                     static_cast<QWidget*>(f.CBColor), static_cast<QWidget*>(f.IVfocus),
                     static_cast<QWidget*>(f.Label9), static_cast<QWidget*>(f.Label2)})
    w->installEventFilter(this);
  // The filter goes on the line edit because that is where typed keys and focus loss arrive; this
  // needs ComboBox1 to be editable in the form.
  f.ComboBox1->lineEdit()->installEventFilter(this);

  // Hidden and checked at start: InitImagesClick shows it only once the source's alpha has been
  // adopted, and cbRemoveTransClick ignores toggles while it is hidden.
  f.cbRemoveTrans->setVisible(false);
  f.cbRemoveTrans->setChecked(true);
  // Shown and enabled only while CheckBox1 is on.
  f.GroupBox6->setVisible(false);
  f.GroupBox6->setEnabled(false);
  f.Shape1->setDottedOutline(QColor(128, 0, 0));
  f.Label9Bar->setVisible(false);
  f.Image8->setImage(QImage(":/editor/picker.png"));
  f.Image13->setImage(QImage(":/editor/picker_small.png"));
  f.Image14->setImage(QImage(":/editor/picker_small.png"));
  // Repaints only the damaged rectangle r. QRect right and bottom are inclusive, so they gain 1 to
  // become Rect's exclusive edges; e.g. (10,20)-(59,69) becomes {10, 20, 60, 70}, a 50 x 50 part
  // rendered by RenderZoomedView.
  f.Image7->setRenderer([this](QPainter& painter, const QRect& r) {
    painter.drawImage(
        r.topLeft(),
        toOpaqueQImage(RenderZoomedView({r.left(), r.top(), r.right() + 1, r.bottom() + 1})));
  });

  // Must run before the next two lines, which read swatches_.
  loadSwatches();
  BackgroundTile = swatches_[kImage12];
  image12_ = swatches_[kImage12];
  f.TransImage->setPicture(BackgroundTile);
  f.TransImage->setStretch(true);
  f.Shape44->setPicture(Bitmap(16, 16, PixelFormat::Pf24));
  // Pre-sized to the magnifier size in 24 bits, so RenderMagnifier only clears it instead of
  // reallocating.
  f.Image4->setPicture(Bitmap(kMagnifierSide, kMagnifierSide, PixelFormat::Pf24));
  setKeyColor(0);
  setAlphaColors(kAlphaDefaultBackground, kAlphaDefaultShadow);
  // Draws the brush swatch once with the starting colour and alpha.
  tbColorAlphaChange();

  // Connections come last, so the setChecked and setValue calls above do not start any handlers.
  connectControls();
  setActivePage(TabSheet1);
}

TIconEditor::~TIconEditor() {
  // Balances a picker's setOverrideCursor when the dialog is destroyed in the middle of a pick.
  if (overrideCursor_) QApplication::restoreOverrideCursor();
}

void TIconEditor::loadSwatches() {
  const auto boxes = form_->swatches();
  for (int i = 0; i < 6; ++i) {
    // Each swatch is converted to 24 bits when loaded.
    swatches_[i] = fromQImage(QImage(kSwatchFiles[i]), PixelFormat::Pf24);
    boxes[i]->setPicture(swatches_[i]);
    boxes[i]->setStretch(true);
  }
}

void TIconEditor::connectControls() {
  auto& f = *form_;
  connect(f.MyUndo, &QAction::triggered, this, [this] { MyUndoExecute(); });
  connect(f.MyRedo, &QAction::triggered, this, [this] { MyRedoExecute(); });
  connect(f.ResizeTimer, &QTimer::timeout, this, [this] { ResizeTimerTimer(); });
  // Each lambda captures its own box, so ImageTrans1Click learns which swatch was clicked.
  for (PictureBox* box : f.swatches())
    connect(box, &PictureBox::clicked, this, [this, box] { ImageTrans1Click(box); });

  // Size page.
  connect(f.TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  connect(f.TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
  connect(f.cbWeqH, &QCheckBox::toggled, this, [this] { cbWeqHClick(); });
  connect(f.cbStretch, &QCheckBox::toggled, this, [this] { cbStretchClick(); });
  connect(f.cbSmooth, &QCheckBox::toggled, this, [this] { cbSmoothClick(); });
  connect(f.cbKeepProportions, &QCheckBox::toggled, this, [this] { cbKeepProportionsClick(); });
  connect(f.cbRemoveTrans, &QCheckBox::toggled, this, [this] { cbRemoveTransClick(); });
  // activated is emitted only for a user's choice, so setCurrentIndex and setEditText elsewhere do
  // not resize the icon.
  connect(f.ComboBox1, &QComboBox::activated, this, [this](int i) { ComboBox1Change(i); });
  connect(f.Image1, &PictureBox::doubleClicked, this, [this] { Image1DblClick(); });
  connect(f.Image1, &PictureBox::mouseDown, this,
          [this](Qt::MouseButton, int x, int y) { Image1MouseDown(x, y); });
  connect(f.Image1, &PictureBox::mouseUp, this,
          [this](Qt::MouseButton, int x, int y) { Image1MouseUp(x, y); });
  // Both the Shape2 box and Label2 (through the eventFilter) open the canvas colour chooser.
  connect(f.Shape2, &PictureBox::mouseUp, this, [this] { Label2MouseUp(); });
  connect(f.InitImages, &QPushButton::clicked, this, [this] { InitImagesClick(); });
  connect(f.BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });

  // Transparency page.
  connect(f.CheckBox1, &QCheckBox::toggled, this, [this] { CheckBox1Click(); });
  connect(f.Image2, &PictureBox::mouseMove, this, [this](int x, int y) { Image2MouseMove(x, y); });
  connect(f.Image2, &PictureBox::mouseUp, this,
          [this](Qt::MouseButton, int x, int y) { Image2MouseUp(x, y); });
  connect(f.TrackBar5, &QSlider::valueChanged, this, [this] { TrackBar5Change(); });
  connect(f.SBTransAdd, &QToolButton::clicked, this, [this] { SBTransAddClick(); });
  connect(f.SBTransRemove, &QToolButton::clicked, this, [this] { SBTransRemoveClick(); });
  connect(f.Image3, &PictureBox::mouseDown, this,
          [this](Qt::MouseButton, int x, int y) { Image3MouseDown(x, y); });
  connect(f.Image3, &PictureBox::mouseMove, this, [this](int x, int y) { Image3MouseMove(x, y); });
  connect(f.Image3, &PictureBox::mouseUp, this,
          [this](Qt::MouseButton, int x, int y) { Image3MouseUp(x, y); });
  connect(f.BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(f.BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

  // Colour depth page.
  connect(f.ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
  connect(f.cbRemovealpha, &QCheckBox::toggled, this, [this] { cbRemovealphaClick(); });
  connect(f.TBAlpha, &QSlider::valueChanged, this, [this] { TBAlphaChange(); });
  connect(f.BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
  connect(f.BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });

  // Paint page.
  connect(f.ComboBox3, &QComboBox::activated, this, [this] { ComboBox3Change(); });
  connect(f.SBFill1, &QToolButton::clicked, this, [this] { SBFill1Click(); });
  connect(f.SBPen, &QToolButton::clicked, this, [this] { SBPenClick(); });
  connect(f.TBAllowance, &QSlider::valueChanged, this, [this] { TBAllowanceChange(); });
  connect(f.Image7, &PictureBox::mouseDown, this,
          [this](Qt::MouseButton, int x, int y) { Image7MouseDown(x, y); });
  connect(f.Image7, &PictureBox::mouseMove, this, [this](int x, int y) { Image7MouseMove(x, y); });
  connect(f.Image7, &PictureBox::mouseUp, this,
          [this](Qt::MouseButton, int x, int y) { Image7MouseUp(x, y); });
  // The second press of a double-click paints like any press.
  connect(f.Image7, &PictureBox::doubleClicked, this,
          [this](Qt::MouseButton, int x, int y) { Image7MouseDown(x, y); });
  connect(f.Shape44, &PictureBox::mouseUp, this, [this] { Shape44MouseUp(); });
  connect(f.Image8, &PictureBox::mouseDown, this, [this] { Image8MouseDown(); });
  connect(f.Image8, &PictureBox::mouseMove, this, [this] { Image8MouseMove(); });
  connect(f.Image8, &PictureBox::mouseUp, this, [this] { Image8MouseUp(); });
  connect(f.TransImage, &PictureBox::clicked, this, [this] { TransImageClick(); });
  connect(f.tbColorAlpha, &QSlider::valueChanged, this, [this] { tbColorAlphaChange(); });
  // The palette and dither check boxes re-render the depth preview with the new PaletteOptions.
  connect(f.cbAdaptivePalette, &QCheckBox::toggled, this, [this] { ComboBox2Change(); });
  connect(f.cbDither, &QCheckBox::toggled, this, [this] { ComboBox2Change(); });
  connect(f.cbOpacity, &QCheckBox::toggled, this, [this] { cbOpacityClick(); });
  connect(f.BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
  connect(f.BitBtn7, &QPushButton::clicked, this, [this] { BitBtn7Click(); });

  // Alpha adjustment.
  connect(f.BitBtn8, &QPushButton::clicked, this, [this] { BitBtn8Click(); });
  // Both pickers share these handlers; the captured pointer tells them apart (Image13 picks the
  // background, Image14 the shadow).
  for (PictureBox* picker : {f.Image13, f.Image14}) {
    connect(picker, &PictureBox::mouseDown, this, [this, picker] { Image13MouseDown(picker); });
    connect(picker, &PictureBox::mouseMove, this, [this, picker] { Image13MouseMove(picker); });
    connect(picker, &PictureBox::mouseUp, this, [this, picker] { Image13MouseUp(picker); });
  }
  connect(f.CBColor, &QComboBox::activated, this, [this] { CBColorChange(); });
  connect(f.TrackBar4, &QSlider::valueChanged, this, [this] { TrackBar4Change(); });
  connect(f.SBAlphaSet, &QToolButton::clicked, this, [this] { SBAlphaSetClick(); });
  connect(f.SBAlphaClear, &QToolButton::clicked, this, [this] { SBAlphaClearClick(); });
  connect(f.BitBtn9, &QPushButton::clicked, this, [this] { BitBtn9Click(); });
  connect(f.BitBtn10, &QPushButton::clicked, this, [this] { BitBtn10Click(); });
}

// The frame: pages, swatches, keyboard cursor, undo.

void TIconEditor::setActivePage(Page page) {
  // Page values sit one above the tab indices; activePage adds the 1 back.
  form_->PageControl1->setCurrentIndex(int(page) - 1);
  // Runs the page's Show handler here, since setting the index does not call it.
  switch (page) {
    case TabSheet1: TabSheet1Show(); break;
    case TabSheet2: TabSheet2Show(); break;
    case TabSheet3: TabSheet3Show(); break;
    case TabSheet4: TabSheet4Show(); break;
  }
}

TIconEditor::Page TIconEditor::activePage() const {
  return Page(form_->PageControl1->currentIndex() + 1);
}

// Also deletes whatever undo files that prefix already had (indices 0..1023).
void TIconEditor::setSrcFileName(const std::string& name) { undo_.SetPrefix(name); }

void TIconEditor::setStatus(const QString& text) { form_->StatusBar1->setText(text); }
QString TIconEditor::statusText() const { return form_->StatusBar1->text(); }

const Bitmap& TIconEditor::resultView() const { return form_->Image3->picture(); }
const Bitmap& TIconEditor::magnifierView() const { return form_->Image4->picture(); }
const Bitmap& TIconEditor::depthPreview() const { return form_->Image6->picture(); }
const Bitmap& TIconEditor::brushSwatch() const { return form_->Shape44->picture(); }

void TIconEditor::focusIVfocus() { form_->IVfocus->setFocus(); }

Point TIconEditor::globalOf(QWidget* w, int x, int y) const {
  // Widget-local coordinates to screen coordinates, for placing the pointer on a picture.
  const QPoint g = w->mapToGlobal(QPoint(x, y));
  return {g.x(), g.y()};
}

void TIconEditor::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TIconEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Centres the dialog on its screen once, at the first show, and only when it has no parent;
  // screen() can be null, which leaves it where it is.
  if (!centred_ && !parentWidget() && screen()) {
    move(screen()->availableGeometry().center() - rect().center());
    centred_ = true;
  }
  // The pages are laid out now; place what depends on their sizes.
  if (activePage() == TabSheet1) TabSheet1Show();
  if (activePage() == TabSheet3) TabSheet3Show();
}

void TIconEditor::FormResize() {
  // Only the paint page depends on the window size, through the zoom chosen for the viewport.
  if (activePage() == TabSheet4) form_->ResizeTimer->start();
}

void TIconEditor::ResizeTimerTimer() {
  form_->ResizeTimer->stop();
  ComboBox3Change();
}

void TIconEditor::ImageTrans1Click(QObject* swatch) {
  const auto boxes = form_->swatches();
  for (int i = 0; i < 6; ++i) {
    // A null or unknown sender keeps the current tile, but the current page below is still
    // redrawn.
    if (swatch && swatch == boxes[i]) {
      BackgroundTile = swatches_[i];
      form_->TransImage->setPicture(BackgroundTile);
      break;
    }
  }
  // Each page redraws with the tile: paint redraws the zoomed icon, depth re-renders its preview,
  // transparency re-keys; the size page does not draw the tile.
  switch (activePage()) {
    case TabSheet4: DrawZoomedIcon(); break;
    case TabSheet3: ComboBox2Change(); break;
    case TabSheet2: ApplyTransparency(); break;
    case TabSheet1: break;
  }
}

void TIconEditor::IVfocusKeyDown(int key) {
  Point p = ui().pointerPosition();
  // Each arrow key moves the pointer one pixel; Space and Enter click at the pointer instead,
  // which lets the tools be used from the keyboard.
  switch (key) {
    case Qt::Key_Left: --p.x; break;
    case Qt::Key_Right: ++p.x; break;
    case Qt::Key_Up: --p.y; break;
    case Qt::Key_Down: ++p.y; break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: ui().clickAtPointer(); return;
    default: return;
  }
  ui().setPointerPosition(p);
}

void TIconEditor::MyUndoExecute() {
  // Undo and Redo act only on the paint page; elsewhere the shortcuts do nothing.
  if (activePage() == TabSheet4) UndoStep();
}

void TIconEditor::MyRedoExecute() {
  if (activePage() == TabSheet4) RedoStep();
}

void TIconEditor::syncUndoActions() {
  form_->MyUndo->setEnabled(undo_.UndoEnabled());
  form_->MyRedo->setEnabled(undo_.RedoEnabled());
}

void TIconEditor::PushUndo() {
  // Called before each paint-page edit: a fill press, a pen press and the opening of the alpha
  // group. A pen drag saves nothing more, so a whole stroke is undone in one step.
  undo_.PushUndo(XorBmp, AndBmp);
  syncUndoActions();
}

void TIconEditor::UndoStep() {
  // The result is ignored: the images stay as they were when no state could be loaded, and the
  // redraw shows them either way.
  undo_.UndoStep(XorBmp, AndBmp);
  syncUndoActions();
  DrawZoomedIcon();
}

void TIconEditor::RedoStep() {
  undo_.RedoStep(XorBmp, AndBmp);
  syncUndoActions();
  DrawZoomedIcon();
}

bool TIconEditor::eventFilter(QObject* watched, QEvent* event) {
  auto& f = *form_;
  if (watched == f.IVfocus) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Space:
        case Qt::Key_Return:
        // Consuming these keys keeps the hidden edit box from moving its caret or typing while
        // they move and click the pointer.
        case Qt::Key_Enter: IVfocusKeyDown(key); return true;
        default: break;
      }
    }
    // Ctrl+Z and Ctrl+Y belong to the Undo and Redo actions, not to the hidden edit box.
    if (event->type() == QEvent::ShortcutOverride) {
      auto* k = static_cast<QKeyEvent*>(event);
      // Ctrl+Y is also tested by hand because the platform's standard Redo sequence need not
      // include it.
      if (k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo) ||
          (k->modifiers() == Qt::ControlModifier && k->key() == Qt::Key_Y))
        return true;
    }
    return false;
  }
  if (watched == f.ComboBox1->lineEdit()) {
    // Typed sizes are not applied: letters are dropped, and Enter or leaving the box puts the
    // current size back, so the box never shows a size the icon does not have.
    if (event->type() == QEvent::KeyPress) {
      auto* k = static_cast<QKeyEvent*>(event);
      if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        showSizeText();
        return true;
      }
      // A key with text is swallowed when ComboBox1KeyPress refuses its first character; keys
      // without text, such as Backspace or arrows, go on to the edit.
      if (!k->text().isEmpty() && !ComboBox1KeyPress(k->text().at(0))) return true;
    } else if (event->type() == QEvent::FocusOut) {
      showSizeText();
    }
    return false;
  }
  if (watched == f.Label9 && event->type() == QEvent::MouseButtonRelease) {
    Label9Click();
    return true;
  }
  if (watched == f.Label2 && event->type() == QEvent::MouseButtonRelease) {
    Label2MouseUp();
    return true;
  }
  if (event->type() == QEvent::Paint &&
      (watched == f.CBTransShape || watched == f.CBAlphaShape || watched == f.CBColor)) {
    // The closed lists show their item drawn like the open list does.
    auto* combo = static_cast<QComboBox*>(watched);
    // The frame and arrow are drawn by the style with the edit field left empty, then the item is
    // drawn over that field by the same routine the open list uses.
    QStylePainter painter(combo);
    QStyleOptionComboBox opt;
    opt.initFrom(combo);
    // Drawn as a non-editable combo box, so the style paints no text field.
    opt.editable = false;
    opt.frame = true;
    opt.subControls = QStyle::SC_All;
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect r = combo->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                   QStyle::SC_ComboBoxEditField, combo);
    // With no current item (index -1) only the frame and arrow are drawn.
    if (combo->currentIndex() >= 0) {
      const QColor bg = combo->palette().base().color();
      if (combo == f.CBColor)
        DrawColorItem(painter, r, combo->currentText(), combo->hasFocus(), bg);
      else
        DrawShapeItem(painter, r, combo->currentText(), combo->hasFocus(), bg);
    }
    // Returning true skips the combo box's own paint, which would draw over the item.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

// Size page.

void TIconEditor::TabSheet1Show() {
  auto& f = *form_;
  setWindowTitle("Adjust Icon Size");
  setStatus("Adjust Icon Size");
  // Centres the largest 256 x 256 icon area in Panel6, moved right and down by the slider
  // thickness plus a 5-pixel gap; e.g. Panel6 400 wide with TrackBar2 30 wide gives left = 72 + 35
  // = 107.
  const int left = (f.Panel6->width() - 256) / 2 + f.TrackBar2->width() + 5;
  const int top = (f.Panel6->height() - 256) / 2 + f.TrackBar1->height() + 5;
  f.Image1->move(left, top);
  // The width slider runs along the image's top edge and the height slider along its left edge,
  // each 5 pixels away.
  f.TrackBar1->setGeometry(left - 7, top - f.TrackBar1->height() - 5, 273, f.TrackBar1->height());
  f.TrackBar2->setGeometry(left - f.TrackBar2->width() - 5, top - 7, f.TrackBar2->width(), 273);
  f.Lim1height->move(f.TrackBar2->x() - 10, f.TrackBar2->y() + f.TrackBar2->height() + 5);
  f.Lim1width->move(f.TrackBar1->x() + f.TrackBar1->width() + 5, f.TrackBar1->y());
}

void TIconEditor::InitImagesClick() {
  auto& f = *form_;
  // Once the alpha has been adopted (HasAlpha), later calls skip rereading and only recompose and
  // reset the size; cbRemoveTransClick clears HasAlpha to force a fresh read.
  if (!HasAlpha) {
    BmpResult read = readBmpFile(srcFileName());
    // An unreadable file throws out of the handler; the caller of the dialog has to catch it.
    if (!read.bitmap) throw std::runtime_error(messages::cannotOpenFile(srcFileName()));
    SrcBmp = std::move(*read.bitmap);
    // The pages work on 24- and 32-bit pixels; a palette or 16-bit file is widened first.
    if (SrcBmp.format() != PixelFormat::Pf24 && SrcBmp.format() != PixelFormat::Pf32)
      SrcBmp.setFormat(PixelFormat::Pf24);
    // cbRemoveTrans decides whether the alpha is identified automatically.
    const bool adopted = DetectSourceAlpha(SrcBmp, SrcMaskBmp, f.cbRemoveTrans->isChecked());
    // An empty 32-bit XorBmp gives the working image its 32-bit format when BitBtn1Click builds
    // it.
    if (SrcBmp.format() == PixelFormat::Pf32) XorBmp = Bitmap(0, 0, PixelFormat::Pf32);
    if (adopted) {
      // From here on, BitBtn1Click skips the transparency page, and the check box is shown so the
      // user can reject the alpha.
      HasAlpha = true;
      f.cbRemoveTrans->setVisible(true);
    }
  }
  SrcViewBmp = Bitmap(SrcBmp.width(), SrcBmp.height(), SrcBmp.format());
  ComposeSource(SrcBmp, SrcMaskBmp, CanvasColor, SrcViewBmp);
  // Unchecked before the sliders are set, or with W=H on the width would be copied into the
  // height; e.g. a 48 x 32 source would end up 32 x 32.
  if (SrcBmp.width() != SrcBmp.height()) f.cbWeqH->setChecked(false);
  // setValue emits valueChanged only when the value changes, and then ShowSizePreview runs with
  // the old pan; the reset pan is drawn by the explicit call below.
  f.TrackBar1->setValue(SrcBmp.width());
  f.TrackBar2->setValue(SrcBmp.height());
  PanX = 0;
  PanY = 0;
  ShowSizePreview();
}

void TIconEditor::ShowSizePreview() {
  auto& f = *form_;
  const int W = f.TrackBar1->value(), H = f.TrackBar2->value();
  showSizeText();
  f.Lim1width->setText(QString("Width: %1").arg(W));
  f.Lim1height->setText(QString("Height: %1").arg(H));
  // The preview box takes the icon's exact size.
  f.Image1->resize(W, H);
  f.Shape2->setColor(CanvasColor);
  f.BitBtn1->setEnabled(SizeAllowsNext(W, H));
  Bitmap& preview = f.Image1->picture();
  // An empty preview when no source is loaded or a side is 0.
  if (SrcBmp.empty() || W <= 0 || H <= 0) {
    preview = Bitmap();
  } else {
    // Recomposed each time because CanvasColor may have changed since the last call.
    ComposeSource(SrcBmp, SrcMaskBmp, CanvasColor, SrcViewBmp);
    SizeChoice choice{W,    H,    f.cbStretch->isChecked(),        f.cbSmooth->isChecked(),
                      PanX, PanY, f.cbKeepProportions->isChecked()};
    RenderSizePreview(SrcViewBmp, choice, CanvasColor, preview);
  }
  f.Image1->refresh();
}

void TIconEditor::showSizeText() {
  const int W = form_->TrackBar1->value(), H = form_->TrackBar2->value();
  // E.g. a 48-wide, 32-high icon shows "48x32".
  form_->ComboBox1->setEditText(QString("%1x%2").arg(W).arg(H));
}

void TIconEditor::TrackBar1Change() {
  // The mirrored setValue calls TrackBar2Change, which sets this slider to the same value; an
  // unchanged value emits nothing, so the pair does not recurse.
  if (form_->cbWeqH->isChecked()) form_->TrackBar2->setValue(form_->TrackBar1->value());
  ShowSizePreview();
}

void TIconEditor::TrackBar2Change() {
  if (form_->cbWeqH->isChecked()) form_->TrackBar1->setValue(form_->TrackBar2->value());
  ShowSizePreview();
}

// Turning W=H on makes the height equal to the width at once.
void TIconEditor::cbWeqHClick() { TrackBar1Change(); }

void TIconEditor::ComboBox1Change(int index) {
  static const int kSizes[6] = {16, 32, 48, 64, 128, 256};
  // Items 0..5 give 16, 32, 48, 64, 128, 256; e.g. item 2 gives 48 x 48. Any other index is
  // ignored.
  if (index < 0 || index > 5) return;
  form_->TrackBar2->setValue(kSizes[index]);
  form_->TrackBar1->setValue(kSizes[index]);
}

bool TIconEditor::ComboBox1KeyPress(QChar key) {
  const int code = key.unicode();
  // false for character codes 61..127, which the eventFilter then swallows; every other character
  // is let through.
  return !(code >= 61 && code <= 127);
}

void TIconEditor::cbStretchClick() {
  ShowSizePreview();
  // Smoothing and keeping proportions mean something only while stretching.
  form_->cbSmooth->setEnabled(form_->cbStretch->isChecked());
  form_->cbKeepProportions->setEnabled(form_->cbStretch->isChecked());
}

void TIconEditor::cbSmoothClick() { ShowSizePreview(); }

void TIconEditor::cbKeepProportionsClick() { ShowSizePreview(); }

void TIconEditor::cbRemoveTransClick() {
  // Toggles while hidden (before any alpha has been adopted) are ignored.
  if (form_->cbRemoveTrans->isHidden()) return;
  // Clearing HasAlpha makes InitImagesClick reread the file and run the detection again with the
  // new check state.
  HasAlpha = false;
  InitImagesClick();
}

void TIconEditor::Image1DblClick() {
  // A cancelled chooser keeps the old colour; the preview is redrawn in both cases.
  if (auto c = ui().chooseColor(CanvasColor)) CanvasColor = *c;
  ShowSizePreview();
}

void TIconEditor::Label2MouseUp() {
  // The chooser starts from the source's top-left pixel when a source is loaded.
  const Color preset = SrcBmp.empty() ? CanvasColor : SrcBmp.pixel(0, 0);
  if (auto c = ui().chooseColor(preset)) CanvasColor = *c;
  ShowSizePreview();
}

void TIconEditor::Image1MouseDown(int x, int y) {
  panning_ = true;
  panStartX_ = x;
  panStartY_ = y;
}

void TIconEditor::Image1MouseUp(int x, int y) {
  // Panning applies only to an unstretched source. E.g. pan (0,0), press (10,10) and release
  // (30,5) give (20,-5), then limited by PanStep.
  if (panning_ && !form_->cbStretch->isChecked()) {
    const Point p = PanStep({PanX, PanY}, {panStartX_, panStartY_}, {x, y}, SrcBmp.width(),
                            SrcBmp.height(), form_->TrackBar1->value(), form_->TrackBar2->value());
    PanX = p.x;
    PanY = p.y;
  }
  ShowSizePreview();
  // Cleared after the redraw, so a release without a press on Image1 never pans.
  panning_ = false;
}

void TIconEditor::BitBtn1Click() {
  auto& f = *form_;
  const int W = f.TrackBar1->value(), H = f.TrackBar2->value();
  // Nothing happens without a source or with a zero side.
  if (!SizeAllowsNext(W, H) || SrcBmp.empty()) return;
  ComposeSource(SrcBmp, SrcMaskBmp, CanvasColor, SrcViewBmp);
  const SizeChoice choice{W,    H,    f.cbStretch->isChecked(),        f.cbSmooth->isChecked(),
                          PanX, PanY, f.cbKeepProportions->isChecked()};
  const bool drawn =
      MakeDrawnWorkingImages(drawingFileName_, SrcBmp, SrcMaskBmp, SrcViewBmp,
                             f.cbRemoveTrans->isChecked(), CanvasColor, choice, XorBmp, AndBmp);
  // Sharpening runs only when MakeDrawnWorkingImages returns false, the check box is on, the
  // source is stretched and SharpensSize accepts the two sizes.
  if (!drawn && f.cbSharpen->isChecked() && choice.stretch &&
      SharpensSize(W, H, SrcBmp.width(), SrcBmp.height()))
    SharpenVisible(XorBmp, AndBmp);
  if (HasAlpha) {
    // A source with adopted alpha skips the transparency page; BitBtn7Tag = 1 makes the paint
    // page's back button return to the size page.
    BitBtn7Tag = 1;
    setActivePage(TabSheet4);
    DrawZoomedIcon();
    return;
  }
  // The transparency page starts from a fixed copy of the working colour image.
  CopyBitmap(f.Image2->picture(), XorBmp);
  f.Image2->resize(W, H);
  // Centres Image2 inside the Shape3 frame.
  f.Image2->move(f.Shape3->x() + (f.Shape3->width() - W) / 2,
                 f.Shape3->y() + (f.Shape3->height() - H) / 2);
  f.Image2->refresh();
  // A fresh all-0 region: every pixel follows the key colour until the region tools paint it.
  TransRegionBmp = MakeMask(W, H, 0);
  ApplyTransparency();
  setActivePage(TabSheet2);
}

// Transparency page.

void TIconEditor::TabSheet2Show() {
  setWindowTitle("Select Transparent Color");
  setStatus("Select transparent color.");
}

void TIconEditor::setKeyColor(Color c) {
  transKey_ = c;
  form_->Shape1->setColor(c);
}

void TIconEditor::ApplyTransparency() {
  auto& f = *form_;
  const Bitmap& source = f.Image2->picture();
  Bitmap& view = f.Image3->picture();
  // The view is rebuilt at Image3's size each time, which also removes any inverted brush outline
  // drawn on it.
  view = Bitmap(f.Image3->width(), f.Image3->height(), PixelFormat::Pf24);
  if (!source.empty()) {
    const TransparencyChoice choice{f.CheckBox1->isChecked(), transKey_, f.TrackBar5->value()};
    // Qualified to reach the free function of the same name rather than this member.
    quorlen::ApplyTransparency(source, TransRegionBmp, choice, XorBmp, AndBmp);
    RenderTransparencyView(view, BackgroundTile, XorBmp, AndBmp);
  } else {
    TileBackground(view, BackgroundTile);
  }
  // The new view has no outline on it, so the next hover must not invert the old position back.
  outline3_.reset();
  f.Image3->refresh();
}

void TIconEditor::CheckBox1Click() {
  auto& f = *form_;
  const bool on = f.CheckBox1->isChecked();
  f.Shape1->setEnabled(on);
  f.Label9->setEnabled(on);
  f.Label9Bar->setVisible(on);
  f.TrackBar5->setEnabled(on);
  if (on) {
    const Bitmap& source = f.Image2->picture();
    // The key starts as the source's top-left pixel, black when there is no source.
    setKeyColor(source.empty() ? 0 : source.pixel(0, 0));
    showPickPreview(transKey_);
    f.Image2->setCursor(crGetC());
    picking2_ = true;
    // Moves the pointer onto Image2's corner, ready for picking.
    Label9Click();
  } else {
    f.Image2->unsetCursor();
    picking2_ = false;
  }
  f.GroupBox6->setVisible(on);
  f.GroupBox6->setEnabled(on);
  ApplyTransparency();
}

void TIconEditor::showPickPreview(Color c) {
  // A bar under the caption, so that the caption stays readable whatever the colour.
  form_->Label9Bar->setColor(c);
  pickPreview_ = c;
}

void TIconEditor::Label9Click() { ui().setPointerPosition(globalOf(form_->Image2, 0, 0)); }

void TIconEditor::Image2MouseMove(int x, int y) {
  auto& f = *form_;
  // While picking, the preview bar follows the screen pixel under the pointer, so it shows the
  // colour as displayed.
  if (picking2_) showPickPreview(ui().screenPixel(ui().pointerPosition()));
  const Bitmap& source = f.Image2->picture();
  if (source.empty()) return;
  // Image2 holds the W x H icon and the sliders hold W and H, so the point normally comes out as
  // (x, y); e.g. x = 10 with 32 and 32 gives 10.
  const Point m = MagnifierPoint(x, y, source.width(), source.height(), f.TrackBar1->value(),
                                 f.TrackBar2->value());
  RenderMagnifier(source, m.x, m.y, f.Image4->picture());
  f.Image4->refresh();
}

void TIconEditor::Image2MouseUp(int, int) {
  // The key is the screen colour under the pointer at release.
  if (picking2_) setKeyColor(ui().screenPixel(ui().pointerPosition()));
  ApplyTransparency();
}

void TIconEditor::TrackBar5Change() { ApplyTransparency(); }

void TIconEditor::SBTransAddClick() {
  auto& f = *form_;
  f.Image3->setCursor(Qt::CrossCursor);
  // The hidden edit takes the focus so that the arrow, Space and Enter keys drive the tool.
  focusIVfocus();
  f.SBTransAdd->setChecked(true);
  setStatus(kDotHint);
  // The pointer starts at the centre of the result view.
  ui().setPointerPosition(globalOf(f.Image3, f.Image3->width() / 2, f.Image3->height() / 2));
}

void TIconEditor::SBTransRemoveClick() {
  auto& f = *form_;
  f.Image3->setCursor(Qt::CrossCursor);
  focusIVfocus();
  f.SBTransRemove->setChecked(true);
  setStatus(kDotHint);
  ui().setPointerPosition(globalOf(f.Image3, f.Image3->width() / 2, f.Image3->height() / 2));
}

BrushShape TIconEditor::transShape() const {
  return form_->CBTransShape->currentIndex() == 0 ? BrushShape::Square : BrushShape::Circle;
}

BrushShape TIconEditor::alphaShape() const {
  return form_->CBAlphaShape->currentIndex() == 0 ? BrushShape::Square : BrushShape::Circle;
}

void TIconEditor::paintRegionBlock(int x, int y) {
  auto& f = *form_;
  int value;
  // SBTransAdd writes 0 (follow the key colour) and SBTransRemove writes 255 (forced opaque); with
  // neither checked nothing is painted.
  if (f.SBTransAdd->isChecked())
    value = 0;
  else if (f.SBTransRemove->isChecked())
    value = 255;
  else
    return;
  if (TransRegionBmp.empty()) return;
  const Bitmap& view = f.Image3->picture();
  const Bitmap& source = f.Image2->picture();
  // Converts view coordinates to icon pixels: e.g. a 300 x 300 view and a 32 x 32 icon give the
  // offset (134,134), so a click at (150,140) paints icon pixel (16,6).
  const Point off = CentredOffset(view.width(), view.height(), source.width(), source.height());
  PaintBrushShape(TransRegionBmp, x - off.x, y - off.y, f.TBTransSize->value(), transShape(),
                  std::uint8_t(value));
}

void TIconEditor::Image3MouseDown(int x, int y) {
  image3Held_ = true;
  paintRegionBlock(x, y);
  // Remembered so that a drag continues its line from the press point.
  region3At_ = Point{x, y};
  ApplyTransparency();
}

void TIconEditor::Image3MouseMove(int x, int y) {
  if (image3Busy_) return;
  FlagGuard busy(image3Busy_);
  auto& f = *form_;
  if (f.SBTransAdd->isChecked() || f.SBTransRemove->isChecked()) {
    if (image3Held_) {
      // Blocks along the whole way from the last one, as the paint page's strokes.
      const std::vector<Point> line = StrokeLine(region3At_.value_or(Point{x, y}), {x, y});
      for (std::size_t i = region3At_ ? 1 : 0; i < line.size(); ++i)
        paintRegionBlock(line[i].x, line[i].y);
      region3At_ = Point{x, y};
      ApplyTransparency();
    } else {
      const int s = f.TBTransSize->value();
      Bitmap& view = f.Image3->picture();
      // Inverting the old outline a second time restores those pixels before the new outline is
      // inverted, so only one outline is ever on the view.
      if (outline3_) InvertBrushShape(view, outline3_->x, outline3_->y, s, transShape());
      outline3_ = Point{x, y};
      InvertBrushShape(view, x, y, s, transShape());
      f.Image3->refresh();
    }
  }
  const Bitmap& source = f.Image2->picture();
  if (source.empty()) return;
  const Point m = MagnifierPoint(x, y, source.width(), source.height(), f.TrackBar1->value(),
                                 f.TrackBar2->value());
  // The magnifier reads the result view, outline included, at that point.
  RenderMagnifier(f.Image3->picture(), m.x, m.y, f.Image4->picture());
  f.Image4->refresh();
}

void TIconEditor::Image3MouseUp(int, int) {
  image3Held_ = false;
  // The next press starts a new line instead of joining this one.
  region3At_.reset();
  if (form_->SBTransAdd->isChecked() || form_->SBTransRemove->isChecked()) focusIVfocus();
}

void TIconEditor::CBTransShapeDrawItem(QPainter& canvas, int index, const QRect& rect,
                                       bool focused) {
  auto* list = form_->CBTransShape;
  DrawShapeItem(canvas, rect, list->itemText(index), focused, list->palette().base().color());
}

void TIconEditor::BitBtn4Click() { setActivePage(TabSheet1); }

void TIconEditor::BitBtn2Click() {
  // BitBtn7Tag = 2 makes the paint page's back button return to the transparency page.
  BitBtn7Tag = 2;
  setActivePage(TabSheet4);
}

// Colour depth page.

void TIconEditor::TabSheet3Show() {
  auto& f = *form_;
  setWindowTitle("Set Icon Color Bits");
  setStatus("Set icon color bits.");
  // Centres the 256 x 256 preview in Panel11.
  f.Image6->setGeometry((f.Panel11->width() - 256) / 2, (f.Panel11->height() - 256) / 2, 256, 256);
}

int TIconEditor::selectedDepth() const { return form_->ComboBox2->currentIndex(); }
int TIconEditor::opacityThreshold() const { return form_->TBAlpha->value(); }
PaletteOptions TIconEditor::paletteOptions() const {
  return {form_->cbAdaptivePalette->isChecked(), form_->cbDither->isChecked()};
}

ConvertOptions TIconEditor::sessionChoices() const {
  const auto& f = *form_;
  ConvertOptions o;
  o.stretch = f.cbStretch->isChecked();
  o.smooth = f.cbSmooth->isChecked();
  o.keepProportions = f.cbKeepProportions->isChecked();
  o.canvas = CanvasColor;
  o.transparent = f.CheckBox1->isChecked();
  o.key = transKey_;
  o.similarity = f.TrackBar5->value();
  const int item = selectedDepth();
  // An item outside kDepthItemBits leaves ConvertOptions' own default for depthBits.
  if (item >= 0 && item < int(kDepthItemBits.size())) o.depthBits = kDepthItemBits[item];
  o.opacityThreshold = opacityThreshold();
  o.autoAlpha = f.cbRemoveTrans->isChecked();
  const PaletteOptions palette = paletteOptions();
  o.adaptivePalette = palette.adaptive;
  o.dither = palette.dither;
  o.sharpen = f.cbSharpen->isChecked();
  return o;
}

void TIconEditor::ComboBox2Change() {
  auto& f = *form_;
  // OpacityControlsVisible decides from the working image and the chosen item whether the opacity
  // controls are shown.
  const bool visible = OpacityControlsVisible(XorBmp, selectedDepth());
  f.cbRemovealpha->setVisible(visible);
  f.TBAlpha->setVisible(visible);
  // Palette and dither apply only to items 0..2.
  f.cbAdaptivePalette->setEnabled(selectedDepth() <= 2);
  f.cbDither->setEnabled(selectedDepth() <= 2);
  Bitmap& preview = f.Image6->picture();
  // A new 256 x 256 preview each time; with no image or no item selected only the tile is drawn.
  preview = Bitmap(256, 256, PixelFormat::Pf24);
  if (!XorBmp.empty() && selectedDepth() >= 0)
    RenderDepthPreview(XorBmp, AndBmp, selectedDepth(), opacityThreshold(), CanvasColor,
                       BackgroundTile, preview, paletteOptions());
  else
    TileBackground(preview, BackgroundTile);
  f.Image6->refresh();
}

void TIconEditor::cbRemovealphaClick() {
  const bool on = form_->cbRemovealpha->isChecked();
  form_->TBAlpha->setEnabled(on);
  // The slider's valueChanged re-renders the preview through TBAlphaChange when the value changes.
  form_->TBAlpha->setValue(on ? 255 : -1);
}

void TIconEditor::TBAlphaChange() { ComboBox2Change(); }

void TIconEditor::BitBtn5Click() { setActivePage(TabSheet4); }

void TIconEditor::BitBtn3Click() {
  if (XorBmp.empty() || selectedDepth() < 0) return;
  // Converts the working images to the chosen depth; done(1) then closes the dialog with result 1.
  FinishDepth(XorBmp, AndBmp, selectedDepth(), opacityThreshold(), CanvasColor, paletteOptions());
  done(1);
}

// Paint page.

void TIconEditor::TabSheet4Show() {
  auto& f = *form_;
  setWindowTitle("Edit Icon");
  // The zoom item is proposed from the viewport and the icon size, then applied by
  // ComboBox3Change.
  const int item =
      ProposeZoomItem(f.ScrollBox1->viewport()->width(), f.ScrollBox1->viewport()->height(),
                      XorBmp.width(), XorBmp.height());
  f.ComboBox3->setCurrentIndex(item);
  ComboBox3Change();
  // The page opens with no tool, and the colour alpha is reset to 255.
  SBFill2Click();
  f.tbColorAlpha->setValue(255);
  tbColorAlphaChange();
  const bool is32 = XorBmp.format() == PixelFormat::Pf32;
  // The alpha controls exist only for a 32-bit working image.
  f.Label8->setVisible(is32);
  f.tbColorAlpha->setVisible(is32);
  f.cbOpacity->setVisible(is32);
  setStatus("Edit icon.");
}

void TIconEditor::ComboBox3Change() {
  auto& f = *form_;
  // With no item selected, kDefaultZoomItem is selected first so the text below is a zoom.
  if (f.ComboBox3->currentIndex() < 0) f.ComboBox3->setCurrentIndex(kDefaultZoomItem);
  ZoomRate = ZoomFromText(f.ComboBox3->currentText().toStdString());
  // Image7 takes the zoomed size of the icon.
  f.Image7->resize(ZoomedSide(XorBmp.width(), ZoomRate), ZoomedSide(XorBmp.height(), ZoomRate));
  DrawZoomedIcon();
}

void TIconEditor::DrawZoomedIcon() {
  // Drops the hover footprint; update() then repaints through Image7's renderer.
  hover_.reset();
  form_->Image7->update();
}

Bitmap TIconEditor::RenderZoomedView(Rect r) const {
  Bitmap viewport;
  if (XorBmp.empty() || AndBmp.empty()) {
    // With no images the viewport is just a buffer of r's size, negative sides counting as 0.
    viewport = Bitmap(std::max(0, r.width()), std::max(0, r.height()), PixelFormat::Pf24);
    return viewport;
  }
  // hover_, when set, passes the footprint to draw over the icon.
  quorlen::DrawZoomedIcon(XorBmp, AndBmp, BackgroundTile, ZoomRate, r, hover_ ? &*hover_ : nullptr,
                          viewport);
  return viewport;
}

bool TIconEditor::penActive() const { return form_->SBPen->isChecked(); }
bool TIconEditor::fillActive() const { return form_->SBFill1->isChecked(); }
bool TIconEditor::alphaToolActive() const {
  return form_->SBAlphaSet->isChecked() || form_->SBAlphaClear->isChecked();
}

void TIconEditor::SBFill2Click() {
  auto& f = *form_;
  f.SBFill2->setChecked(true);
  f.Image7->unsetCursor();
  f.Label4->setEnabled(false);
  f.TBAllowance->setEnabled(false);
  f.Label6->setEnabled(false);
  f.TBPenSize->setEnabled(false);
  DrawZoomedIcon();
}

void TIconEditor::SBFill1Click() {
  auto& f = *form_;
  // SBFill2Click first resets every tool control; then only the fill's controls are enabled again.
  SBFill2Click();
  f.Image7->setCursor(crFillC());
  focusIVfocus();
  f.Label4->setEnabled(true);
  f.TBAllowance->setEnabled(true);
  f.SBFill1->setChecked(true);
  setStatus(kFillHint);
}

void TIconEditor::SBPenClick() {
  auto& f = *form_;
  SBFill2Click();
  f.Image7->setCursor(Qt::CrossCursor);
  focusIVfocus();
  f.Label6->setEnabled(true);
  f.TBPenSize->setEnabled(true);
  f.SBPen->setChecked(true);
  setStatus(kDotHint);
}

void TIconEditor::TBAllowanceChange() { focusIVfocus(); }

void TIconEditor::Image7MouseDown(int X, int Y) {
  auto& f = *form_;
  // Set even with no image, so a following move behaves as a drag.
  PaintMouseDown = true;
  if (XorBmp.empty()) return;
  const Point p = ViewToIcon(X, Y, ZoomRate);
  const bool transparent = f.CBTransC->isChecked();
  const auto opacity = std::uint8_t(f.tbColorAlpha->value());
  if (fillActive()) {
    // Fill and pen save a state per press; the alpha tools do not, since their undo state was
    // saved when the alpha group opened.
    PushUndo();
    filler_.FillArea(AndBmp, XorBmp, transparent, f.TBAllowance->value(), Shape44Tag, opacity, p.x,
                     p.y);
  } else if (penActive()) {
    PushUndo();
    PaintDot(XorBmp, AndBmp, p.x, p.y, f.TBPenSize->value(), transparent, Shape44Tag, opacity);
    // Where the stroke stands, so that moves draw the line from here.
    strokeAt_ = p;
  } else if (alphaToolActive()) {
    const Point at[1] = {p};
    alphaToolsPaint(at);
    strokeAt_ = p;
  }
  DrawZoomedIcon();
}

void TIconEditor::Image7MouseMove(int X, int Y) {
  auto& f = *form_;
  // No painting while the colour picker is held or while a move is already being handled.
  if (Image8Tag == 1 || InPaintMove) return;
  FlagGuard moving(InPaintMove);
  if (XorBmp.empty() || (!penActive() && !alphaToolActive())) return;
  const Point p = ViewToIcon(X, Y, ZoomRate);
  if (PaintMouseDown) {
    // Every position on the line from the stroke's last one is painted, so a fast drag leaves a
    // continuous line; the last position itself was painted by the previous step.
    const std::vector<Point> line = StrokeLine(strokeAt_.value_or(p), p);
    // Skips the line's first point when the stroke already has a last position, because that point
    // is already painted.
    const std::span<const Point> fresh = std::span(line).subspan(strokeAt_ ? 1 : 0);
    strokeAt_ = p;
    if (fresh.empty()) return;
    if (penActive()) {
      // A drag paints with PenDragSize of the slider value, which can differ from the size used
      // for the single dot at the press.
      const int size = PenDragSize(f.TBPenSize->value());
      for (const Point& q : fresh)
        PaintDot(XorBmp, AndBmp, q.x, q.y, size, f.CBTransC->isChecked(), Shape44Tag,
                 std::uint8_t(f.tbColorAlpha->value()));
      DrawZoomedIcon();
    } else {
      alphaToolsPaint(fresh);
    }
    return;
  }
  DrawZoomedIcon();
  // Without a held button only the footprint is shown: a square for the pen, the alpha shape and
  // size for the alpha tools.
  if (penActive())
    hover_ = FootprintFor(p.x, p.y, f.TBPenSize->value(), BrushShape::Square, ZoomRate);
  else
    hover_ = FootprintFor(p.x, p.y, f.TBAlphaPenSize->value(), alphaShape(), ZoomRate);
  f.Image7->update();
}

void TIconEditor::Image7MouseUp(int, int) {
  PaintMouseDown = false;
  strokeAt_.reset();
  if (penActive() || alphaToolActive()) focusIVfocus();
}

void TIconEditor::Shape44MouseUp() {
  auto& f = *form_;
  // No colour choice in opacity-only mode.
  if (f.cbOpacity->isChecked()) return;
  // A negative shape44Color_ means no colour has been chosen yet, so the chooser starts at white.
  const Color preset = shape44Color_ < 0 ? Color(0xFFFFFF) : Color(shape44Color_);
  auto c = ui().chooseColor(preset);
  if (!c) return;
  shape44Color_ = std::int32_t(*c);
  // A new colour starts fully opaque.
  f.tbColorAlpha->setValue(255);
  tbColorAlphaChange();
  Shape44Tag = std::int32_t(*c);
  f.CBSolidC->setChecked(true);
  focusIVfocus();
}

void TIconEditor::Image8MouseDown() {
  Image8Tag = 1;
  // overrideCursor_ makes sure the cursor is pushed once, so the single restore on release
  // balances it.
  if (!overrideCursor_) QApplication::setOverrideCursor(crGetC());
  overrideCursor_ = true;
}

void TIconEditor::Image8MouseMove() {
  if (Image8Tag != 1) return;
  // The brush colour follows the screen pixel under the pointer while the picker is held.
  const Color c = ui().screenPixel(ui().pointerPosition());
  shape44Color_ = std::int32_t(c);
  Shape44Tag = std::int32_t(c);
  tbColorAlphaChange();
}

void TIconEditor::Image8MouseUp() {
  Image8Tag = 0;
  if (overrideCursor_) QApplication::restoreOverrideCursor();
  overrideCursor_ = false;
  form_->CBSolidC->setChecked(true);
}

void TIconEditor::TransImageClick() {
  // Clicking the tile picture selects the transparent brush.
  form_->CBTransC->setChecked(true);
  focusIVfocus();
}

void TIconEditor::tbColorAlphaChange() {
  auto& f = *form_;
  // In opacity-only mode the swatch and brush colour become kAlphaOnlyColor.
  if (f.cbOpacity->isChecked()) shape44Color_ = kAlphaOnlyColor;
  RenderBrushSwatch(f.Shape44->picture(), shape44Color_, f.tbColorAlpha->value(),
                    XorBmp.format() == PixelFormat::Pf32, f.cbOpacity->isChecked(), image12_);
  f.Shape44->refresh();
  f.CBSolidC->setChecked(true);
}

void TIconEditor::cbOpacityClick() {
  auto& f = *form_;
  const bool on = f.cbOpacity->isChecked();
  f.Image8->setVisible(!on);
  // Leaving "only change opacity" gives the brush back the colour it had before.
  if (on)
    colourBeforeOpacity_ = shape44Color_;
  else if (shape44Color_ == kAlphaOnlyColor)
    shape44Color_ = colourBeforeOpacity_;
  Shape44Tag = on ? kAlphaOnlyColor : shape44Color_;
  tbColorAlphaChange();
}

void TIconEditor::BitBtn6Click() {
  auto& f = *form_;
  // Leaving keeps the alpha adjustment; BitBtn9Click closes the group without undoing it.
  if (alphaGroupOpen()) BitBtn9Click();
  // The depth item is matched to the working image's format.
  f.ComboBox2->setCurrentIndex(DepthItemForFormat(XorBmp.format(), f.ComboBox2->currentIndex()));
  setActivePage(TabSheet3);
  ComboBox2Change();
}

void TIconEditor::BitBtn7Click() {
  // Going back discards the alpha adjustment by restoring the copies taken when the group opened.
  if (alphaGroupOpen()) BitBtn10Click();
  if (BitBtn7Tag == 1)
    setActivePage(TabSheet1);
  else if (BitBtn7Tag == 2)
    setActivePage(TabSheet2);
}

// Alpha adjustment.

bool TIconEditor::alphaGroupOpen() const { return !form_->gbAlpha->isHidden(); }

void TIconEditor::setAlphaColors(Color background, Color shadow) {
  shape5_ = background;
  shape6_ = shadow;
  form_->Shape5->setColor(background);
  form_->Shape6->setColor(shadow);
}

void TIconEditor::fillColorList(const std::vector<std::string>& items, int selected) {
  auto* list = form_->CBColor;
  list->clear();
  for (const auto& s : items) list->addItem(QString::fromStdString(s));
  list->setCurrentIndex(selected);
}

void TIconEditor::BitBtn8Click() {
  auto& f = *form_;
  // The alpha adjustment works only on 32-bit images.
  if (XorBmp.format() != PixelFormat::Pf32) {
    ui().showMessage(messages::kOnly32BitIcons);
    return;
  }
  // One undo state covers the whole alpha session.
  PushUndo();
  f.gbAlpha->move(1, 1);
  f.gbAlpha->setVisible(true);
  f.gbAlpha->raise();
  f.GroupBox2->setVisible(false);
  f.GroupBox3->setVisible(false);
  f.BitBtn8->setVisible(false);
  f.SpeedButton6->setVisible(false);
  f.SpeedButton7->setVisible(false);
  SBFill2Click();
  // Base copies: every adjustment starts again from them, and AlphaRegionBmp starts as the current
  // mask.
  AlphaXorBmp = XorBmp;
  AlphaAndBmp = AndBmp;
  AlphaRegionBmp = AndBmp;
  setAlphaColors(kAlphaDefaultBackground, kAlphaDefaultShadow);
  fillColorList(DefaultColorList(), kAlphaDefaultItem);
  CBColorChange();
}

void TIconEditor::CBColorChange() {
  auto& f = *form_;
  f.Label14->setText(QString("Alpha=%1").arg(f.TrackBar4->value()));
  // Restored from the base copies first, so moving the slider or changing the colour never stacks
  // adjustments.
  AndBmp = AlphaAndBmp;
  XorBmp = AlphaXorBmp;
  // With no item selected the colour is 0.
  const Color b = f.CBColor->currentIndex() < 0
                      ? Color(0)
                      : ColorOfItem(f.CBColor->currentText().toStdString());
  AdjustAlpha(XorBmp, AndBmp, AlphaRegionBmp, shape5_, b, f.TrackBar4->value());
  DrawZoomedIcon();
}

void TIconEditor::CBColorDrawItem(QPainter& canvas, int index, const QRect& rect, bool focused) {
  auto* list = form_->CBColor;
  DrawColorItem(canvas, rect, list->itemText(index), focused, list->palette().base().color());
}

void TIconEditor::Image13MouseDown(QObject* picker) {
  (picker == form_->Image13 ? Image13Tag : Image14Tag) = 1;
  if (!overrideCursor_) QApplication::setOverrideCursor(crGetC());
  overrideCursor_ = true;
}

void TIconEditor::Image13MouseMove(QObject* picker) {
  const bool background = picker == form_->Image13;
  if ((background ? Image13Tag : Image14Tag) != 1) return;
  const Color c = ui().screenPixel(ui().pointerPosition());
  if (background)
    setAlphaColors(c, shape6_);
  else
    setAlphaColors(shape5_, c);
}

void TIconEditor::Image13MouseUp(QObject* picker) {
  (picker == form_->Image13 ? Image13Tag : Image14Tag) = 0;
  if (overrideCursor_) QApplication::restoreOverrideCursor();
  overrideCursor_ = false;
  // The list is rebuilt from both picked colours with its first item selected, and the adjustment
  // is redone; an empty list leaves the images as they are.
  const auto items = BuildColorList(shape5_, shape6_);
  fillColorList(items, items.empty() ? -1 : 0);
  if (!items.empty()) CBColorChange();
}

void TIconEditor::TrackBar4Change() { CBColorChange(); }

void TIconEditor::SBAlphaSetClick() {
  SBFill2Click();
  form_->Image7->setCursor(Qt::CrossCursor);
  focusIVfocus();
  form_->SBAlphaSet->setChecked(true);
  setStatus(kDotHint);
}

void TIconEditor::SBAlphaClearClick() {
  SBFill2Click();
  form_->Image7->setCursor(Qt::CrossCursor);
  focusIVfocus();
  form_->SBAlphaClear->setChecked(true);
  setStatus(kDotHint);
}

void TIconEditor::alphaToolsPaint(std::span<const Point> positions) {
  auto& f = *form_;
  if (AlphaRegionBmp.empty()) return;
  for (const Point& q : positions)
    PaintBrushShape(AlphaRegionBmp, q.x, q.y, f.TBAlphaPenSize->value(), alphaShape(),
                    f.SBAlphaSet->isChecked() ? 0 : 255);
  CBColorChange();
}

void TIconEditor::BitBtn9Click() {
  auto& f = *form_;
  // Closes the group and keeps the current, adjusted working images.
  f.gbAlpha->setVisible(false);
  f.GroupBox2->setVisible(true);
  f.GroupBox3->setVisible(true);
  f.BitBtn8->setVisible(true);
  SBFill2Click();
  f.SpeedButton6->setVisible(true);
  f.SpeedButton7->setVisible(true);
}

void TIconEditor::BitBtn10Click() {
  // Cancel: the images go back to their state when the group opened. The undo state saved then
  // stays in the history.
  AndBmp = AlphaAndBmp;
  XorBmp = AlphaXorBmp;
  BitBtn9Click();
}

}  // namespace quorlen

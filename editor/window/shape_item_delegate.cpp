/*
 * Paints the items of the shape and colour lists. Both delegates pass each item's text, its
 * focused-or-selected state and the list's base colour to free functions, which the closed combo
 * boxes call too.
 */
#include "editor/window/shape_item_delegate.h"

#include <QPainter>

#include "editor/alpha_adjust.h"

namespace quorlen {

void DrawShapeItem(QPainter& p, const QRect& r, const QString& text, bool focused,
                   const QColor& listBackground) {
  p.save();
  p.setBrush(Qt::white);
  // A non-focused item's outline takes the list background colour, so only the focused item shows
  // a visible red frame.
  p.setPen(focused ? QColor(255, 0, 0) : listBackground);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  bool ok = false;
  // Text that is not a number, or is 0, gives a square and 1 gives a circle. Any other number
  // leaves just the white item.
  const int n = text.toInt(&ok);
  const int h = r.height();
  // The box (left + 1, top + 1)-(left + h - 2, top + h - 2), right and bottom exclusive.
  const QRect box(r.left() + 1, r.top() + 1, h - 3, h - 3);
  p.setBrush(Qt::black);
  p.setPen(Qt::NoPen);
  if (!ok || n == 0)
    p.drawRect(box);
  else if (n == 1) {
    p.setRenderHint(QPainter::Antialiasing);
    p.drawEllipse(box);
  }
  p.restore();
}

void DrawColorItem(QPainter& p, const QRect& r, const QString& text, bool focused,
                   const QColor& listBackground) {
  // The fill colour is whatever ColorOfItem gives for the item's text.
  const Color c = ColorOfItem(text.toStdString());
  p.save();
  p.setBrush(QColor(redOf(c), greenOf(c), blueOf(c)));
  p.setPen(focused ? QColor(255, 0, 0) : listBackground);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  p.restore();
}

void ShapeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  // A selected item is drawn as focused as well, so the highlighted entry gets the red frame.
  DrawShapeItem(*painter, option.rect, index.data().toString(),
                option.state & (QStyle::State_HasFocus | QStyle::State_Selected),
                option.palette.base().color());
}

QSize ShapeItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {40, 16};
}

void ColorItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  DrawColorItem(*painter, option.rect, index.data().toString(),
                option.state & (QStyle::State_HasFocus | QStyle::State_Selected),
                option.palette.base().color());
}

QSize ColorItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {39, 16};
}

}  // namespace quorlen

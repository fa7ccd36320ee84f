#pragma once
// Owner drawing of the editor's small lists: the brush shape lists (a white item with a black
// square for "0" or a black circle for "1") and the colour candidate list (each item filled with
// the colour its text names). The focused item is outlined in red.
#include <QStyledItemDelegate>

namespace quorlen {

class ShapeItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ColorItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The drawing itself, shared by the delegates and by the closed combo boxes.
void DrawShapeItem(QPainter& painter, const QRect& r, const QString& text, bool focused,
                   const QColor& listBackground);
void DrawColorItem(QPainter& painter, const QRect& r, const QString& text, bool focused,
                   const QColor& listBackground);

}  // namespace quorlen

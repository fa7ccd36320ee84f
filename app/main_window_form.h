#pragma once
// The main window's controls: those of its form and the pop-up menu made in code, all reached as
// form_->Name by the files that implement TIconConverter.
#include <QMenu>

#include "app/Unit1.h"
#include "ui_Unit1.h"

namespace quorlen {

struct TIconConverter::Form : Ui::IconConverter {
  QMenu* PopupMenu1 = nullptr;
  QAction* SaveasMultiSize1 = nullptr;
};

}  // namespace quorlen

#pragma once
// File dialog filters: the windows define them as "Desc|*.a;*.b|Desc2|*.c"; Qt's dialogs take a
// list of name filters "Desc (*.a *.b)". The 1-based filter index maps to the list position.
#include <QStringList>
#include <string>

namespace quorlen {

// One Qt name filter per description/patterns pair; a trailing description without patterns
// is dropped.
QStringList toQtNameFilters(const std::string& filter);
// The 1-based index of `chosen` in `filters` (the full name filter or its description alone),
// or `fallback` when it is not there.
int filterIndexOf(const QStringList& filters, const QString& chosen, int fallback);

}  // namespace quorlen

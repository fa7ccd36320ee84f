#include "platform/qt/file_filter.h"

namespace quorlen {

QStringList toQtNameFilters(const std::string& filter) {
  QStringList out;
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt filters by the last parenthesised list; the dialogs hide it, so the user sees the
    // description as it is written.
    out << parts[i] + QStringLiteral(" (") + patterns.simplified() + QLatin1Char(')');
  }
  return out;
}

int filterIndexOf(const QStringList& filters, const QString& chosen, int fallback) {
  const qsizetype i = filters.indexOf(chosen);
  if (i >= 0) return int(i) + 1;
  // A dialog that hides the pattern lists may report the description alone.
  for (qsizetype k = 0; k < filters.size(); ++k) {
    const QString& f = filters[k];
    if (f.left(f.lastIndexOf(QStringLiteral(" ("))) == chosen) return int(k) + 1;
  }
  return fallback;
}

}  // namespace quorlen

#include "MainUnitIcons.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The resources live in a static library, whose initialiser the linker would drop
// without this reference.
static void InitDesignerResources() {
  static const bool done = [] {
    Q_INIT_RESOURCE(ordelyn);
    return true;
  }();
  (void)done;
}

QStringList DesignerIconNames() {
  InitDesignerResources();
  QStringList names;
  for (const QString& f : QDir(":/ordelyn/icons").entryList({"*.svg"}, QDir::Files, QDir::Name))
    names << f.chopped(4);
  return names;
}

QIcon DesignerIcon(const char* Name) {
  InitDesignerResources();
  QSvgRenderer svg(QStringLiteral(":/ordelyn/icons/%1.svg").arg(QLatin1String(Name)));
  if (!svg.isValid()) return QIcon();
  // Rendered here rather than through Qt's SVG icon plugin, so the icons do not
  // depend on a plugin being installed.
  QIcon icon;
  for (int side : {16, 20, 22, 24, 32}) {
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p);
    p.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

#include "graphics/FontNames.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QStringList>
#include <map>

#include "graphics/Graphics.h"

namespace {

bool Installed(const QString& family) {
  return qGuiApp && QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

}  // namespace

std::string FontStandIn(const std::string& faceName) {
  // Song-style faces have no installed serif CJK family here; the CJK sans one is
  // the nearest that has every glyph. The Latin faces keep their DejaVu kin.
  static const std::map<std::string, std::string> standIns = {
      {"\xe5\xae\x8b\xe4\xbd\x93", kCjkFamily},                      // SongTi
      {"\xe6\x96\xb0\xe5\xae\x8b\xe4\xbd\x93", kCjkFamily},          // new SongTi
      {"SimSun", kCjkFamily},
      {"NSimSun", kCjkFamily},
      {"MS Sans Serif", "DejaVu Sans"},
      {"Arial", "DejaVu Sans"},
      {"Book Antiqua", "DejaVu Serif"},
  };
  auto it = standIns.find(faceName);
  if (it == standIns.end() || !Installed(QString::fromStdString(it->second))) return {};
  return it->second;
}

QFont WindowFont(const std::string& faceName, int pointSize) {
  QString primary = ResolveFontFamily(faceName);
  QFont f(primary);
  QStringList families{primary};
  if (primary.compare(QLatin1String(kCjkFamily), Qt::CaseInsensitive) != 0 && Installed(QLatin1String(kCjkFamily)))
    families << QLatin1String(kCjkFamily);
  f.setFamilies(families);
  if (pointSize > 0) f.setPointSize(pointSize);
  return f;
}

std::u32string MissingGlyphs(const QFont& font, const std::string& text) {
  std::u32string missing;
  const QStringList families = font.families().isEmpty() ? QStringList{font.family()} : font.families();
  for (char32_t c : QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4()) {
    if (c == U' ' || c == U'&') continue;
    bool found = false;
    for (const QString& family : families) {
      // Each family alone: a QFont's own fallback chain would hide a missing glyph.
      QFont single(family);
      single.setStyleStrategy(QFont::NoFontMerging);
      if (QFontMetrics(single).inFontUcs4(c)) {
        found = true;
        break;
      }
    }
    if (!found) missing.push_back(c);
  }
  return missing;
}

// Platform fonts. The faces the forms ask for are drawn with metric-compatible
// faces from the program's dependencies ("Arial" with Liberation Sans,
// "Tahoma" with the Tahoma faces of fonts-wine), loaded from their files, so
// text is laid out and drawn the same on every machine and as wide as the
// layouts were made for. Text is drawn without antialiasing, every glyph
// advancing by whole pixels and without kerning, as the handheld drew it.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <thread>

#include "host/qt/host_internal.h"

namespace hostqt {
namespace {

struct Face {
  const char16_t* name;
  const char* regularFile;
  const char* boldFile;
  const char* fallbackFamily;
};

constexpr Face kFaces[] = {
    {u"Arial", "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
     "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf", "Liberation Sans"},
    {u"Tahoma", "/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf", "Tahoma"},
};

// The family name a font file registers under, loading it once.
QString FamilyOf(const char* file, const char* fallback) {
  static std::map<std::string, QString> loaded;
  auto it = loaded.find(file);
  if (it != loaded.end()) return it->second;
  QString family = QString::fromUtf8(fallback);
  int id = QFontDatabase::addApplicationFont(QString::fromUtf8(file));
  if (id >= 0) {
    QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty()) family = families.front();
  }
  loaded.emplace(file, family);
  return family;
}

// The thread that sets fontconfig up, joined before the first text is
// measured, or at exit when none was.
struct WarmUp {
  std::thread thread;
  ~WarmUp() { Join(); }
  void Join() {
    if (thread.joinable()) thread.join();
  }
};

WarmUp& FontWarmUp() {
  static WarmUp warmUp;
  return warmUp;
}

}  // namespace

void StartFontWarmUp() {
  WarmUp& w = FontWarmUp();
  if (w.thread.joinable()) return;
  // Fontconfig reads its configuration and caches (some ten milliseconds)
  // before the first text can be measured. Begun here, before the
  // application object, it runs beside Qt's own start-up instead of holding
  // up the first paint. Fontconfig's set-up is thread-safe: Qt's later call
  // finds it done.
  w.thread = std::thread([] { FcInit(); });
}

void WaitForFontWarmUp() { FontWarmUp().Join(); }

HostFont& Ready(const HostFont* constFont) {
  auto* font = const_cast<HostFont*>(constFont);
  if (font->ready) return *font;
  WaitForFontWarmUp();
  QString family = font->family;
  for (const Face& f : kFaces)
    if (family.compare(QString::fromUtf16(f.name), Qt::CaseInsensitive) == 0)
      family = FamilyOf(font->bold ? f.boldFile : f.regularFile, f.fallbackFamily);
  font->font = QFont(family);
  font->font.setPixelSize(font->pixelSize);
  font->font.setWeight(font->bold ? QFont::Bold : QFont::Normal);
  font->font.setItalic(font->italic);
  font->font.setUnderline(font->underline);
  // Whole pixels only, and no glyphs borrowed from other faces.
  font->font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
  font->font.setHintingPreference(QFont::PreferFullHinting);
  font->font.setKerning(false);
  QFontMetrics metrics(font->font);
  font->height = metrics.height();
  font->ascent = metrics.ascent();
  font->ready = true;
  return *font;
}

}  // namespace hostqt

using namespace hostqt;

HostFont* HostCreateFont(const char16_t* face, int32_t height, int32_t weight, bool italic, bool underline) {
  HostStart();
  if (!face || height <= 0) {
    HostSetLastError(kHostErrorInvalidParameter);
    return nullptr;
  }
  auto* font = new HostFont;
  font->family = QString::fromUtf16(face);
  font->pixelSize = height;
  font->bold = weight >= 600;
  font->italic = italic;
  font->underline = underline;
  return font;
}

void HostDestroyFont(HostFont* font) { delete font; }

int32_t HostFontHeight(const HostFont* font) { return font ? Ready(font).height : 0; }
int32_t HostFontAscent(const HostFont* font) { return font ? Ready(font).ascent : 0; }

int32_t HostTextLinesHeight(const HostFont* font, const char16_t* text, size_t count, int32_t width) {
  if (!font || !text || count == 0) return 0;
  const int32_t zoom = Zoom();
  const QRect lines = QFontMetrics(ControlFont(font)).boundingRect(
      QRect(0, 0, std::max(1, width) * zoom, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
      QString::fromUtf16(text, static_cast<qsizetype>(count)));
  return (lines.height() + zoom - 1) / zoom;
}

int32_t HostTextWidth(const HostFont* font, const char16_t* text, size_t count) {
  if (!font || !text || count == 0) return 0;
  return QFontMetrics(Ready(font).font).horizontalAdvance(QString::fromUtf16(text, static_cast<qsizetype>(count)));
}

void HostDrawText(HostSurface* surface, const HostFont* font, int32_t x, int32_t y, const char16_t* text,
                  size_t count) {
  if (!surface || !font || !text || count == 0 || surface->clip.isEmpty()) return;
  Ready(font);
  const QString s = QString::fromUtf16(text, static_cast<qsizetype>(count));
  const int width = QFontMetrics(font->font).horizontalAdvance(s);
  // Glyphs may reach past the advance and the line: a generous margin.
  surface->drawn |= QRect(x - font->height, y - font->height, width + 2 * font->height, 3 * font->height) &
                    surface->clip;
  QPainter p(&surface->image);
  p.setRenderHint(QPainter::TextAntialiasing, false);
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setClipRect(surface->clip);
  p.fillRect(QRect(x, y, width, font->height), QColor::fromRgb(0xFF000000u | surface->back));
  p.setFont(font->font);
  p.setPen(QColor::fromRgb(0xFF000000u | surface->text));
  p.drawText(x, y + font->ascent, s);
}

// Sounds over Qt Multimedia. The click is handed to an audio sink as raw PCM
// straight from memory; theme sounds are compressed files played by a media
// player. Both run on Qt's own audio threads: nothing here waits.
#include "host/sound.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QAudioSink>
#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <cstring>
#include <string>

#include "host/sys/byte_order.h"

namespace {

// The sound objects are made at the first play that needs them and used again afterwards. The sink
// reads from the buffer while a wave plays, so the buffer must outlive that playback.
struct Player {
  QAudioSink* sink = nullptr;
  QBuffer* buffer = nullptr;
  // Format the present sink was made with; a wave in another format needs a new sink.
  QAudioFormat format;
  QMediaPlayer* media = nullptr;
  QAudioOutput* output = nullptr;
  // "silent", "wave" or the path of the theme file last started.
  std::string outcome = "silent";
};

// Kept for the life of the process: destroying Qt's audio objects during
// static destruction, after the application object, is not safe.
Player& P() {
  static Player* p = new Player;
  return *p;
}

// The data pointer points into the caller's wave image and owns nothing, so it is good only as
// long as that image.
struct Pcm {
  int rate = 0, channels = 0, bits = 0;
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// The fmt and data chunks of a RIFF/WAVE image, or false.
bool ParseWave(const uint8_t* p, size_t size, Pcm* pcm) {
  if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return false;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= size;) {
    const uint32_t length = bytes::GetLE32(p + at + 4);
    const uint8_t* body = p + at + 8;
    // The loop condition guarantees that size - at - 8 does not wrap, and comparing against what
    // remains avoids an overflowing sum.
    if (length > size - at - 8) return false;
    if (std::memcmp(p + at, "fmt ", 4) == 0 && length >= 16) {
      if (bytes::GetLE16(body) != 1) return false;  // PCM only
      pcm->channels = bytes::GetLE16(body + 2);
      pcm->rate = static_cast<int>(bytes::GetLE32(body + 4));
      pcm->bits = bytes::GetLE16(body + 14);
      haveFormat = true;
    } else if (std::memcmp(p + at, "data", 4) == 0) {
      pcm->data = body;
      pcm->size = length;
    }
    // RIFF chunks are padded to an even length: a body of 5 bytes moves on by 8 + 5 + 1 = 14.
    at += 8 + length + (length & 1);
  }
  return haveFormat && pcm->data && (pcm->bits == 8 || pcm->bits == 16) && pcm->channels > 0 && pcm->rate > 0;
}

// Earlier data folders win over later ones, and within a folder .oga comes before .ogg and .wav.
// An empty string means no file was found.
QString ThemeFile(HostSystemSound sound) {
  const QString name = sound == HostSystemSound::kError ? QStringLiteral("dialog-error")
                                                        : QStringLiteral("dialog-warning");
  const QStringList roots = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
  for (const QString& root : roots)
    for (const char* ext : {".oga", ".ogg", ".wav"}) {
      const QString path = root + QStringLiteral("/sounds/freedesktop/stereo/") + name + QString::fromLatin1(ext);
      if (QFileInfo::exists(path)) return path;
    }
  return {};
}

}  // namespace

void HostPlaySystemSound(HostSystemSound sound) {
  Player& p = P();
  // Set first, so that each early return below reports silence.
  p.outcome = "silent";
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return;
  const QString file = ThemeFile(sound);
  if (file.isEmpty()) return;
  if (!p.media) {
    p.media = new QMediaPlayer;
    p.output = new QAudioOutput;
    p.media->setAudioOutput(p.output);
  }
  p.output->setDevice(device);
  p.media->stop();
  p.media->setSource(QUrl::fromLocalFile(file));
  p.media->play();
  p.outcome = file.toStdString();
}

void HostPlayWave(const uint8_t* image, size_t size) {
  Player& p = P();
  p.outcome = "silent";
  Pcm pcm;
  if (!image || !ParseWave(image, size, &pcm)) return;
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return;
  QAudioFormat format;
  format.setSampleRate(pcm.rate);
  format.setChannelCount(pcm.channels);
  format.setSampleFormat(pcm.bits == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
  // A deep copy: the sink goes on reading after this call has returned, when the caller's image
  // may be gone.
  QByteArray samples(reinterpret_cast<const char*>(pcm.data), static_cast<qsizetype>(pcm.size));
  if (pcm.bits == 8 && !device.isFormatSupported(format)) {
    // Widen to 16 bits, which every output takes.
    format.setSampleFormat(QAudioFormat::Int16);
    QByteArray wide(samples.size() * 2, 0);
    for (qsizetype i = 0; i < samples.size(); ++i) {
      // Unsigned 8-bit samples rest at 128, signed 16-bit ones at 0: 128 becomes 0, 255 becomes
      // 32512 and 0 becomes -32768.
      const int16_t v = static_cast<int16_t>((static_cast<uint8_t>(samples[i]) - 128) << 8);
      wide[2 * i] = static_cast<char>(v & 0xFF);
      wide[2 * i + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
    samples = wide;
  }
  if (!p.sink || p.format != format) {
    delete p.sink;
    p.sink = new QAudioSink(device, format);
    p.format = format;
  }
  if (!p.buffer) p.buffer = new QBuffer;
  // The order matters: the sink must let go of the buffer before its bytes change, and QBuffer
  // refuses setData while it is open.
  p.sink->stop();
  p.buffer->close();
  p.buffer->setData(samples);
  p.buffer->open(QIODevice::ReadOnly);
  p.sink->start(p.buffer);
  p.outcome = "wave";
}

bool HostAudioAvailable() { return !QMediaDevices::defaultAudioOutput().isNull(); }

// The pointer is into the stored string, so the next play call may invalidate it.
const char* HostLastSoundOutcome() { return P().outcome.c_str(); }

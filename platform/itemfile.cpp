/*
 * Writes and reads text files of comma or line separated items. Each line written passes through
 * writeText, which notes a failure in ok_ for close() to report. The reader decodes the whole
 * input into text_ first, and read() then moves pos_ through it item by item. ItemText prepares a
 * text so that read() gives it back as one item, while ReadLines splits at line ends alone.
 */
#include "platform/itemfile.h"

#include "platform/paths.h"
#include "platform/text.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <utility>

namespace snv {

namespace {
// The files are opened without Qt's Text flag, so these two bytes reach the disk unchanged; with
// it, Windows would write CR CR LF.
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
}

// Each early return leaves file_ null and ok_ false, so later writes do nothing and close()
// returns false. A QSaveFile starts empty, so an atomic append first copies the old content into
// it; a missing old file counts as empty.
ItemWriter::ItemWriter(const QString& path, Mode mode, bool atomic) : atomic_(atomic) {
    const QString native = MapPath(path);
    if (atomic) {
        QByteArray existing;
        if (mode == Mode::Append) {
            QFile old(native);
            if (old.exists()) {
                // Going on without the old content would let the commit replace the file with the
                // new lines alone.
                if (!old.open(QIODevice::ReadOnly)) return;
                existing = old.readAll();
            }
        }
        auto f = std::make_unique<QSaveFile>(native);
        if (!f->open(QIODevice::WriteOnly)) return;
        if (!existing.isEmpty() && f->write(existing) != existing.size()) {
            f->cancelWriting();
            return;
        }
        file_ = std::move(f);
    } else {
        auto f = std::make_unique<QFile>(native);
        const QIODevice::OpenMode how = mode == Mode::Append ? (QIODevice::WriteOnly | QIODevice::Append)
                                                             : (QIODevice::WriteOnly | QIODevice::Truncate);
        if (!f->open(how)) return;
        file_ = std::move(f);
    }
    ok_ = true;
}

ItemWriter::~ItemWriter() {
    if (!file_ || closed_) return;
    if (atomic_) {
        // The cast relies on atomic_ being set whenever file_ holds a QSaveFile; close() does the
        // same.
        static_cast<QSaveFile*>(file_.get())->cancelWriting();
    } else {
        file_->close();
    }
}

bool ItemWriter::isOpen() const { return file_ != nullptr; }

// Nothing is escaped here: a comma or line break inside the text makes ItemReader see more than
// one item. After a failure ok_ stays false, even if later lines succeed.
void ItemWriter::writeText(const QString& item) {
    if (!file_ || closed_) {
        ok_ = false;
        return;
    }
    const QByteArray line = item.toUtf8() + kLineEnd;
    if (file_->write(line) != line.size()) ok_ = false;
}

// The text must hold no double quote itself: a"b would read back as a.
void ItemWriter::writeQuoted(const QString& item) { writeText(QLatin1Char('"') + item + QLatin1Char('"')); }

void ItemWriter::writeItem(const QString& item) { writeText(ItemText(item)); }

QString ItemForm(QString text) {
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// ItemForm goes first because dropping a line break can bring a blank to the front, and because
// the quotes added here must be the only ones. So 5" pipe, long becomes "5' pipe, long".
QString ItemText(QString item) {
    item = ItemForm(std::move(item));
    if (item.contains(QLatin1Char(',')) || item.startsWith(QLatin1Char(' ')) || item.startsWith(QLatin1Char('\t'))) {
        return QLatin1Char('"') + item + QLatin1Char('"');
    }
    return item;
}

qsizetype commaOrQuoteAt(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char(',') || text[i] == QLatin1Char('"')) return i;
    return -1;
}

void ItemWriter::writeNumber(double v) { writeText(Str(v)); }

void ItemWriter::writeBool(bool b) { writeText(BoolText(b)); }

bool ItemWriter::close() {
    if (!file_ || closed_) return false;
    // Set before the outcome is known, so a second close() returns false and the destructor leaves
    // the file alone.
    closed_ = true;
    if (atomic_) {
        auto* f = static_cast<QSaveFile*>(file_.get());
        // A buffered line that cannot reach the disk (disk full) fails the
        // flush; the commit alone would still put the cut file in place.
        if (!ok_ || !f->flush() || f->error() != QFileDevice::NoError) {
            f->cancelWriting();
            return false;
        }
        return f->commit();
    }
    const bool flushed = file_->flush();
    file_->close();
    return ok_ && flushed && file_->error() == QFileDevice::NoError;
}

QString DecodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    // One bad sequence switches the whole text to Latin-1, not just the bad part: E9 followed by
    // 74 gives ét.
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

ItemReader::ItemReader(const QString& path) {
    QFile f(MapPath(path));
    if (!f.open(QIODevice::ReadOnly)) return;
    text_ = DecodeText(f.readAll());
    open_ = f.error() == QFileDevice::NoError;
    // A read that broke off midway counts as not open, and its partial text is dropped.
    if (!open_) text_.clear();
}

ItemReader ItemReader::fromBytes(const QByteArray& bytes) {
    ItemReader r;
    r.text_ = DecodeText(bytes);
    r.open_ = true;
    return r;
}

// For a, "b,c" x and CR LF, the first call gives a with lineEnded_ false, the second b,c with
// lineEnded_ true. Blanks behind an unquoted item stay part of it. A comma as the very last
// character adds no empty item, since pos_ is then at the end.
bool ItemReader::read(QString& item) {
    item.clear();
    lineEnded_ = false;
    const qsizetype n = text_.size();
    if (pos_ >= n) return false;
    qsizetype i = pos_;
    while (i < n && (text_[i] == QLatin1Char(' ') || text_[i] == QLatin1Char('\t'))) ++i;
    auto isEnd = [&](qsizetype k) {
        const QChar c = text_[k];
        return c == QLatin1Char(',') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
    };
    if (i < n && text_[i] == QLatin1Char('"')) {
        const qsizetype close = text_.indexOf(QLatin1Char('"'), i + 1);
        // Without a closing quote the item takes all the remaining text, commas and line ends
        // included.
        const qsizetype stop = close < 0 ? n : close;
        item = text_.mid(i + 1, stop - i - 1);
        i = close < 0 ? n : close + 1;
        while (i < n && !isEnd(i)) ++i;  // anything after the closing quote is dropped
    } else {
        const qsizetype start = i;
        while (i < n && !isEnd(i)) ++i;
        item = text_.mid(start, i - start);
    }
    // Step over the delimiter: a comma, CR LF, CR or LF.
    if (i < n) {
        lineEnded_ = text_[i] != QLatin1Char(',');
        // CR LF must go as one delimiter, or the LF would read as an extra empty item.
        if (text_[i] == QLatin1Char('\r') && i + 1 < n && text_[i + 1] == QLatin1Char('\n')) {
            i += 2;
        } else {
            i += 1;
        }
    }
    pos_ = i;
    return true;
}

int ReadItems(const QString& path, std::span<QString> items) {
    ItemReader reader(path);
    int read = 0;
    // read() clears its argument even when it fails, so a local takes the text and the caller's
    // entry keeps its own.
    QString item;
    while (read < static_cast<int>(items.size()) && reader.read(item)) items[static_cast<std::size_t>(read++)] = item;
    return read;
}

QStringList ReadLines(const QString& path, bool* ok) {
    QFile f(MapPath(path));
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok) *ok = false;
        return {};
    }
    const QString text = DecodeText(f.readAll());
    // After a read error midway the lines decoded so far are still returned, so callers need ok to
    // tell.
    if (ok) *ok = f.error() == QFileDevice::NoError;
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
        start = i + 1;
    }
    if (start < n) lines << text.mid(start);
    return lines;
}

// When a line fails in atomic mode, close() discards the new content and the old file stays; a
// plain Replace has already emptied it on opening.
bool WriteLines(const QString& path, const QStringList& lines, ItemWriter::Mode mode, bool atomic) {
    ItemWriter w(path, mode, atomic);
    if (!w.isOpen()) return false;
    for (const QString& l : lines) w.writeText(l);
    return w.close();
}

}  // namespace snv

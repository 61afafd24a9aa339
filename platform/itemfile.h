#pragma once
// Item-per-line text files: every settings, status and exchange file of the
// programs holds one item per line, each line ended by CR LF, UTF-8.
//
// Reading takes the items one by one. An item ends at a line end or at a
// comma; an item in double quotes may hold commas (the quotes are removed,
// and anything after the closing quote up to the next comma or line end is
// dropped); blanks (spaces, tabs) in front of an item are skipped; an empty
// line is an empty item. Reading past the last item fails, and callers stop
// at the first failure.
//
// Paths may be given in the program's Windows form; they pass through
// MapPath (paths.h).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <span>

class QFileDevice;

namespace snv {

class ItemWriter {
public:
    enum class Mode { Replace, Append };

    // Opens the file at once (Replace empties it). With atomic set, the
    // lines go to a temporary file beside it that replaces the file only at
    // close(), so no reader ever sees a half-written file; an atomic writer
    // that is destroyed without close() leaves the file as it was. A plain
    // writer is closed by its destructor.
    explicit ItemWriter(const QString& path, Mode mode = Mode::Replace, bool atomic = false);
    ~ItemWriter();
    ItemWriter(const ItemWriter&) = delete;
    ItemWriter& operator=(const ItemWriter&) = delete;

    // False when the file could not be opened.
    bool isOpen() const;

    // Each writes one line. A text goes as it is; writeQuoted puts it in
    // double quotes so that commas in it stay part of the item. Numbers are
    // written in number form (" 7", "-3", " 2.5"); booleans as True / False.
    void writeText(const QString& item);
    void writeQuoted(const QString& item);
    // Writes ItemText(item): the item reads back as this one item.
    void writeItem(const QString& item);
    void writeNumber(double v);
    void writeBool(bool b);

    // Finishes the file; true when it was opened and every line was written.
    bool close();

private:
    std::unique_ptr<QFileDevice> file_;
    bool atomic_ = false;
    bool ok_ = false;
    bool closed_ = false;
};

// The form in which any text reads back as exactly one item: the text as an
// item carries it (ItemForm), put in double quotes when it holds a comma or
// starts with a blank.
QString ItemText(QString item);
// The text an item carries of `text`: line breaks dropped, a double quote
// (which the reader cannot carry) made an apostrophe. An item written with
// ItemText reads back as this.
QString ItemForm(QString text);

// Where a text holds its first comma or double quote, the characters an
// operator's text may not hold since it ends up as an item; -1 when it holds
// neither.
qsizetype commaOrQuoteAt(const QString& text);
inline bool holdsCommaOrQuote(const QString& text) { return commaOrQuoteAt(text) >= 0; }

class ItemReader {
public:
    // Reads the whole file at once; isOpen() is false when it cannot be read.
    explicit ItemReader(const QString& path);
    // A reader over bytes already in memory.
    static ItemReader fromBytes(const QByteArray& bytes);

    bool isOpen() const { return open_; }
    // The next item; false (and item left empty) past the end of the file.
    bool read(QString& item);
    bool atEnd() const { return pos_ >= text_.size(); }
    // True when the item read last was ended by a line end; false when a
    // comma or the end of the file ended it (or nothing was read). A file
    // cut short while being written ends without a line end.
    bool lineEnded() const { return lineEnded_; }

private:
    ItemReader() = default;
    QString text_;
    qsizetype pos_ = 0;
    bool open_ = false;
    bool lineEnded_ = false;
};

// The text of a file's bytes: UTF-8 (a byte order mark dropped); bytes that
// are not valid UTF-8 are taken as Latin-1, as older files may be.
QString DecodeText(const QByteArray& bytes);

// Reads the file's items in order into `items`, stopping at the first that
// is missing (or when all are filled); the items not read keep their texts.
// The number read (0 when the file cannot be read).
int ReadItems(const QString& path, std::span<QString> items);

// The lines of a file, split at CR LF, LF or CR, without commas splitting
// anything; a last line without a line end counts, a line end at the very
// end adds no empty line. *ok is false when the file cannot be read.
QStringList ReadLines(const QString& path, bool* ok = nullptr);
// Writes each text as one line; true when all of it was written.
bool WriteLines(const QString& path, const QStringList& lines, ItemWriter::Mode mode = ItemWriter::Mode::Replace,
                bool atomic = false);

}  // namespace snv

#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace tarvik {

// An ini file with the semantics programs written for Windows expect: section and key names are
// case-insensitive, names and values are trimmed, one pair of enclosing quotes is dropped from a
// value, lines starting with ";" are comments, and the first of duplicate keys wins. The file is
// read as UTF-8, or as GBK when it is not valid UTF-8. Every write goes to disk at once and keeps
// all other sections, keys and comments in their places (written back as UTF-8); a write that leaves
// the file as it is does not touch the disk. The file is replaced whole (a new file renamed over it),
// so a crash mid-write leaves the old file or the new one, never a broken one.
class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& fileName() const { return path_; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = QString()) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue = 0) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue = false) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const; // key names, in file order
    QStringList ReadSections() const;

    // Writes return false when the file cannot be written (read-only folder, ...).
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

    // Several writes that go to disk as one: between BeginUpdate and EndUpdate the writes change the
    // file's text here only (and answer true); EndUpdate saves it once when any of them changed it,
    // and answers whether that save succeeded.
    void BeginUpdate();
    bool EndUpdate();

    // Re-reads the file (another program may have changed it).
    void Reload();

private:
    struct Line {
        QString text;    // the line as read (or written)
        QString section; // section this line belongs to ("" before the first header)
        QString key;     // trimmed key when the line is "key=value"
        bool header = false;
    };
    int findHeader(const QString& section) const;
    int findKey(const QString& section, const QString& key) const;
    bool save();

    QString path_;
    QVector<Line> lines_;
    bool updating_ = false;
    bool changed_ = false; // a write while updating
};

} // namespace tarvik

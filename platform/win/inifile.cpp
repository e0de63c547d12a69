/*
 * Holds an ini file in memory as a list of lines, each with its full text plus the section and key
 * parsed from it, so a change touches one entry and the rest is written back as it was read.
 * Reload fills the list; lookups scan it from the top and take the value out of the line's text.
 * Writes edit the list and then call save, which either replaces the file or, between BeginUpdate
 * and EndUpdate, just notes that a save is due.
 */
#include "inifile.h"

#include "platform/text/gbk.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace tarvik {

namespace {

// The stateless decoder reports a sequence cut off at the end of the data as an error instead of
// waiting for more bytes, so such text goes to GBK too.
QString decodeFileText(const QByteArray& raw) {
    QByteArray bytes = raw;
    // Without this the mark could end up before a "[" on the first line and hide that header.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return GbkToString(bytes);
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The size check keeps a lone quote character from counting as its own pair; mismatched quotes
// stay.
QString unquote(QString v) {
    if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
        return v.mid(1, v.size() - 2);
    return v;
}

} // namespace

IniFile::IniFile(const QString& path) : path_(path) { Reload(); }

void IniFile::Reload() {
    lines_.clear();
    QFile f(path_);
    // A missing file leaves the list empty: reads then give their defaults and the first write
    // creates the file.
    if (!f.open(QIODevice::ReadOnly)) return;
    QString text = decodeFileText(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList raw = text.split('\n');
    QString section;
    for (int i = 0; i < raw.size(); ++i) {
        // "a\nb\n" splits into "a", "b" and ""; keeping the last piece would add an empty line
        // with each save.
        if (i == raw.size() - 1 && raw[i].isEmpty()) break; // trailing newline
        Line l;
        l.text = raw[i];
        QString t = raw[i].trimmed();
        if (t.startsWith('[')) {
            int close = t.indexOf(']');
            // "[Main] ; note" and an unclosed "[Main" both give "Main".
            section = (close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
            l.header = true;
        } else if (!t.startsWith(';') && t.contains('=')) {
            // The first "=" divides the line, so "a=b=c" has key "a" and value "b=c".
            l.key = t.left(t.indexOf('=')).trimmed();
        }
        // Comments and blank lines carry the section as well, which lets EraseSection remove them
        // with it.
        l.section = section;
        lines_.append(l);
    }
}

int IniFile::findHeader(const QString& section) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (lines_[i].header && sameName(lines_[i].section, section)) return i;
    return -1;
}

// Matches by the section stored in each line, so keys under a repeated header of the same name are
// found too.
int IniFile::findKey(const QString& section, const QString& key) const {
    for (int i = 0; i < lines_.size(); ++i)
        if (!lines_[i].header && !lines_[i].key.isEmpty() && sameName(lines_[i].section, section) &&
            sameName(lines_[i].key, key))
            return i;
    return -1;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const {
    int i = findKey(section.trimmed(), key.trimmed());
    if (i < 0) return defaultValue;
    const QString& t = lines_[i].text;
    return unquote(t.mid(t.indexOf('=') + 1).trimmed());
}

// "0x1F" and "$1F" both read as 31; text that is no number, or one outside the int range, gives
// the default.
int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const {
    QString s = ReadString(section, key).trimmed();
    if (s.isEmpty()) return defaultValue;
    bool ok = false;
    int v = 0;
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) v = s.mid(2).toInt(&ok, 16);
    else if (s.startsWith('$')) v = s.mid(1).toInt(&ok, 16);
    else v = s.toInt(&ok);
    return ok ? v : defaultValue;
}

// Any nonzero number is true; a word such as "yes" is no number and gives the default.
bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool IniFile::SectionExists(const QString& section) const { return findHeader(section.trimmed()) >= 0; }

bool IniFile::ValueExists(const QString& section, const QString& key) const {
    return findKey(section.trimmed(), key.trimmed()) >= 0;
}

QStringList IniFile::ReadSection(const QString& section) const {
    QStringList keys;
    for (const Line& l : lines_)
        if (!l.header && !l.key.isEmpty() && sameName(l.section, section.trimmed())) {
            bool seen = false;
            for (const QString& k : keys) seen = seen || sameName(k, l.key);
            if (!seen) keys << l.key;
        }
    return keys;
}

QStringList IniFile::ReadSections() const {
    QStringList out;
    for (const Line& l : lines_)
        if (l.header) {
            bool seen = false;
            for (const QString& s : out) seen = seen || sameName(s, l.section);
            if (!seen) out << l.section;
        }
    return out;
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    const QString sec = section.trimmed();
    const QString k = key.trimmed();
    Line l;
    l.text = k + '=' + value;
    l.key = k;
    int i = findKey(sec, k);
    if (i >= 0) {
        // The existing key's spelling is kept: writing "path" over "Path=a" yields "Path=b". The
        // whole line is compared, so "Path = b" is still rewritten, without the spaces.
        if (lines_[i].text == lines_[i].key + '=' + value) return true; // already so
        l.section = lines_[i].section;
        l.key = lines_[i].key;
        l.text = lines_[i].key + '=' + value;
        lines_[i] = l;
        return save();
    }
    int h = findHeader(sec);
    if (h < 0) {
        Line hl;
        hl.header = true;
        hl.section = sec;
        hl.text = '[' + sec + ']';
        lines_.append(hl);
        l.section = sec;
        lines_.append(l);
        return save();
    }
    // After the last key/value line of the section (blank lines and comments at its end stay below).
    l.section = lines_[h].section;
    // With the header at 4, keys at 5 and 6 and a blank line at 7, the new line goes in at 7; a
    // section without keys gets it right below its header.
    int insertAt = h + 1;
    for (int j = h + 1; j < lines_.size() && !lines_[j].header; ++j)
        if (!lines_[j].key.isEmpty()) insertAt = j + 1;
    lines_.insert(insertAt, l);
    return save();
}

bool IniFile::WriteInteger(const QString& section, const QString& key, int value) {
    return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value) {
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::EraseSection(const QString& section) {
    const QString sec = section.trimmed();
    if (findHeader(sec) < 0) return true;
    // Runs backwards so that a removal does not shift the lines still to be checked.
    for (int i = lines_.size() - 1; i >= 0; --i)
        if (sameName(lines_[i].section, sec)) lines_.remove(i);
    return save();
}

bool IniFile::DeleteKey(const QString& section, const QString& key) {
    int i = findKey(section.trimmed(), key.trimmed());
    if (i < 0) return true;
    lines_.remove(i);
    return save();
}

// A flag, not a counter: the first EndUpdate ends the batch however often this was called.
void IniFile::BeginUpdate() { updating_ = true; }

bool IniFile::EndUpdate() {
    // Must be cleared before save, which would otherwise only set changed_ again.
    updating_ = false;
    if (!changed_) return true;
    changed_ = false;
    return save();
}

bool IniFile::save() {
    if (updating_) {
        changed_ = true;
        return true;
    }
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QByteArray out;
    for (const Line& l : lines_) {
        out += l.text.toUtf8();
        out += "\r\n";
    }
    f.write(out);
    // QSaveFile remembers a failed write and commit then answers false, leaving the old file in
    // place.
    return f.commit();
}

} // namespace tarvik

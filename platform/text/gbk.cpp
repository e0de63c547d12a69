#include "gbk.h"

#include <cerrno>
#include <iconv.h>

namespace tarvik {

namespace {

// iconv descriptors are not thread-safe; each call opens its own (cheap compared with a query).
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts in one go; an unconvertible input sequence becomes `replacement`.
    QByteArray convert(const QByteArray& in, const QByteArray& replacement, int inUnit) {
        QByteArray out;
        out.reserve(in.size() * 2 + 8);
        char* inp = const_cast<char*>(in.constData());
        size_t inLeft = size_t(in.size());
        char buf[4096];
        while (inLeft > 0) {
            char* outp = buf;
            size_t outLeft = sizeof buf;
            size_t r = iconv(cd_, &inp, &inLeft, &outp, &outLeft);
            out.append(buf, int(sizeof buf - outLeft));
            if (r == size_t(-1)) {
                if (errno == E2BIG) continue;
                // EILSEQ or EINVAL: skip one input unit and put the replacement.
                size_t skip = std::min<size_t>(size_t(inUnit), inLeft);
                if (errno == EILSEQ && inUnit == 1) {
                    // UTF-8 input: skip the whole character.
                    unsigned char c = static_cast<unsigned char>(*inp);
                    skip = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
                    skip = std::min(skip, inLeft);
                }
                inp += skip;
                inLeft -= skip;
                out.append(replacement);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
};

} // namespace

QByteArray GbkBytes(const QString& text) {
    if (text.isEmpty()) return QByteArray();
    Iconv cv("GBK", "UTF-8");
    if (!cv.ok()) return text.toLocal8Bit();
    return cv.convert(text.toUtf8(), QByteArrayLiteral("?"), 1);
}

QString GbkToString(const QByteArray& bytes) {
    if (bytes.isEmpty()) return QString();
    Iconv cv("UTF-8", "GBK");
    if (!cv.ok()) return QString::fromLocal8Bit(bytes);
    return QString::fromUtf8(cv.convert(bytes, QByteArray("\xEF\xBF\xBD"), 1));
}

int GbkLength(const QString& text) {
    // Fast path: pure ASCII counts one byte per character.
    bool ascii = true;
    for (QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return int(text.size());
    return int(GbkBytes(text).size());
}

QString GbkLeft(const QString& text, int n) {
    if (n <= 0) return QString();
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        // One user-visible code point (a surrogate pair counts as one character).
        int len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        int w = GbkLength(text.mid(i, len));
        if (bytes + w > n) break;
        bytes += w;
        i += len;
    }
    return text.left(i);
}

} // namespace tarvik

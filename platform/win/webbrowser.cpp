/*
 * Fetches pages over http and https, shows them as text and keeps their forms, so that calling
 * code can fill in a form and submit it. Page requests go through load, and the answer or the
 * failure ends in show, which updates history, address, charset, forms and view before it emits
 * DocumentComplete. pending_ marks the one reply that still counts; a reply that finishes without
 * being it is dropped. Forms are picked out of the HTML with regular expressions, and Submit sends
 * their fields back in the encoding the page came in. CreateWebBrowser gives this browser unless a
 * factory has been set.
 */
#include "platform/win/webbrowser.h"

#include "platform/text/gbk.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBrowser>

namespace tarvik {

namespace {

// Built on first use, so it is ready even for a caller that runs during static initialization.
WebBrowserFactory& factory() {
    static WebBrowserFactory f;
    return f;
}

// The cookies of every browser of the run.
QNetworkCookieJar* sharedCookieJar() {
    // The QPointer goes null when the jar is deleted, so the next call makes a new one instead of
    // returning a dangling pointer.
    static QPointer<QNetworkCookieJar> jar;
    if (!jar) jar = new QNetworkCookieJar(QCoreApplication::instance());
    return jar;
}

// Copies the text between numeric references and puts the character in place of each one, then
// replaces five named entities and the ampersand. &#65; and &#x41; both become A. Other named
// entities stay as they are written.
QString decodeEntities(QString text) {
    static const QRegularExpression numeric(QStringLiteral("&#(x[0-9a-fA-F]+|[0-9]+);"));
    QString out;
    qsizetype last = 0;
    for (auto it = numeric.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString n = m.captured(1);
        bool ok = false;
        const uint code = n.startsWith(QLatin1Char('x')) ? n.mid(1).toUInt(&ok, 16) : n.toUInt(&ok);
        // Zero, a number above U+10FFFF and one that overflows toUInt put nothing in the output,
        // but last still moves past the reference, so it vanishes from the text.
        if (ok && code > 0 && code <= 0x10FFFF) {
            const char32_t c = code;
            out += QString::fromUcs4(&c, 1);
        }
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    out.replace(QLatin1String("&lt;"), QLatin1String("<"));
    out.replace(QLatin1String("&gt;"), QLatin1String(">"));
    out.replace(QLatin1String("&quot;"), QLatin1String("\""));
    out.replace(QLatin1String("&apos;"), QLatin1String("'"));
    out.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)));
    // Must come last: done earlier, it would turn &amp;lt; into &lt; and the step for that entity
    // would then make it a bare less-than sign.
    out.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return out;
}

// An attribute of a start tag; a null string when the tag has none.
QString attributeOf(const QString& tag, const char* name) {
    // The name must follow white space, so asking for name does not match data-name. That is why
    // callers put a blank before the attribute text. The three groups are the double-quoted,
    // single-quoted and unquoted forms of the value.
    const QRegularExpression re(
        QStringLiteral("\\s%1\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))").arg(QLatin1String(name)),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(tag);
    if (!m.hasMatch()) return QString();
    // A group that took no part in the match starts at -1, while an empty quoted value has a real
    // start. This is how value="" is told apart from a missing attribute.
    for (int i = 1; i <= 3; ++i)
        if (m.capturedStart(i) >= 0) {
            // Decoding an empty value can yield a null string, which callers would take for a
            // missing attribute, hence the non-null empty string below.
            const QString value = decodeEntities(m.captured(i));
            return value.isNull() ? QString(QLatin1String("")) : value; // present, if empty
        }
    return QString();
}

// True when the attribute is present, whatever its value: checked, checked="" and checked="false"
// all count. The lookahead asks for the end of the name, so checkedby does not match checked.
bool hasFlag(const QString& tag, const char* name) {
    const QRegularExpression re(QStringLiteral("\\s%1(?=[\\s=/>]|$)").arg(QLatin1String(name)),
                                QRegularExpression::CaseInsensitiveOption);
    return re.match(tag).hasMatch();
}

// The three GB names share one decoder, GbkToString. Any other name goes to Qt's decoder, and an
// empty or unknown one ends up as UTF-8.
QString decodePage(const QByteArray& body, const QString& charset) {
    const QString c = charset.toLower();
    if (c == QLatin1String("gbk") || c == QLatin1String("gb2312") || c == QLatin1String("gb18030"))
        return GbkToString(body);
    QStringDecoder decoder(c.isEmpty() ? "utf-8" : c.toLatin1().constData());
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

// The page's charset: the answer's content type, else the page's own meta tag.
QString charsetOf(const QString& contentType, const QByteArray& body) {
    // One pattern serves both places: a header such as text/html; charset=GBK and a meta tag where
    // a quote may stand before the name.
    static const QRegularExpression re(QStringLiteral("charset\\s*=\\s*[\"']?([A-Za-z0-9_\\-]+)"),
                                       QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatch m = re.match(contentType);
    // Latin-1 maps every byte to one character, so the tag can be searched for before the real
    // encoding is known. Only the first 2048 bytes are looked at.
    if (!m.hasMatch()) m = re.match(QString::fromLatin1(body.left(2048)));
    return m.hasMatch() ? m.captured(1) : QString();
}

// A view that shows the page's text and fetches nothing by itself (no pictures, no local files).
class PageView : public QTextBrowser {
  public:
    using QTextBrowser::QTextBrowser;
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};

// In bytes, 16,777,216. load aborts a reply once more than this has arrived.
constexpr qint64 kLargestPage = 16 * 1024 * 1024;

class TextWebBrowser : public WebBrowser {
  public:
    explicit TextWebBrowser(QWidget* parent) : WebBrowser(parent), view_(new PageView(parent)) {
        // With links not opened by the view, a click only emits anchorClicked. The address is then
        // resolved against the current page and loaded through Navigate, which also records it in
        // the history.
        view_->setOpenLinks(false);
        net_.setCookieJar(sharedCookieJar());
        QObject::connect(view_, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
            Navigate(location_.resolved(link));
        });
    }

    QWidget* view() const override { return view_; }

    void Navigate(const QUrl& url) override { load(url, QByteArray(), false, History::Add); }

    bool GoBack() override {
        // at_ is -1 before the first page and 0 on the oldest one; neither has anything behind it.
        if (at_ <= 0) return false;
        --at_;
        // The index has already moved, so the page is loaded with Keep; Add would cut off the
        // entries that GoForward needs.
        load(history_[at_], QByteArray(), false, History::Keep);
        return true;
    }

    bool GoForward() override {
        if (at_ < 0 || at_ + 1 >= history_.size()) return false;
        ++at_;
        load(history_[at_], QByteArray(), false, History::Keep);
        return true;
    }

    void Refresh() override {
        if (location_.isValid()) load(location_, QByteArray(), false, History::Keep);
    }

    void Stop() override {
        if (QNetworkReply* r = pending_.data()) {
            // Cleared before the abort, because abort makes the reply emit finished: the handler
            // in load then sees that the reply is no longer pending and shows no failure.
            pending_ = nullptr;
            r->abort();
        }
    }

    QUrl LocationURL() const override { return location_; }

    // The pointer leads into forms_ and is good only until the next page is shown, which replaces
    // the whole vector. The first of several forms with the same name wins.
    HtmlForm* Form(const QString& name) override {
        for (HtmlForm& f : forms_)
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
        return nullptr;
    }

    void Submit(const HtmlForm& form) override {
        // An empty action resolves to the address of the page itself.
        const QUrl action = location_.resolved(QUrl(form.action));
        // The prefix covers gbk, gb2312 and gb18030, the names decodePage treats as GBK. Forms of
        // all other pages are sent as UTF-8.
        const bool gbk = charset_.startsWith(QLatin1String("gb"), Qt::CaseInsensitive);
        QByteArray encoded;
        for (const auto& [name, value] : form.fields) {
            if (!encoded.isEmpty()) encoded += '&';
            auto part = [gbk](const QString& s) {
                // A literal plus is already %2B when the blanks are replaced, so the two cannot be
                // confused: "a b+c" becomes a+b%2Bc.
                return (gbk ? GbkBytes(s) : s.toUtf8()).toPercentEncoding().replace("%20", "+");
            };
            encoded += part(name) + '=' + part(value);
        }
        if (form.method.compare(QLatin1String("post"), Qt::CaseInsensitive) == 0)
            return load(action, encoded, true, History::Add);
        QUrl target = action;
        // Replaces a query the action already had: list?x=1 with the field q=2 asks for list?q=2.
        target.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
        load(target, QByteArray(), false, History::Add);
    }

  private:
    // Add appends the address once the answer is in, so a navigation stopped before then leaves no
    // entry. Keep is for moves within the history and for Refresh.
    enum class History { Add, Keep };

    void load(const QUrl& url, const QByteArray& body, bool post, History history) {
        // Leaves at most one reply pending: a new page gives up the one still under way.
        Stop();
        const QString scheme = url.scheme().toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
            // Told as a page that failed, after the call returns like any other page.
            QMetaObject::invokeMethod(
                this,
                [this, url, history] {
                    show(url, QByteArray(), QString(), QStringLiteral("无法打开网页：") + url.toDisplayString(),
                         history);
                },
                Qt::QueuedConnection);
            return;
        }
        QNetworkRequest request(url);
        // Redirects are followed except from https down to http. The final address can therefore
        // differ from the one asked for, which is why show is given reply->url() as the base for
        // relative links.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
        request.setTransferTimeout(30000);
        QNetworkReply* reply = nullptr;
        if (post) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
            reply = net_.post(request, body);
        } else {
            reply = net_.get(request);
        }
        pending_ = reply;
        // This abort leaves pending_ set, unlike Stop, so the finished handler reports an
        // oversized page as a failed one.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > kLargestPage) reply->abort();
        });
        QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, history] {
            // Deferred, because the reply is still emitting its signal here.
            reply->deleteLater();
            if (pending_.data() != reply) return; // stopped, or another page asked for since
            pending_ = nullptr;
            QString failure;
            if (reply->error() != QNetworkReply::NoError)
                failure = QStringLiteral("无法打开网页：") + reply->errorString();
            // The body of an error answer, such as a 404 page, is not read; only the error text is
            // shown.
            const QByteArray page = failure.isEmpty() ? reply->readAll() : QByteArray();
            show(reply->url(), page, reply->header(QNetworkRequest::ContentTypeHeader).toString(), failure, history);
        });
    }

    void show(const QUrl& url, const QByteArray& page, const QString& contentType, const QString& failure,
              History history) {
        if (history == History::Add) {
            // Drops the entries ahead of the current one. With A, B, C and at_ 0, adding D leaves
            // A, D and at_ 1; for the first page at_ is -1 and the list is cut to nothing before
            // the append.
            history_.resize(at_ + 1);
            history_ << url;
            at_ = int(history_.size()) - 1;
        }
        location_ = url;
        charset_ = charsetOf(contentType, page);
        const QString html = decodePage(page, charset_);
        forms_ = failure.isEmpty() ? ParseHtmlForms(html) : QVector<HtmlForm>();
        if (failure.isEmpty())
            view_->setHtml(html);
        else
            view_->setPlainText(failure);
        // Emitted last, so that a receiver finds the new address and forms in place. Failed pages
        // emit it too, with no forms.
        emit DocumentComplete(url);
    }

    PageView* view_;
    QNetworkAccessManager net_;
    QPointer<QNetworkReply> pending_;
    QVector<QUrl> history_;
    int at_ = -1;
    QUrl location_;
    QString charset_;
    QVector<HtmlForm> forms_;
};

} // namespace

// Changes the first field of that name. An unknown name is not added; the answer is then false.
bool HtmlForm::setValue(const QString& element, const QString& value) {
    for (auto& field : fields)
        if (field.first == element) {
            field.second = value;
            return true;
        }
    return false;
}

QString HtmlForm::value(const QString& element) const {
    for (const auto& field : fields)
        if (field.first == element) return field.second;
    return QString();
}

// Finds each form first and then the fields inside it, in page order. A form without a closing tag
// runs to the end of the text.
QVector<HtmlForm> ParseHtmlForms(const QString& html) {
    static const QRegularExpression formRe(QStringLiteral("<form\\b([^>]*)>(.*?)(?:</form\\s*>|$)"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    // Groups 1 and 2 are the attributes and text of a textarea, 3 and 4 those of a select. An
    // input sets no group, so it is recognised by its first characters.
    static const QRegularExpression fieldRe(
        QStringLiteral("<input\\b[^>]*>|<textarea\\b([^>]*)>(.*?)</textarea\\s*>|<select\\b([^>]*)>(.*?)</select\\s*>"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression optionRe(QStringLiteral("<option\\b([^>]*)>([^<]*)"),
                                             QRegularExpression::CaseInsensitiveOption);
    QVector<HtmlForm> forms;
    for (auto it = formRe.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString tag = QLatin1Char(' ') + m.captured(1);
        HtmlForm form;
        form.name = attributeOf(tag, "name");
        if (form.name.isNull()) form.name = attributeOf(tag, "id");
        form.action = attributeOf(tag, "action");
        form.method = attributeOf(tag, "method").toLower() == QLatin1String("post") ? QStringLiteral("post")
                                                                                     : QStringLiteral("get");
        for (auto f = fieldRe.globalMatch(m.captured(2)); f.hasNext();) {
            const QRegularExpressionMatch field = f.next();
            const QString whole = field.captured(0);
            if (whole.startsWith(QLatin1String("<input"), Qt::CaseInsensitive)) {
                const QString input = QLatin1Char(' ') + whole.mid(6);
                const QString name = attributeOf(input, "name");
                const QString type = attributeOf(input, "type").toLower();
                // Fields without a name are left out, and so are buttons and file inputs.
                if (name.isEmpty() || type == QLatin1String("submit") || type == QLatin1String("button") ||
                    type == QLatin1String("reset") || type == QLatin1String("image") || type == QLatin1String("file"))
                    continue;
                QString value = attributeOf(input, "value");
                if (type == QLatin1String("checkbox") || type == QLatin1String("radio")) {
                    // An unchecked box or radio button adds no field at all; a checked one without
                    // a value sends "on".
                    if (!hasFlag(input, "checked")) continue;
                    if (value.isNull()) value = QStringLiteral("on");
                }
                form.fields.append({name, value.isNull() ? QString(QLatin1String("")) : value});
            } else if (field.capturedStart(1) >= 0) {
                const QString name = attributeOf(QLatin1Char(' ') + field.captured(1), "name");
                if (!name.isEmpty()) form.fields.append({name, decodeEntities(field.captured(2))});
            } else {
                const QString name = attributeOf(QLatin1Char(' ') + field.captured(3), "name");
                if (name.isEmpty()) continue;
                QString chosen, first;
                bool any = false;
                for (auto o = optionRe.globalMatch(field.captured(4)); o.hasNext();) {
                    const QRegularExpressionMatch option = o.next();
                    const QString attrs = QLatin1Char(' ') + option.captured(1);
                    QString value = attributeOf(attrs, "value");
                    // Without a value attribute, the option's own text up to the next tag is what
                    // gets sent.
                    if (value.isNull()) value = decodeEntities(option.captured(2)).trimmed();
                    if (!any) first = value;
                    any = true;
                    if (hasFlag(attrs, "selected")) {
                        chosen = value;
                        break;
                    }
                }
                // With options a, b (selected) and c the field is b; with none selected it is a. A
                // select without options adds no field.
                if (any) form.fields.append({name, chosen.isNull() ? first : chosen});
            }
        }
        forms << form;
    }
    return forms;
}

WebBrowser* CreateWebBrowser(QWidget* parent) {
    if (factory()) return factory()(parent);
    return new TextWebBrowser(parent);
}

// An empty factory brings the built-in browser back for later calls of CreateWebBrowser.
void SetWebBrowserFactory(WebBrowserFactory f) {
    factory() = std::move(f);
}

} // namespace tarvik

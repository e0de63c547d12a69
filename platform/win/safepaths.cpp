/*
 * Joins outside text to a folder or a server address and hands the result on only if it still lies
 * there. JoinUnderFolder checks the name's parts and then the cleaned path; UrlOnHost parses the
 * joined address, compares its server with the one parsed alone and rebuilds the result from
 * parts. ConfiguredUrl just splits an address and leaves the checks to UrlOnHost.
 */
#include "platform/win/safepaths.h"

#include <QDir>
#include <QRegularExpression>

namespace tarvik {

namespace {

QString refuse(QString* why, const QString& reason) {
    if (why) *why = reason;
    return QString();
}

} // namespace

QString JoinUnderFolder(const QString& folder, const QString& name, QString* why) {
    if (why) why->clear();
    const QString refused = QStringLiteral("文件名“%1”指向文件夹 %2 之外，不能使用。").arg(name, folder);
    if (name.trimmed().isEmpty()) return refuse(why, QStringLiteral("文件名为空，不能使用。"));
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) return refuse(why, refused);
    QString relative = name;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    if (relative.startsWith(QLatin1Char('/')) || relative.contains(drive)) return refuse(why, refused);
    // Any ".." part is refused, even in "a/../b", which would stay inside; trimming catches ".. "
    // as well.
    for (const QString& part : relative.split(QLatin1Char('/')))
        if (part.trimmed() == QLatin1String("..")) return refuse(why, refused);
    const QString base = QDir::cleanPath(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QString joined = QDir::cleanPath(base + QLatin1Char('/') + relative);
    // The closing "/" keeps "/data/fj2/x" from counting as inside "/data/fj". The root already
    // ends with one, and there the size check below refuses a name like "." that comes out as the
    // root itself.
    const QString inside = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!joined.startsWith(inside) || joined.size() == inside.size()) return refuse(why, refused);
    return joined;
}

namespace {

QString schemeName(UrlScheme scheme) {
    switch (scheme) {
    case UrlScheme::Https:
        return QStringLiteral("https");
    case UrlScheme::Ftp:
        return QStringLiteral("ftp");
    case UrlScheme::Http:
        break;
    }
    return QStringLiteral("http");
}

} // namespace

QUrl UrlOnHost(const QString& host, const QString& path, QString* why, UrlScheme scheme) {
    if (why) why->clear();
    auto fail = [&](const QString& reason) {
        if (why) *why = reason;
        return QUrl();
    };
    const QString server = host.trimmed();
    static const QRegularExpression plainHost(QStringLiteral(R"(^[^\s/\\@?#]+$)"));
    const QString name = schemeName(scheme);
    QUrl base;
    base.setScheme(name);
    if (server.contains(plainHost)) base.setAuthority(server, QUrl::StrictMode);
    if (!server.contains(plainHost) || !base.isValid() || base.host().isEmpty() || !base.userInfo().isEmpty())
        return fail(QStringLiteral("服务器地址“%1”不正确，不能打开。").arg(server));
    // The address as the stored text makes it; kept only when it names the same server.
    const QUrl whole(name + QStringLiteral("://") + server + path);
    // Text appended to a server can run into its name or port: "srv" with "1/x" reads as host
    // "srv1", and "srv:8" with "0/x" as port 80. Both differ from `base` and are refused.
    if (!whole.isValid() || whole.scheme() != name || !whole.userInfo().isEmpty() ||
        whole.host().compare(base.host(), Qt::CaseInsensitive) != 0 || whole.port() != base.port())
        return fail(QStringLiteral("地址“%1”不在服务器 %2 上，不能打开。").arg(path, server));
    QUrl out = base;
    out.setPath(whole.path(QUrl::FullyDecoded), QUrl::DecodedMode);
    if (whole.hasQuery()) out.setQuery(whole.query(QUrl::FullyEncoded), QUrl::StrictMode);
    if (whole.hasFragment()) out.setFragment(whole.fragment(QUrl::FullyEncoded), QUrl::StrictMode);
    if (!out.isValid()) return fail(QStringLiteral("地址“%1”不在服务器 %2 上，不能打开。").arg(path, server));
    return out;
}

QUrl ConfiguredUrl(const QString& address, const QString& path, UrlScheme scheme, QString* why) {
    QString rest = address.trimmed();
    while (rest.endsWith(QLatin1Char('/')))
        rest.chop(1);
    for (const UrlScheme named : {UrlScheme::Http, UrlScheme::Https, UrlScheme::Ftp}) {
        const QString head = schemeName(named) + QStringLiteral("://");
        if (rest.startsWith(head, Qt::CaseInsensitive)) {
            scheme = named;
            rest = rest.mid(head.size());
            break;
        }
    }
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : rest.mid(slash);
    return UrlOnHost(slash < 0 ? rest : rest.left(slash), folder + path, why, scheme);
}

} // namespace tarvik

#pragma once

// Text that any operator can write (a name in a table, a stored attachment path) joined into a
// path or an address stays where the program means it to go: a name under its folder, an address
// on its server. What would lead elsewhere is refused with the reason in the operator's words.
//
//   const QString file = JoinUnderFolder(folder, wjm, &why);    // empty: refused
//   const QUrl url = UrlOnHost(dm->ServerAddress, stored, &why); // invalid: refused
//
// Every address the programs make of text at run time is made here: no other unit writes a scheme
// ("http://", "https://", "ftp://") before text of its own (app/tests/urlsources_test.cpp).

#include <QString>
#include <QUrl>

namespace tarvik {

// The path of `name` inside `folder` ("\" counts as "/", as on the workstations the names come from);
// empty, with the reason in *why, for a name that is empty, holds a control character, is absolute
// ("/x", "\x", "C:", "\\server"), or climbs out with "..".
QString JoinUnderFolder(const QString& folder, const QString& name, QString* why = nullptr);

enum class UrlScheme { Http, Https, Ftp };

// "http://" (or the scheme given) + host + path, as an address that stays on that host: an invalid
// address, with the reason in *why, when the host is no plain host (with its port) or the path would
// change the host, the port or add a user ("@other/…", ":81/…", "x.org/…" without a "/" before it).
// The address is built from its parts, so what is handed on cannot be read otherwise.
QUrl UrlOnHost(const QString& host, const QString& path, QString* why = nullptr,
               UrlScheme scheme = UrlScheme::Http);

// A configured address, "host[:port][/folder]" or the same after its own "http://", "https://" or
// "ftp://" (the scheme given when it names none; trailing "/" dropped), with path appended, through
// UrlOnHost.
QUrl ConfiguredUrl(const QString& address, const QString& path, UrlScheme scheme, QString* why = nullptr);

} // namespace tarvik
